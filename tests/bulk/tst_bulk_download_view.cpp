// The Bulk Download window on the offscreen platform: what it shows, what
// it enables, the selection both ways, and a run driven through its widgets
// with the real programs.
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_download_view.h"
#include "options/more_options_view.h"
#include "platform/settings_keys.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_delegate.h"
#include "bulk_test_support.h"
#include "support/option_edits.h"
#include "support/layout_check.h"
#include "support/recording_prompts.h"
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "ui/notice_bar.h"
#include "ui/segment_control.h"
#include "ui/switch_toggle.h"
#include "ui/window_layout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTableView>
#include "ui/notice_bar.h"
#include "ui/button_styles.h"

#include <QtTest/QtTest>

#include <unistd.h>

using namespace vexlo;
using namespace vexlo::test;

// Cases run in declaration order and share the two servers below, but each opens a Window of its
// own. What the buttons do is checked through the widgets; the model is set directly where a case
// needs a state that clicks cannot give it, such as a fixed progress.
class BulkDownloadViewTest : public QObject
{
    Q_OBJECT

private:
    // Both servers are built in initTestCase, after outside hosts have been cut off, and live as
    // long as the test object, so links taken from them stay valid from case to case.
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<MediaServer> media;

    // One bulk window with its questions and alerts sent to a recorder. A case reads the recorder
    // to see what was asked and sets the answers in it beforehand, so no dialog has to be clicked.
    struct Window
    {
        // QTRY_VERIFY returns from the function it stands in, here the constructor. If the queue
        // does not load in time the case is marked failed, yet its body still goes on.
        Window() : prompts(std::make_shared<RecordingPrompts>())
        {
            view.viewModel()->setUserPrompts(prompts);
            UrlIntakeRules rules;
            rules.domains << QStringLiteral("127.0.0.1");
            view.viewModel()->setIntakeRules(rules);
            view.resize(840, 760);
            view.show();
            // The queue is loaded after construction. Waiting here lets the cases add links and
            // count rows at once.
            QTRY_VERIFY(model()->isQueueLoaded());
        }
        BulkDownloadView view;
        std::shared_ptr<RecordingPrompts> prompts;

        BulkDownloadViewModel *model() const { return view.viewModel(); }
        // Buttons are looked up by their label, so a label changed in the window must be changed
        // in these cases as well. The result is used without a null check: the text has to match a
        // button.
        bool enabled(const char *text) const { return view.button(QLatin1String(text))->isEnabled(); }
        // This sends a mouse press and release instead of calling the model, so a disabled button
        // does nothing and the check after it notices.
        void click(const char *text) const
        {
            QTest::mouseClick(view.button(QLatin1String(text)), Qt::LeftButton);
        }
        // No newline follows the last link. Two pastes without an add between them would join the
        // last link of one to the first of the next.
        void paste(const QStringList &links) const
        {
            // As a paste does: the text lands at the cursor in one piece.
            view.linksBox()->insertPlainText(links.join(QLatin1Char('\n')));
        }
        // Reads the display text through the table's own model, which is what a user sees in that
        // cell.
        QString cell(int row, int column) const
        {
            return view.queueTable()->model()->index(row, column).data().toString();
        }
        // Taking the whole status column in row order lets one comparison check the state of the
        // entire queue, including which row is ahead of which.
        QStringList statuses() const
        {
            QStringList all;
            for (int row = 0; row < view.queueTable()->model()->rowCount(); ++row)
                all << cell(row, BulkDownloadTableModel::statusColumn);
            return all;
        }
    };

private slots:
    void initTestCase()
    {
        // Its links name the video service; their title probes stay here.
        sendOutsideHostsToAClosedPort();
        hosts = std::make_unique<LoopbackComponentHosts>();
        hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram());
        hosts->writeSettings();
        media = std::make_unique<MediaServer>();
        // The same clip stands under three paths because the queue skips a link it already holds:
        // a run over three rows needs three different links.
        media->serveFile(QStringLiteral("/a.mp4"), media::progressiveMp4(), 200000);
        media->serveFile(QStringLiteral("/b.mp4"), media::progressiveMp4(), 200000);
        media->serveFile(QStringLiteral("/c.mp4"), media::progressiveMp4(), 200000);
    }

    // A window loads whatever queue is stored, so entries left by the case before would shift row
    // 0 and the counts. Clearing before a case, not after, also covers one that failed halfway.
    // Options stored by an earlier case are not reset here.
    void init() { removeStoredQueue(); }

    // A queue write that fails is said in the window, and the next change
    // writes the queue again.
    void failedSaveIsShownAndRetried_data()
    {
        // Both rows make the queue file impossible to write: one by a directory at the file's own
        // path, the other by taking away write permission on the folder that holds it.
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("a folder in the file's place") << false;
        QTest::newRow("read-only data folder") << true;
    }

    void failedSaveIsShownAndRetried()
    {
        QFETCH(bool, readOnlyFolder);
        // Root may write despite the permission bits, so the save would succeed and the problem
        // line would not appear.
        if (readOnlyFolder && ::geteuid() == 0)
            QSKIP("Permissions do not bind root.");
        // The window opens before the path is blocked, so the load meets an ordinary missing file
        // and only the later write fails.
        Window w;
        const QString file = BulkQueueStore::defaultFilePath();
        const QString folder = QFileInfo(file).absolutePath();
        if (readOnlyFolder)
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        else
            QVERIFY(QDir().mkpath(file));
        w.paste({media->url(QStringLiteral("/a.mp4"))});
        w.click("Add URLs to Queue");
        // The write happens some time after the click, so its failure has to be waited for.
        QTRY_VERIFY(w.view.saveProblemLine()->isVisible());
        QVERIFY2(w.view.saveProblemLine()->text().startsWith(
                     QLatin1String("Your queue could not be saved: ")),
                 qPrintable(w.view.saveProblemLine()->text()));
        // The fixed opening is 31 characters long with its trailing space, so more than 31 means
        // that a reason follows it.
        QVERIFY(w.view.saveProblemLine()->text().size() > 31);

        // The obstacle goes first and only then is a link added: that change to the queue is what
        // sets off the next write.
        if (readOnlyFolder)
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner));
        else
            QVERIFY(QDir(file).removeRecursively());
        w.paste({media->url(QStringLiteral("/b.mp4"))});
        w.click("Add URLs to Queue");
        QTRY_VERIFY(w.view.saveProblemLine()->isHidden());
        // Finishes any write still waiting, since the next line reads the file through a separate
        // store object.
        BulkQueueStore::flushAll();
        const BulkQueueStore::Loaded stored = BulkQueueStore().load();
        // Both entries must be there. The link whose save failed stayed in the window's queue, and
        // the later write stores the queue whole.
        QCOMPARE(stored.items.size(), 2);
    }

    // Clear Queue and Add URLs from File stay enabled with nothing queued, while the buttons that
    // need an entry, a selection or a link are off.
    void emptyQueue()
    {
        Window w;
        QCOMPARE(w.view.queueHeading()->text(), QStringLiteral("Download Queue (0 items):"));
        QCOMPARE(w.view.queueTable()->model()->rowCount(), 0);
        QVERIFY(!w.enabled("Start All Downloads"));
        QVERIFY(!w.enabled("Stop All Downloads"));
        QVERIFY(w.enabled("Clear Queue"));
        QVERIFY(!w.enabled("Start Selected"));
        QVERIFY(!w.enabled("Stop Selected"));
        QVERIFY(!w.enabled("Delete Selected"));
        QVERIFY(!w.enabled("Add URLs to Queue"));
        QVERIFY(w.enabled("Add URLs from File"));
        // Spaces and newlines alone do not count as links, so the button stays off although the
        // box is not empty.
        w.view.linksBox()->insertPlainText(QStringLiteral("   \n\n  "));
        QVERIFY(!w.enabled("Add URLs to Queue"));
        // 800 by 600 where the screen has the room; its form scrolls on a smaller one.
        const QSize room = screenRoom(&w.view);
        // On a screen with room for 1000 by 500 this asks for a minimum of at least 800 by 500, so
        // a small screen does not fail the case.
        QVERIFY(w.view.minimumWidth() >= qMin(800, room.width())
                && w.view.minimumHeight() >= qMin(600, room.height()));
    }

    // The heading keeps the plural at one entry. The checks follow the click without waiting
    // because intake is finished when the click returns.
    void oneEntryStillSaysItems()
    {
        Window w;
        w.paste({QStringLiteral("https://youtu.be/one")});
        QVERIFY(w.enabled("Add URLs to Queue"));
        w.click("Add URLs to Queue");
        QCOMPARE(w.view.queueHeading()->text(), QStringLiteral("Download Queue (1 items):"));
        QVERIFY(w.view.linksBox()->toPlainText().isEmpty());
        QCOMPARE(w.cell(0, BulkDownloadTableModel::urlColumn), QStringLiteral("https://youtu.be/one"));
        QCOMPARE(w.cell(0, BulkDownloadTableModel::formatColumn), QStringLiteral("MP3"));
        // The quality column shows the quality that belongs to the entry's format: for MP3 the
        // audio rate, not the video height that the options also hold.
        QCOMPARE(w.cell(0, BulkDownloadTableModel::qualityColumn), QStringLiteral("192k"));
        QCOMPARE(w.cell(0, BulkDownloadTableModel::statusColumn), QStringLiteral("Pending"));
        QCOMPARE(w.cell(0, BulkDownloadTableModel::progressColumn), QStringLiteral("0%"));
        QVERIFY(w.enabled("Start All Downloads"));
        // A pending entry is enough for Stop All: it can be cancelled without a run.
        QVERIFY(w.enabled("Stop All Downloads"));
    }

    // There are two pickers, and the format decides which is visible. Each keeps its own choice
    // while hidden, so 64k is back after a detour through MP4.
    void qualityPickerFollowsTheFormat()
    {
        Window w;
        QVERIFY(w.view.audioQualityPicker()->isVisible());
        QVERIFY(!w.view.videoQualityPicker()->isVisible());
        QCOMPARE(w.view.audioQualityPicker()->accessibleName(), QStringLiteral("Audio Quality"));
        w.view.audioQualityPicker()->setCurrentText(QStringLiteral("64k"));
        // Qt emits textActivated only for a choice made by the user, not for setCurrentText, so
        // the signal is sent by hand to make the choice reach the options.
        emit w.view.audioQualityPicker()->textActivated(QStringLiteral("64k"));
        QTest::mouseClick(w.view.formatPicker()->segments().at(1), Qt::LeftButton);
        QCOMPARE(test::optionsOf(w.model())->options().format, QStringLiteral("MP4"));
        QVERIFY(w.view.videoQualityPicker()->isVisible());
        QVERIFY(!w.view.audioQualityPicker()->isVisible());
        QCOMPARE(w.view.videoQualityPicker()->currentText(), QStringLiteral("1080p"));
        // The third segment is another audio format, which brings the audio picker back with the
        // rate chosen before.
        QTest::mouseClick(w.view.formatPicker()->segments().at(2), Qt::LeftButton);
        QCOMPARE(w.view.audioQualityPicker()->currentText(), QStringLiteral("64k"));
        QCOMPARE(test::optionsOf(w.model())->options().audioQuality, QStringLiteral("64k"));
    }

    void proxyFieldFollowsItsToggle()
    {
        Window w;
        // The field is recognised by the start of its placeholder. If a second line edit had one
        // beginning the same way, the last one found would be used.
        QLineEdit *proxy = nullptr;
        for (QLineEdit *candidate : w.view.findChildren<QLineEdit *>()) {
            if (candidate->placeholderText().startsWith(QStringLiteral("http://")))
                proxy = candidate;
        }
        QVERIFY(proxy);
        // The address is set while the toggle is off, so the case also shows that switching on and
        // off changes only whether the field can be edited and not its text.
        test::setOption(w.model(), &DownloadOptions::proxyURL, QStringLiteral("http://p:1"));
        QVERIFY(!proxy->isEnabled());
        test::setOption(w.model(), &DownloadOptions::useProxy, true);
        QVERIFY(proxy->isEnabled());
        test::setOption(w.model(), &DownloadOptions::useProxy, false);
        QVERIFY(!proxy->isEnabled());
        QCOMPARE(proxy->text(), QStringLiteral("http://p:1"));
    }

    // The shared More Options section sits in the bulk window too, bound to
    // this window's options and stored under its prefix.
    void moreOptionsAreTheBulkWindows()
    {
        Window w;
        // The section is found by type alone, which works as long as the window holds one.
        auto *section = w.view.findChild<MoreOptionsSection *>();
        QVERIFY(section);
        QVERIFY(!section->isExpanded());
        section->setExpanded(true);
        auto *names = section->findChild<QComboBox *>(QStringLiteral("fileNamePicker"));
        QVERIFY(names);
        const int index = names->findText(QStringLiteral("Title and ID"));
        names->setCurrentIndex(index);
        // Setting the index in code does not emit activated, so the signal is emitted here as a
        // user's choice would do it.
        emit names->activated(index);
        QCOMPARE(w.model()->downloadOptions()->options().more.fileNamePattern, FileNamePattern::titleAndId);
        // The choice is in the settings right away, under the bulk prefix and without a run or a
        // save step.
        QCOMPARE(settings::value(QStringLiteral("bulkFileNamePattern")).toString(),
                 QStringLiteral("titleAndId"));
        // The main window's stays its default (absent, or as it was stored).
        const QVariant mainPattern = settings::value(QStringLiteral("mainFileNamePattern"));
        QVERIFY(!mainPattern.isValid() || mainPattern == QVariant(QStringLiteral("title")));
        // Open to changes while no run goes on.
        QVERIFY(section->isEnabled());
    }

    // Keys: Tab leaves the links box, the queue is one tab stop, Delete
    // removes the selected entries and the notice's Undo (or Ctrl+Z) puts
    // them back.
    void keyboardAndUndo()
    {
        Window w;
        w.paste({QStringLiteral("http://127.0.0.1/a.mp4"), QStringLiteral("http://127.0.0.1/b.mp4")});
        w.click("Add URLs to Queue");
        QCOMPARE(w.view.queueTable()->model()->rowCount(), 2);
        // With tabChangesFocus on, Tab moves to the next widget instead of typing a tab character
        // into the box.
        QVERIFY(w.view.linksBox()->tabChangesFocus());
        // With key navigation off, Tab leaves the table instead of stepping through its cells.
        QVERIFY(!w.view.queueTable()->tabKeyNavigation());

        w.view.activateWindow();
        w.view.queueTable()->setFocus();
        // Selecting in the table must reach the model, because Delete works on the model's
        // selection.
        w.view.queueTable()->selectRow(0);
        QCOMPARE(w.model()->selection().size(), 1);
        QTest::keyClick(w.view.queueTable(), Qt::Key_Delete);
        QCOMPARE(w.view.queueTable()->model()->rowCount(), 1);
        auto *notice = w.view.findChild<NoticeBar *>();
        QVERIFY(notice && notice->isVisible());
        QVERIFY2(notice->text().startsWith(QStringLiteral("Deleted 1 entry.")), qPrintable(notice->text()));
        QVERIFY(notice->actionButton()->isVisible());
        QCOMPARE(notice->actionButton()->text(), QStringLiteral("Undo"));
        QTest::mouseClick(notice->actionButton(), Qt::LeftButton);
        // The entry is back in row 0, ahead of the other one, and not at the end of the queue.
        QCOMPARE(w.cell(0, BulkDownloadTableModel::urlColumn), QStringLiteral("http://127.0.0.1/a.mp4"));

        w.click("Clear Queue");
        QCOMPARE(w.view.queueTable()->model()->rowCount(), 0);
        // Another notice offers no Undo of its own; Ctrl+Z still puts them back.
        w.paste({QStringLiteral("http://127.0.0.1/c.mp4")});
        w.click("Add URLs to Queue");
        QVERIFY2(notice->text().startsWith(QStringLiteral("Added 1 link")), qPrintable(notice->text()));
        QVERIFY(notice->actionButton()->isHidden());
        QTest::keySequence(&w.view, QKeySequence::Undo);
        // Clear Queue removed 2 entries and 1 was added since; undo brings the 2 back beside it,
        // which makes 3.
        QCOMPARE(w.view.queueTable()->model()->rowCount(), 3);
    }

    void selectionIsBoundBothWays()
    {
        Window w;
        w.paste({QStringLiteral("https://youtu.be/0"), QStringLiteral("https://youtu.be/1"),
                 QStringLiteral("https://youtu.be/2")});
        w.click("Add URLs to Queue");
        const QList<BulkDownloadItem> items = w.model()->downloadItems();
        QTableView *table = w.view.queueTable();
        // Select without Clear adds to what is selected, so after both calls rows 0 and 2 are
        // selected together.
        table->selectionModel()->select(table->model()->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        table->selectionModel()->select(table->model()->index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The model keeps the selection as entry ids, not row numbers, so it still means the same
        // entries when rows move.
        QCOMPARE(w.model()->selection(), (QSet<QUuid>{items.at(0).id, items.at(2).id}));
        QVERIFY(w.enabled("Start Selected") && w.enabled("Stop Selected") && w.enabled("Delete Selected"));

        // In the other direction the model's set replaces the table's selection: rows 0 and 2 are
        // dropped and only row 1 is left.
        w.model()->setSelection({items.at(1).id});
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table->selectionModel()->selectedRows().first().row(), 1);
        w.click("Delete Selected");
        QCOMPARE(w.view.queueHeading()->text(), QStringLiteral("Download Queue (2 items):"));
        QVERIFY(table->selectionModel()->selectedRows().isEmpty());
        QVERIFY(!w.enabled("Delete Selected"));
    }

    void statusColoursAndTheProgressBar_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("progress");
        // The fraction is there to show how the percentage is cut: 57.9 must read 57%, not 58%.
        QTest::newRow("light, 57.9 %") << false << 57.9;
        QTest::newRow("dark, 22 %") << true << 22.0;
    }

    void statusColoursAndTheProgressBar()
    {
        QFETCH(bool, dark);
        QFETCH(double, progress);
        // The palette belongs to the whole application. A failing check returns early, so a scope
        // guard puts it back for the cases that follow.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        const QPalette palette = QApplication::palette();
        // The set counts distinct colours, so statuses drawn in the same colour count once.
        QSet<QRgb> colours;
        for (DownloadStatus status : BulkDownloadItem::allStatuses())
            colours.insert(BulkQueueDelegate::statusColor(status, palette).rgb());
        QCOMPARE(colours.size(), 5);

        Window w;
        w.paste({QStringLiteral("https://youtu.be/bar")});
        w.click("Add URLs to Queue");
        const QUuid id = w.model()->downloadItems().first().id;
        // In a status other than downloading the cell shows its number as text, so that is checked
        // first.
        w.model()->tableModel()->setStatus(id, DownloadStatus::failed, progress);
        QCOMPARE(w.cell(0, BulkDownloadTableModel::progressColumn),
                 QString::number(int(progress)) + QLatin1Char('%'));
        // While downloading the cell is a bar filled as far as the number says.
        w.model()->tableModel()->setStatus(id, DownloadStatus::downloading, progress);
        QTableView *table = w.view.queueTable();
        // visualRect is in viewport coordinates, which is why the picture is taken from the
        // viewport and not from the table.
        const QRect cell = table->visualRect(table->model()->index(0, BulkDownloadTableModel::progressColumn));
        const QImage image = table->viewport()->grab(cell).toImage();
        const QColor accent = palette.color(QPalette::Highlight);
        int filled = 0;
        // One line of pixels at half height is enough to measure how far the bar reaches.
        const int y = image.height() / 2;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Counts pixels near the highlight colour's hue. The saturation limit leaves out
            // greys, whose hue says nothing.
            if (qAbs(pixel.hue() - accent.hue()) < 20 && pixel.saturation() > 60)
                ++filled;
        }
        const double share = progress / 100;
        // The count is compared with the picture's own width, so screen scaling cancels out. At
        // 57.9 % between about 43 % and 68 % of the width must be filled, at 22 % between 7 % and
        // 32 %.
        QVERIFY2(filled > image.width() * (share - 0.15) && filled < image.width() * (share + 0.1),
                 qPrintable(QStringLiteral("%1 of %2").arg(filled).arg(image.width())));
    }

    // A link elides in its middle; the selected entry's whole link and
    // reason read on the line below the table, without hovering.
    void selectedEntryReadsWhole()
    {
        Window w;
        const QString link = QStringLiteral("https://www.youtube.com/watch?v=aVeryLongIdentifierThatEndsHere");
        w.paste({link, QStringLiteral("https://youtu.be/second")});
        w.click("Add URLs to Queue");
        const QUuid id = w.model()->downloadItems().first().id;
        const QString reason = QStringLiteral(
            "The download could not finish: the site asked to confirm that you are not a robot. "
            "Choose cookies from a browser where you are signed in under Connection Options, "
            "then try again.");
        w.model()->tableModel()->setStatus(id, DownloadStatus::failed, 10);
        w.model()->tableModel()->setDetail(id, reason);
        w.model()->setSelection({id});
        auto *details = w.view.findChild<QLabel *>(QStringLiteral("selectedEntryDetails"));
        QVERIFY(details->isVisible());
        QVERIFY2(details->text().contains(link) && details->text().contains(QStringLiteral("Failed: ") + reason),
                 qPrintable(details->text()));
        // The label wraps its text, so its height is enough only once the layout has given it what
        // the wrapped text needs at this width. That happens later, hence the wait.
        QTRY_VERIFY(details->height() >= details->heightForWidth(details->width()));

        // initStyleOption is protected in the delegate, so a small subclass is needed to ask which
        // elide mode it picks for a cell.
        struct Probe : BulkQueueDelegate
        {
            using BulkQueueDelegate::BulkQueueDelegate;
            Qt::TextElideMode elideOf(const QModelIndex &index) const
            {
                QStyleOptionViewItem option;
                initStyleOption(&option, index);
                return option.textElideMode;
            }
        };
        // The table is the probe's parent. Being declared after the window, the probe is destroyed
        // first and leaves no dangling child behind.
        const Probe probe(w.view.queueTable());
        const BulkDownloadTableModel *table = w.model()->tableModel();
        // Eliding in the middle keeps the end of a link readable, which is where these links
        // differ. The reason loses its end instead.
        QCOMPARE(probe.elideOf(table->index(0, BulkDownloadTableModel::urlColumn)), Qt::ElideMiddle);
        QCOMPARE(probe.elideOf(table->index(0, BulkDownloadTableModel::detailColumn)), Qt::ElideRight);

        w.model()->setSelection({});
        QVERIFY(details->text().isEmpty());
    }

    void nothingOverlapsOrIsClipped_data()
    {
        QTest::addColumn<QSize>("size"); // empty: the window's minimum
        QTest::addColumn<bool>("notice"); // entries added, and a line that says so
        // QSize() is -1 by -1, so expandedTo below turns it into the window's minimum in both
        // directions.
        QTest::newRow("minimum, empty") << QSize() << false;
        QTest::newRow("minimum, with a notice") << QSize() << true;
        QTest::newRow("800x600, with a notice") << QSize(800, 600) << true;
        QTest::newRow("default, with a notice") << QSize(840, 760) << true;
        QTest::newRow("large, empty") << QSize(2560, 1440) << false;
        QTest::newRow("4K, with a notice") << QSize(3840, 2160) << true;
    }

    void nothingOverlapsOrIsClipped()
    {
        QFETCH(QSize, size);
        QFETCH(bool, notice);
        Window w;
        if (notice) {
            QStringList links;
            // The differing query makes twelve separate links out of one file; the same link
            // twelve times would give a single entry.
            for (int i = 0; i < 12; ++i)
                links << media->url(QStringLiteral("/a.mp4?n=%1").arg(i));
            w.paste(links);
            w.click("Add URLs to Queue");
        }
        // An empty queue must show no notice, so the two kinds of row really lay out differently.
        QCOMPARE(w.view.findChild<NoticeBar *>()->isVisibleTo(&w.view), notice);
        QVERIFY(QTest::qWaitForWindowExposed(&w.view));
        // Activating the layout brings the minimum size up to date before it is read.
        w.view.layout()->activate();
        // A size below the window's minimum gives the minimum.
        const QSize wanted = size.expandedTo(w.view.minimumSize());
        w.view.resize(wanted);
        QTRY_COMPARE(w.view.size(), wanted);
        // Every row's own layout has had its turn.
        QTest::qWait(50);
        w.view.layout()->activate();
        const QStringList faults = layoutFaults(w.view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The queue shows several rows at least, and takes the free height.
        QTableView *table = w.view.queueTable();
        // At least five rows of default height must be in view, at the minimum size too.
        QVERIFY(table->viewport()->height() >= 5 * table->verticalHeader()->defaultSectionSize());
        // Only the two large sizes come here: at 1440 high the table must take more than 720, at
        // 2160 more than 1080.
        if (!size.isEmpty() && size.height() > 1000)
            QVERIFY(table->height() > size.height() / 2);
    }

    void closingDuringARunAsks_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("kept open") << false;
        QTest::newRow("stopped and closed") << true;
    }

    void closingDuringARunAsks()
    {
        QFETCH(bool, agree);
        Window w;
        // The answer has to be in place before the close, which asks at once.
        w.prompts->confirmAnswer = agree;
        test::setOption(w.model(), &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("close-run")));
        w.paste({media->url(QStringLiteral("/a.mp4"))});
        w.click("Add URLs to Queue");
        w.click("Start All Downloads");
        // The question belongs to a run, so the close must wait for one. The time allowed is long
        // because a run sets up its components before the first row turns to Downloading.
        QTRY_COMPARE_WITH_TIMEOUT(w.cell(0, BulkDownloadTableModel::statusColumn), QStringLiteral("Downloading"), 120000);

        w.view.close();
        QCOMPARE(w.prompts->questions.size(), 1);
        QCOMPARE(w.prompts->questions.first().first, QStringLiteral("Downloads are running."));
        // Gives a close that follows the answer, or one that wrongly follows a refusal, time to
        // happen before visibility is read.
        QTest::qWait(50);
        QCOMPARE(w.view.isVisible(), !agree);
        QCOMPARE(w.cell(0, BulkDownloadTableModel::statusColumn), agree ? QStringLiteral("Cancelled") : QStringLiteral("Downloading"));
        // After a refusal the download goes on, so it is stopped here to let the run end before
        // the window is destroyed.
        if (!agree)
            w.model()->stopAllDownloads();
        // A row reads Cancelled before the run itself has wound up, so the end of the run is
        // waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(!w.model()->isRunInProgress(), 30000);
        // Once nothing runs the window closes without a question.
        w.view.show();
        w.view.close();
        QVERIFY(!w.view.isVisible());
        // Still one question: the second close added none.
        QCOMPARE(w.prompts->questions.size(), 1);
    }

    // The rows are followed from Pending to Completed, and the enabled controls are checked
    // before, during and after the run.
    void pasteAddStartAllAndWatchTheRows()
    {
        Window w;
        test::setOption(w.model(), &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("window-run")));
        const QStringList links{media->url(QStringLiteral("/a.mp4")), media->url(QStringLiteral("/b.mp4")),
                                media->url(QStringLiteral("/c.mp4"))};
        w.paste(links);
        w.click("Add URLs to Queue");
        QCOMPARE(w.statuses(), (QStringList{"Pending", "Pending", "Pending"}));
        w.click("Start All Downloads");

        // During the run.
        QVERIFY(w.model()->isDownloading());
        QVERIFY(!w.enabled("Start All Downloads"));
        QVERIFY(!w.enabled("Clear Queue"));
        QVERIFY(!w.enabled("Start Selected"));
        QVERIFY(!w.enabled("Delete Selected"));
        QVERIFY(w.enabled("Stop All Downloads"));
        QVERIFY(w.enabled("Add URLs from File"));
        // The format can still be changed during a run, as links can still be added, while the
        // toggles are locked.
        QVERIFY(w.view.formatPicker()->isEnabled());
        for (SwitchToggle *toggle : w.view.findChildren<SwitchToggle *>())
            QVERIFY(!toggle->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(w.cell(0, BulkDownloadTableModel::statusColumn), QStringLiteral("Downloading"), 120000);
        // This state exists only while the second file downloads and shows that entries run one
        // after another, in queue order. The polling has to catch it before b.mp4 is done.
        QTRY_COMPARE_WITH_TIMEOUT(w.statuses(), (QStringList{"Completed", "Downloading", "Pending"}), 120000);
        // Row 2 has not begun yet, and a pending entry can be stopped during a run although Start
        // and Delete are off.
        w.view.queueTable()->selectRow(2);
        QVERIFY(w.enabled("Stop Selected"));
        QTRY_COMPARE_WITH_TIMEOUT(w.statuses(), (QStringList{"Completed", "Completed", "Completed"}), 120000);
        // The last row completes a little before the run ends, and only the end of the run enables
        // the button again.
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled("Start All Downloads"), 10000);
        QCOMPARE(w.cell(2, BulkDownloadTableModel::progressColumn), QStringLiteral("100%"));
        QVERIFY(w.prompts->alerts.isEmpty());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included after it, as the
// last line does.
VEXLO_TEST_MAIN(BulkDownloadViewTest)
#include "tst_bulk_download_view.moc"
