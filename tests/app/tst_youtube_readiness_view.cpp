// The YouTube readiness window with the real current yt-dlp (through a
// proxy that refuses on loopback): the link it asks for, Check and Stop,
// the coloured rows with yt-dlp's own line where a row could not read it,
// Copy Report, and the Components window's way there.
#include "app/components_view.h"
#include "app/window_opener.h"
#include "app/youtube_readiness_view.h"
#include "components/component_files.h"
#include "engine/youtube_readiness_model.h"
#include "platform/settings.h"
#include "storage/file_manager_helper.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"
#include "ui/button_styles.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest/QtTest>

using namespace vexlo;
using namespace vexlo::test;

// Works the window through its named child widgets with mouse clicks and compares what they show
// with the model's own rows and report. The setup puts the tools and the settings in place once,
// and each test then builds its window itself. The first test follows one check in a user's order,
// from an empty link over the finished rows to the clipboard, so each step rests on the state the
// one before left. The second looks only at how another window leads to this one.
class TestYoutubeReadinessView : public QObject
{
    Q_OBJECT

private:
    FileManagerHelper helper;

    // The check runs with ordinary download options; only the proxy is special. It points at port
    // 9 on loopback, so a request sent through it is refused there instead of reaching a real
    // site.
    static DownloadOptions refusingProxy()
    {
        DownloadOptions options;
        options.format = QStringLiteral("MP4");
        options.videoQuality = QStringLiteral("1080p");
        options.audioQuality = QStringLiteral("192k");
        options.useProxy = true;
        options.proxyURL = QStringLiteral("http://127.0.0.1:9");
        return options;
    }

    // A missing widget ends the whole program through qFatal, so callers use the result without a
    // null check. A widget that may rightly be absent is looked up with findChild itself, as the
    // readinessLine labels are.
    template<typename T>
    static T *child(const QWidget &view, const QString &name)
    {
        T *found = view.findChild<T *>(name);
        if (!found)
            qFatal("no %s", qPrintable(name));
        return found;
    }

private slots:
    void initTestCase()
    {
        sendOutsideHostsToAClosedPort();
        // The first test expects an empty link field, so no link may be left in the settings.
        settings::remove(QStringLiteral("youtubeLastLink"));
        installTools(helper, currentYtDlpProgram());
        // Has to follow installTools: each fingerprint is taken from the file now at that path and
        // stored under the tool's file name.
        for (const QString &tool : {helper.ytDlpPath, helper.denoPath})
            settings::setValue(QStringLiteral("componentValidation.") + QFileInfo(tool).fileName(),
                               *component_files::componentFingerprint(tool));
        settings::setValue(QStringLiteral("componentVersion.yt-dlp"), currentYtDlpVersion());
    }

    void checkShowsRowsAndCopiesReport()
    {
        auto *model = new YoutubeReadinessModel;
        model->setOptions(refusingProxy());
        YoutubeReadinessView view(model);
        // The view now owns the model, so the raw pointer stays good until the view on the stack
        // goes away at the end of the test.
        model->setParent(&view);
        view.resize(760, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        auto *check = child<ActionButton>(view, QStringLiteral("readinessCheckButton"));
        auto *stop = child<ActionButton>(view, QStringLiteral("readinessStopButton"));
        auto *copy = child<ActionButton>(view, QStringLiteral("copyReportButton"));
        auto *link = child<QLineEdit>(view, QStringLiteral("readinessLink"));
        // No link of the user's: nothing runs until one is given or the test
        // video is chosen.
        QVERIFY(link->text().isEmpty());
        QVERIFY(!check->isEnabled());
        QTest::mouseClick(child<ActionButton>(view, QStringLiteral("neutralLinkButton")), Qt::LeftButton);
        QCOMPARE(link->text(), YoutubeReadinessModel::neutralLink());
        QVERIFY(check->isEnabled());
        QVERIFY(!copy->isEnabled());

        // Connected before the click, so an end that comes early is still recorded.
        QSignalSpy ended(model, &YoutubeReadinessModel::checkEnded);
        QTest::mouseClick(check, Qt::LeftButton);
        // Nothing waits between the click and these two lines: the buttons must have changed over
        // by the time the click returns.
        QVERIFY(stop->isEnabled());
        QVERIFY(!check->isEnabled());
        QVERIFY(ended.wait(120000));
        QVERIFY(!stop->isEnabled());
        QVERIFY(copy->isEnabled());

        const QList<ReadinessRow> rows = model->rows();
        // The count fixes the widget names too: rows 0 to 7 belong to readinessValue0 to
        // readinessValue7, and likewise for the advice and the marks.
        QCOMPARE(rows.size(), 8);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(child<QLabel>(view, QStringLiteral("readinessValue%1").arg(i))->text(), rows.at(i).value);
            QCOMPARE(child<QLabel>(view, QStringLiteral("readinessAdvice%1").arg(i))->text(), rows.at(i).advice);
            auto *mark = child<QLabel>(view, QStringLiteral("readinessMark%1").arg(i));
            // The mark needs a name in words as well, so that its meaning does not hang on colour
            // alone.
            QCOMPARE(mark->accessibleName().isEmpty(), false);
            // What yt-dlp printed stays visible where the row could not read it.
            QCOMPARE(view.findChild<QLabel *>(QStringLiteral("readinessLine%1").arg(i)) != nullptr,
                     rows.at(i).unknown && !rows.at(i).line.isEmpty());
        }
        // Green, amber and red are told apart.
        const auto colourOf = [&view](int i) {
            return child<QLabel>(view, QStringLiteral("readinessMark%1").arg(i))->palette().color(QPalette::WindowText);
        };
        // The kind is checked before the level, so a change in the order of the rows shows up as
        // such and not as a wrong colour.
        QCOMPARE(rows.at(1).kind, ReadinessRow::Kind::jsRuntime);
        QCOMPARE(rows.at(1).level, ReadinessLevel::green);
        QCOMPARE(rows.at(4).kind, ReadinessRow::Kind::poTokenProviders);
        QCOMPARE(rows.at(4).level, ReadinessLevel::amber);
        QVERIFY(colourOf(1) != colourOf(4));

        // Emptied first, so that text left from before cannot pass for the copied report.
        QApplication::clipboard()->clear();
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), model->report());
        QVERIFY(child<QLabel>(view, QStringLiteral("readinessStatus"))->text().contains(QLatin1String("clipboard")));
    }

    void componentsWindowOpensIt()
    {
        ComponentsView components;
        components.show();
        QTest::mouseClick(child<ActionButton>(components, QStringLiteral("youtubeReadinessButton")), Qt::LeftButton);
        // Keeps the first readiness window found; the cast gives null for windows of other types,
        // and the loop then looks on.
        YoutubeReadinessView *opened = nullptr;
        for (QWidget *window : openWindowControllers())
            opened = opened ? opened : qobject_cast<YoutubeReadinessView *>(window);
        QVERIFY(opened);
        // Opening it runs nothing.
        QVERIFY(!opened->model()->isChecking());
        opened->close();
    }
};

VEXLO_TEST_MAIN(TestYoutubeReadinessView)
#include "tst_youtube_readiness_view.moc"
