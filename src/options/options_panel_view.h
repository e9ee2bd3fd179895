#pragma once

#include <QList>
#include <QWidget>

#include <utility>

namespace vexlo {

class BrowserCookiesPicker;
class DownloadOptionsModel;
class FoldingSection;
class MoreOptionsSection;
class OptionControls;
struct OptionField;

// The folded option sections of both download windows, built from the
// option rows: "Connection Options" (each switch on a line with the rows it
// enables, a Browse button for a file, the browser's cookies as their own
// view) and "More Options". The density says how the window lays them out:
// roomy fields of their own width with room between the lines (the main
// window), or fields that take the line's width, closer together (Bulk
// Download). Shows and forwards one window's options model.
class OptionsPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Density { roomy, compact };

    OptionsPanel(DownloadOptionsModel *options, Density density, QWidget *parent);

    FoldingSection *connection() const { return m_connection; }
    MoreOptionsSection *moreOptions() const { return m_moreOptions; }
    BrowserCookiesPicker *browserCookies() const { return m_browserCookies; }
    // A control for the row of `key` on the connection header's line, shown
    // folded or not.
    void addToConnectionHeader(const QString &key);
    // While a download runs nothing here can change.
    void setIdle(bool idle);
    // Where a failure's "Use Browser Cookies" leads.
    void openBrowserCookies();
    // The controls that take the keyboard focus, in order.
    QList<QWidget *> focusOrder() const;

private:
    void buildConnection();
    void showSummary();

    DownloadOptionsModel *m_options;
    const Density m_density;
    OptionControls *m_controls;
    FoldingSection *m_connection = nullptr;
    MoreOptionsSection *m_moreOptions = nullptr;
    BrowserCookiesPicker *m_browserCookies = nullptr;
    QList<QWidget *> m_connectionOrder;
    QList<std::pair<QWidget *, const OptionField *>> m_browseButtons;
};

} // namespace vexlo
