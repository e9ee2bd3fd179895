// The Components window with the real installer against the loopback
// release service: what it shows, the channel choice, Check Now, Roll Back,
// and the ways to open it.
#include "app/about_view.h"
#include "app/app_menu.h"
#include "app/components_view.h"
#include "app/window_opener.h"
#include "components/component_installer.h"
#include "components/components_panel_model.h"
#include "components/release_channel.h"
#include "platform/settings_keys.h"
#include "support/component_hosts.h"
#include "support/stored_settings.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"
#include "ui/button_styles.h"
#include "ui/notice_bar.h"
#include "ui/segment_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

// Before each test the installed tools, the settings and both release channels are put back to one
// recorded state, because the tests install other versions, change the channel and make requests
// fail. The window is driven by clicks, and the results are read from its cells, notices and log.
class ComponentsViewTest : public QObject
{
    Q_OBJECT

private:
    // Made once and shared by all tests, so whatever a test publishes or scripts stays there until
    // it is replaced or removed.
    std::unique_ptr<LoopbackComponentHosts> hosts;
    FileManagerHelper helper;

    // Rebuilds the state of a finished installation: tools on disk, each marked as validated, and
    // the version and source of the download component on record.
    void installRecorded()
    {
        QDir tools(helper.toolsFolderPath);
        // Hidden and system entries are listed as well, since a plain listing would leave out dot
        // files and broken links.
        for (const QString &name : tools.entryList(QDir::Files | QDir::Hidden | QDir::System))
            tools.remove(name);
        clearStoredSettings();
        // Has to come after the clearing, which would otherwise wipe what is written here.
        hosts->writeSettings();
        installTools(helper);
        // A short-lived updater, needed only to reach the installer that records the tools as
        // validated.
        AppUpdater updater(hosts->services());
        for (const QString &path : {helper.ytDlpPath, helper.ffmpegPath, helper.ffprobePath, helper.denoPath})
            updater.installer().markComponentValidated(path);
        // The window shows this version in row 0. Without the record there would be no known
        // version to check against or to roll back to.
        updater.installer().storeComponentVersion(debianYtDlpVersion(), updater.downloadComponentSource);
    }

    // Cells are found by object name: row 0, column 1 is "cell0x1". A missing cell gives an empty
    // string, so the comparison fails with a message instead of crashing on a null pointer.
    static QString cellText(const ComponentsView &view, int row, int column)
    {
        auto *label = view.findChild<QLabel *>(QStringLiteral("cell%1x%2").arg(row).arg(column));
        return label ? label->text() : QString();
    }

    static void waitIdle(ComponentsPanelModel *model)
    {
        // Waits while events are processed, so the check can go on, for up to 120 seconds. It
        // returns at once if the model is not busy, so the work must have started before the call.
        QTRY_VERIFY_WITH_TIMEOUT(!model->isBusy(), 120000);
    }

private slots:
    void initTestCase()
    {
        hosts = std::make_unique<LoopbackComponentHosts>();
        ytDlpProgram(QStringLiteral("2099.01.01"));
        ytDlpProgram(QStringLiteral("2099.01.01.232724"));
    }

    void init()
    {
        // Both channels offer the installed version again, which undoes the newer nightly release
        // published by the channel test.
        for (const ReleaseChannel channel : {ReleaseChannel::stable, ReleaseChannel::nightly})
            hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram(), QString(), channel);
        installRecorded();
    }

    void showsEachComponent()
    {
        ComponentsView view;
        view.resize(720, 560);
        view.show();
        QCOMPARE(cellText(view, 0, 0), QStringLiteral("Download component"));
        QCOMPARE(cellText(view, 0, 1), debianYtDlpVersion());
        QCOMPARE(cellText(view, 0, 2), QStringLiteral("Mirror"));
        QCOMPARE(cellText(view, 1, 0), QStringLiteral("Media conversion component"));
        QCOMPARE(cellText(view, 3, 0), QStringLiteral("JavaScript runtime component"));
        // Column 3 tells when the component was last checked. It must change from this value once
        // a check has run.
        QCOMPARE(cellText(view, 0, 3), QStringLiteral("Never"));
        // Nothing kept yet to go back to.
        auto *rollBack = view.findChild<QAbstractButton *>(QStringLiteral("rollBackButton"));
        QVERIFY(!rollBack->isEnabled());
        // Debian 12's yt-dlp is years old: the window says so.
        const QString age = view.findChild<NoticeBar *>(QStringLiteral("ageNotice"))->text();
        QVERIFY2(age.startsWith(QStringLiteral("The download component is ")), qPrintable(age));
        QVERIFY(age.contains(debianYtDlpVersion()));
    }

    // The channel picked is stored, and Check Now asks that channel and
    // installs what it offers; Roll Back then brings the earlier one back.
    void channelCheckNowAndRollBack()
    {
        // Only the nightly channel gets the new version, so finding it installed later proves that
        // the chosen channel was used.
        hosts->publishRelease(QStringLiteral("2099.01.01.232724"), ytDlpProgram(QStringLiteral("2099.01.01.232724")),
                              QString(), ReleaseChannel::nightly);
        ComponentsView view;
        view.show();
        ComponentsPanelModel *model = view.model();
        auto *picker = view.findChild<SegmentControl *>(QStringLiteral("channelPicker"));
        QCOMPARE(picker->currentText(), QStringLiteral("Stable"));
        // Segment 1 is Nightly. The click alone has to update both the stored setting and the
        // model.
        QTest::mouseClick(picker->segments().at(1), Qt::LeftButton);
        QCOMPARE(settings::get(setting_keys::componentsDownloadChannel), QStringLiteral("nightly"));
        QCOMPARE(model->channel(), QStringLiteral("nightly"));

        // Forgets earlier requests, so that the search below sees only those made after this
        // point.
        hosts->release->clearRequests();
        QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("checkNowButton")), Qt::LeftButton);
        // Checked straight after the click, before waiting: if the check had not begun by now, the
        // wait would end at once and prove nothing.
        QVERIFY(model->isBusy());
        waitIdle(model);
        QVERIFY(model->logMessages().last().endsWith(QStringLiteral("Component check completed.")));
        bool askedNightly = false;
        // Other requests may be on record too, so one match anywhere in the list is enough.
        for (const HttpsRequestRecord &request : hosts->release->requests())
            askedNightly |= request.path == LoopbackComponentHosts::nightlyReleasePath();
        QVERIFY(askedNightly);
        QCOMPARE(cellText(view, 0, 1), QStringLiteral("2099.01.01.232724"));
        QCOMPARE(cellText(view, 0, 2), QStringLiteral("Nightly channel"));
        QVERIFY(cellText(view, 0, 3) != QStringLiteral("Never"));
        // A version dated in the future is not old.
        QVERIFY(view.findChild<NoticeBar *>(QStringLiteral("ageNotice"))->isHidden());

        auto *rollBack = view.findChild<QAbstractButton *>(QStringLiteral("rollBackButton"));
        QVERIFY(rollBack->isEnabled());
        // The button names the version it would bring back, here the one that the check has just
        // replaced.
        QCOMPARE(rollBack->text(), "Roll Back to " + debianYtDlpVersion());
        QTest::mouseClick(rollBack, Qt::LeftButton);
        waitIdle(model);
        // Skips the first 11 characters of the log line, which stand before the message, so that
        // the rest can be compared exactly.
        QCOMPARE(model->logMessages().last().mid(11),
                 "Rolled back the download component from 2099.01.01.232724 to " + debianYtDlpVersion() + ".");
        QCOMPARE(cellText(view, 0, 1), debianYtDlpVersion());
        // Compares the files byte for byte, so the program itself must be back and not just its
        // version label.
        QCOMPARE(readFile(helper.ytDlpPath), readFile(ytDlpProgram()));
        // Rolling back swaps the two versions: the one just left is now kept, and a further press
        // would return to it.
        QCOMPARE(rollBack->text(), QStringLiteral("Roll Back to 2099.01.01.232724"));
    }

    // A check that fails on either channel is said with its reason, and the
    // source follows the channel chosen.
    void failedCheckIsShown_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::newRow("stable") << QStringLiteral("Stable");
        QTest::newRow("nightly") << QStringLiteral("Nightly");
    }

    void failedCheckIsShown()
    {
        QFETCH(QString, channel);
        const bool nightly = channel == QStringLiteral("Nightly");
        // Only the path of the channel under test answers with status 500, so asking the other
        // channel would not produce the expected reason.
        hosts->release->setResponse(nightly ? LoopbackComponentHosts::nightlyReleasePath()
                                            : LoopbackComponentHosts::releasePath(),
                                    HttpsResponse::withStatus(500));
        ComponentsView view;
        view.show();
        ComponentsPanelModel *model = view.model();
        auto *picker = view.findChild<SegmentControl *>(QStringLiteral("channelPicker"));
        // In the stable row this presses the segment that is already selected, which must leave
        // the source text as it was.
        QTest::mouseClick(picker->segments().at(nightly ? 1 : 0), Qt::LeftButton);
        // The installed copy came from the mirror; the next check asks the channel.
        QCOMPARE(cellText(view, 0, 2), nightly ? QStringLiteral("Nightly channel (installed from the mirror)")
                                               : QStringLiteral("Mirror"));

        QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("checkNowButton")), Qt::LeftButton);
        waitIdle(model);
        // The channel's display name is part of the message, so for nightly it reads "Could not
        // check the Nightly channel" and so on.
        const QString reason = "Download component: Could not check the " + channel
                               + " channel: The server returned a bad response (HTTP 500).";
        const QStringList log = model->logMessages();
        // Exactly one line may hold the reason, so a failure that was logged twice would be
        // caught.
        QVERIFY2(log.filter(reason).size() == 1, qPrintable(log.join('\n')));
        // The check still counts as completed: the summary comes last and mentions the failure.
        QVERIFY(log.last().endsWith(QStringLiteral("Component check completed; the release check failed.")));
        auto *notice = view.findChild<NoticeBar *>(QStringLiteral("releaseCheckNotice"));
        QVERIFY2(notice->text().startsWith(reason), qPrintable(notice->text()));
        QVERIFY(notice->isVisible());
        // The installed yt-dlp stays in use.
        QCOMPARE(cellText(view, 0, 1), debianYtDlpVersion());
        // The server outlives this row, so both scripted answers are taken away. The setup of the
        // next test then publishes both channels again.
        hosts->release->removeResponse(LoopbackComponentHosts::nightlyReleasePath());
        hosts->release->removeResponse(LoopbackComponentHosts::releasePath());
    }

    void openedFromTheMenuAndFromAbout()
    {
        // A bare widget stands in for a window, as the menu needs only a host with a layout.
        auto *host = new QWidget;
        host->setLayout(new QVBoxLayout);
        QMenuBar *bar = installAppMenu(host);
        QAction *entry = nullptr;
        // Looks through each top-level menu for the entry. The text is compared with its mnemonic
        // ampersand, which text() keeps.
        for (QAction *menu : bar->actions()) {
            for (QAction *action : menu->menu()->actions())
                if (action->text() == QStringLiteral("C&omponents..."))
                    entry = action;
        }
        QVERIFY(entry);
        // Counts the Components windows among the open ones, as the list can hold windows of other
        // kinds.
        const auto openComponents = [] {
            int count = 0;
            for (QWidget *window : openWindowControllers())
                count += qobject_cast<ComponentsView *>(window) != nullptr;
            return count;
        };
        entry->trigger();
        QTRY_COMPARE(openComponents(), 1);
        // The open one comes to the front instead of a second.
        AboutView about;
        QTest::mouseClick(about.findChild<QAbstractButton *>(QStringLiteral("componentsButton")), Qt::LeftButton);
        // Compared without waiting, as the window is already open and the count must simply stay
        // at one.
        QCOMPARE(openComponents(), 1);
        for (QWidget *window : openWindowControllers())
            if (qobject_cast<ComponentsView *>(window))
                window->close();
        // Closed windows may leave the list a little later, so this waits before trying to open a
        // new one.
        QTRY_COMPARE(openComponents(), 0);
        QTest::mouseClick(about.findChild<QAbstractButton *>(QStringLiteral("componentsButton")), Qt::LeftButton);
        // After a close, a new window must open, so the opener may not hold on to the one that has
        // gone.
        QTRY_COMPARE(openComponents(), 1);
        for (QWidget *window : openWindowControllers())
            window->close();
        // Has no parent that would delete it.
        delete host;
    }
};

VEXLO_TEST_MAIN(ComponentsViewTest)
#include "tst_components_view.moc"
