/*
 * Lets the user switch browser cookies on and choose the browser, profile and keyring they come
 * from. The choice lives in the DownloadOptionsModel: each handler writes it there with edit, and
 * optionsChanged brings it back to the widgets. Scan results come by installedBrowsersChanged into
 * showBrowsers, which writes the problem text and calls showChoice to refill the boxes. Both paths
 * end in updateEnabled, which combines the idle state, the switch and the boxes' contents.
 */
#include "options/browser_cookies_view.h"

#include "options/download_options_model.h"
#include "ui/switch_toggle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vexlo {

namespace {

QComboBox *picker(const char *name, const QString &accessibleName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessibleName);
    // Its list is reached by the keyboard too.
    box->view()->setAccessibleName(accessibleName);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// The scan's entry holding the chosen profile, else the first of its browser.
int entryOf(const BrowserScan &scan, const BrowserCookiesChoice &choice)
{
    // Several entries can share one browser id, so the profile path decides. If entries 0 and 2
    // are of the chosen browser and the profile is in 2, the result is 2; if it is in neither, 0;
    // with no entry of that browser, -1.
    int sameBrowser = -1;
    for (int i = 0; i < scan.browsers.size(); ++i) {
        const InstalledBrowser &browser = scan.browsers.at(i);
        if (browser.id != choice.browser)
            continue;
        for (const BrowserProfile &profile : browser.profiles) {
            if (profile.path == choice.profile)
                return i;
        }
        if (sameBrowser < 0)
            sameBrowser = i;
    }
    return sameBrowser;
}

} // namespace

BrowserCookiesPicker::BrowserCookiesPicker(DownloadOptionsModel *options, QWidget *parent)
    : QWidget(parent), m_options(options)
{
    setObjectName(QStringLiteral("browserCookiesPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    m_toggle = new SwitchToggle(tr("Use Browser Cookies"), this);
    m_toggle->setObjectName(QStringLiteral("useBrowserCookiesToggle"));
    m_browserPicker = picker("cookiesBrowserPicker", tr("Browser"), this);
    m_profilePicker = picker("cookiesProfilePicker", tr("Browser profile"), this);
    m_keyringPicker = picker("cookiesKeyringPicker", tr("Keyring"), this);
    // Said in the box while there is nothing to choose.
    m_browserPicker->setPlaceholderText(tr("No browser"));
    m_profilePicker->setPlaceholderText(tr("No profile"));
    // tr() takes a char pointer, hence the conversion; the stored value rides along as item data,
    // independent of the translation.
    for (const CookieKeyring &keyring : cookieKeyrings())
        m_keyringPicker->addItem(tr(keyring.label.toUtf8().constData()), keyring.value);
    line->addWidget(m_toggle, 0, Qt::AlignVCenter);
    line->addWidget(m_browserPicker, 0, Qt::AlignVCenter);
    line->addWidget(m_profilePicker, 0, Qt::AlignVCenter);
    line->addWidget(m_keyringPicker, 0, Qt::AlignVCenter);
    line->addStretch(1);
    column->addLayout(line);
    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("browserCookiesProblems"));
    m_problems->setWordWrap(true);
    m_problems->setTextFormat(Qt::PlainText);
    column->addWidget(m_problems);

    // Set before toggled is connected, so showing the stored state does not count as an edit.
    m_toggle->setChecked(options->options().useBrowserCookies);
    connect(m_toggle, &QAbstractButton::toggled, options, [this](bool on) {
        if (!m_options)
            return;
        m_options->edit([on](DownloadOptions &o) { o.useBrowserCookies = on; });
        // The browsers may have changed since the window opened.
        if (on)
            m_options->scanBrowsers();
    });
    connect(options, &DownloadOptionsModel::optionsChanged, this, [this] {
        const DownloadOptions now = m_options->options();
        // A button sends toggled just when its state changes, so setting the state the user has
        // already chosen does not start another edit.
        m_toggle->setChecked(now.useBrowserCookies);
        // Other options change through the same signal; comparing with the choice last shown
        // avoids refilling the boxes for those.
        if (now.browserCookies != m_shownChoice)
            showChoice();
        updateEnabled();
    });
    connect(options, &DownloadOptionsModel::installedBrowsersChanged, this,
            &BrowserCookiesPicker::showBrowsers);
    connect(m_browserPicker, &QComboBox::activated, this, &BrowserCookiesPicker::chooseBrowser);
    connect(m_profilePicker, &QComboBox::activated, this, &BrowserCookiesPicker::chooseProfile);
    connect(m_keyringPicker, &QComboBox::activated, this, &BrowserCookiesPicker::chooseKeyring);

    // Shows what is known already, then asks for a scan, whose outcome arrives through
    // installedBrowsersChanged.
    showBrowsers();
    options->scanBrowsers();
}

void BrowserCookiesPicker::setIdle(bool idle)
{
    m_idle = idle;
    updateEnabled();
}

void BrowserCookiesPicker::openChoice()
{
    if (!m_options)
        return;
    // The switch goes on before focus is asked for, because updateEnabled keeps the browser box
    // disabled while it is off.
    m_options->edit([](DownloadOptions &o) { o.useBrowserCookies = true; });
    m_options->scanBrowsers();
    m_browserPicker->setFocus(Qt::OtherFocusReason);
}

QList<QWidget *> BrowserCookiesPicker::focusOrder() const
{
    return {m_toggle, m_browserPicker, m_profilePicker, m_keyringPicker};
}

void BrowserCookiesPicker::showBrowsers()
{
    const BrowserScan &scan = m_options->installedBrowsers();
    QStringList lines = scan.problems;
    // Before a scan has finished an empty list means "not known yet", so the message waits for it.
    if (m_options->hasScannedBrowsers() && scan.browsers.isEmpty())
        lines.prepend(tr("No browser with cookies was found for this user."));
    m_problems->setText(lines.join(QLatin1Char('\n')));
    showChoice();
}

void BrowserCookiesPicker::showChoice()
{
    const BrowserScan &scan = m_options->installedBrowsers();
    const BrowserCookiesChoice choice = m_options->options().browserCookies;
    // Remembered for the optionsChanged handler, which refills the boxes when the stored choice
    // differs from this.
    m_shownChoice = choice;
    // Clearing and refilling move the current index, and listeners need not hear of those passing
    // states.
    const QSignalBlocker browsersQuiet(m_browserPicker);
    const QSignalBlocker profilesQuiet(m_profilePicker);
    m_browserPicker->clear();
    // The item data is the entry's place in the scan, and it equals the row, so the result of
    // entryOf serves as a row too.
    for (int i = 0; i < scan.browsers.size(); ++i)
        m_browserPicker->addItem(scan.browsers.at(i).displayName, i);
    const int entry = entryOf(scan, choice);
    // A stored choice that is not (or not yet) found stays shown as it is.
    if (choice.isSet() && entry < 0)
        m_browserPicker->addItem(browserDisplayName(choice.browser), -1);
    // With three browsers found, a choice at entry 1 selects row 1; a stored browser not among
    // them was added as row 3 and is selected as the last. With no items the index is -1 and the
    // placeholder shows.
    m_browserPicker->setCurrentIndex(entry >= 0 ? entry : m_browserPicker->count() - 1);

    m_profilePicker->clear();
    if (entry >= 0) {
        for (const BrowserProfile &profile : scan.browsers.at(entry).profiles) {
            m_profilePicker->addItem(profile.name, profile.path);
            m_profilePicker->setItemData(m_profilePicker->count() - 1, profile.path, Qt::ToolTipRole);
        }
    }
    // A stored profile missing from the list is added under its path, so it remains visible and
    // selected. With no stored profile and no match the index stays -1, which shows the
    // placeholder.
    int profile = m_profilePicker->findData(choice.profile);
    if (profile < 0 && !choice.profile.isEmpty()) {
        m_profilePicker->addItem(choice.profile, choice.profile);
        profile = m_profilePicker->count() - 1;
    }
    m_profilePicker->setCurrentIndex(profile);
    // A keyring value that is not in the list falls back to the first item.
    m_keyringPicker->setCurrentIndex(qMax(0, m_keyringPicker->findData(choice.keyring)));
    updateEnabled();
}

void BrowserCookiesPicker::updateEnabled()
{
    if (!m_options)
        return;
    const bool on = m_options->options().useBrowserCookies;
    const bool hasBrowser = m_browserPicker->count() > 0;
    m_toggle->setEnabled(m_idle);
    m_browserPicker->setEnabled(m_idle && on && hasBrowser);
    m_profilePicker->setEnabled(m_idle && on && m_profilePicker->count() > 0);
    const QString browser = m_options->options().browserCookies.browser;
    // The keyring box appears for browsers that use one, and is hidden while no browser is stored.
    m_keyringPicker->setVisible(!browser.isEmpty() && browserUsesKeyring(browser));
    m_keyringPicker->setEnabled(m_idle && on);
    // What cannot be used matters only while choosing.
    m_problems->setVisible(on && !m_problems->text().isEmpty());
}

void BrowserCookiesPicker::chooseBrowser(int index)
{
    const int entry = m_browserPicker->itemData(index).toInt();
    const BrowserScan &scan = m_options->installedBrowsers();
    // Refuses the item for a stored browser that was not found, whose data is -1, and a number
    // beyond the current scan.
    if (entry < 0 || entry >= scan.browsers.size())
        return;
    const InstalledBrowser &browser = scan.browsers.at(entry);
    // Starting from the stored choice keeps the keyring while browser and profile change.
    BrowserCookiesChoice choice = m_options->options().browserCookies;
    choice.browser = browser.id;
    // The old path belongs to another browser, so the new one's first profile is taken; first()
    // needs the list to have at least one.
    choice.profile = browser.profiles.first().path;
    m_options->edit([&](DownloadOptions &o) { o.browserCookies = choice; });
}

void BrowserCookiesPicker::chooseProfile(int index)
{
    BrowserCookiesChoice choice = m_options->options().browserCookies;
    // The path identifies a profile; the name shown is for reading.
    choice.profile = m_profilePicker->itemData(index).toString();
    m_options->edit([&](DownloadOptions &o) { o.browserCookies = choice; });
}

void BrowserCookiesPicker::chooseKeyring(int index)
{
    BrowserCookiesChoice choice = m_options->options().browserCookies;
    choice.keyring = m_keyringPicker->itemData(index).toString();
    m_options->edit([&](DownloadOptions &o) { o.browserCookies = choice; });
}

} // namespace vexlo
