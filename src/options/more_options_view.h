#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace vexlo {

class DownloadOptionsModel;
class OptionControls;
class SwitchToggle;

// The "More Options" section of both download windows: subtitles,
// SponsorBlock, embedding, a time range, a speed limit and the file name.
// Folded by default; its plain controls are made from the option rows and
// bound by OptionControls, the speed limit (a switch and its number) is its own.
class MoreOptionsSection : public QWidget
{
    Q_OBJECT
public:
    MoreOptionsSection(DownloadOptionsModel *options, QWidget *parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    // What folds away.
    QWidget *body() const { return m_body; }
    // The controls that take the keyboard focus, in order, for the window's tab chain.
    QList<QWidget *> focusOrder() const;

signals:
    void expandedChanged(bool expanded);

private:
    void build();
    void addPlainRows(QGridLayout *grid);
    void bindSpeedLimit();
    void showSpeedLimit();

    DownloadOptionsModel *m_options;
    OptionControls *m_controls;
    QToolButton *m_header = nullptr;
    QWidget *m_body = nullptr;
    QComboBox *m_subtitleMode = nullptr;
    QLineEdit *m_subtitleLanguages = nullptr;
    QWidget *m_automaticCaptions = nullptr;
    QComboBox *m_sponsorBlockMode = nullptr;
    QWidget *m_categories = nullptr;
    QWidget *m_embedThumbnail = nullptr;
    QWidget *m_embedMetadata = nullptr;
    QWidget *m_embedChapters = nullptr;
    QLineEdit *m_rangeStart = nullptr;
    QLineEdit *m_rangeEnd = nullptr;
    SwitchToggle *m_limitSpeed = nullptr;
    QSpinBox *m_speedLimit = nullptr;
    QComboBox *m_fileNamePattern = nullptr;
    QWidget *m_skipLiveStreams = nullptr;
    QComboBox *m_codecPreference = nullptr;
    QLineEdit *m_audioLanguage = nullptr;
    QList<QWidget *> m_plainControls;
};

} // namespace vexlo
