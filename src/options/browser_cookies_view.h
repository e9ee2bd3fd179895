#pragma once

#include "engine/browser_profiles.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;

namespace vexlo {

class DownloadOptionsModel;
class SwitchToggle;

// The connection options' "cookies from a browser" line, shared by both
// download windows: a switch, the installed browsers, the chosen browser's
// profiles and (on Linux, for the Chromium family) the keyring, with a line
// for each browser or profile that cannot be used. Shows and forwards the
// choice of one DownloadOptionsModel; the model scans for browsers.
class BrowserCookiesPicker : public QWidget
{
    Q_OBJECT
public:
    BrowserCookiesPicker(DownloadOptionsModel *options, QWidget *parent);

    // While a download runs nothing here can change.
    void setIdle(bool idle);
    // Where a failure's "Use Browser Cookies" leads: the switch on, the
    // browsers looked for again, the browser list focused.
    void openChoice();
    // Its controls in the order the Tab key visits them.
    QList<QWidget *> focusOrder() const;

private:
    void showBrowsers();
    void showChoice();
    void updateEnabled();
    void chooseBrowser(int index);
    void chooseProfile(int index);
    void chooseKeyring(int index);

    QPointer<DownloadOptionsModel> m_options;
    SwitchToggle *m_toggle;
    QComboBox *m_browserPicker;
    QComboBox *m_profilePicker;
    QComboBox *m_keyringPicker;
    QLabel *m_problems;
    bool m_idle = true;
    BrowserCookiesChoice m_shownChoice;
};

} // namespace vexlo
