// The History window's widgets: the list, the search as the user types, the
// filters, the row actions that follow the chosen row, and the questions
// before a file is deleted or the history cleared.
#include "history/history_list_model.h"
#include "history/history_store.h"
#include "history/history_view.h"
#include "history/history_view_model.h"
#include "support/recording_prompts.h"
#include "support/test_sandbox.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>

using namespace vexlo;
using namespace vexlo::test;

// Each test opens its own database file in its own sandbox folder, so rows left by one test do not
// reach another. The tests find widgets by object name, act on them, and compare what the table or
// label then shows. Reloads are awaited with the QTRY macros; a plain QVERIFY or QCOMPARE marks
// what must hold at once.
class HistoryViewTest : public QObject
{
    Q_OBJECT

private:
    // Path of the file made in initTestCase. The saved row points at it, so it has to stay on disk
    // until the last test that calls fill().
    QString file;

    // Finds a widget by type and object name anywhere below the view. A wrong name or a wrong type
    // ends the whole program through qFatal, so callers use the result without a null check.
    template<typename T = QWidget>
    static T *child(QWidget &view, const char *name)
    {
        T *found = view.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }

    // Reads the titles through the model in row order, so sorting and filtering show in the
    // result. A row without data gives an empty string, which is why callers compare inside
    // QTRY_COMPARE.
    static QStringList shownTitles(QTableView *table)
    {
        QStringList titles;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            titles << table->model()->index(row, HistoryListModel::titleColumn).data().toString();
        return titles;
    }

    // Three rows: a saved file, a file gone since, a failure.
    void fill(HistoryStore &store)
    {
        // The end times set the order the tests expect, newest first: the failure ends now, the
        // other two 30 seconds earlier. The copy made for the missing file shares its time with
        // the saved one, and of the two the later added is expected on top.
        DownloadRecord saved;
        saved.link = QStringLiteral("http://127.0.0.1/walk");
        saved.title = QStringLiteral("Morning Walk");
        saved.ended = QDateTime::currentDateTimeUtc().addSecs(-30);
        saved.files << file;
        saved.sizes << -1;
        DownloadRecord gone = saved;
        gone.link = QStringLiteral("http://127.0.0.1/talk");
        gone.title = QStringLiteral("Evening Talk");
        // The braces replace the copied list, so this record still has one file and one size. The
        // path does not exist, and that alone makes the row differ from a saved one.
        gone.files = {file + QStringLiteral(".gone")};
        DownloadRecord failed;
        failed.link = QStringLiteral("http://127.0.0.1/drive");
        failed.title = QStringLiteral("Night Drive");
        failed.outcome = DownloadRecord::Outcome::failed;
        failed.reason = QStringLiteral("The video is private.");
        failed.ended = QDateTime::currentDateTimeUtc();
        store.add({saved, gone, failed});
    }

    // Waits until the chosen row has data, so that a button clicked next acts on a loaded record.
    void select(QTableView *table, int row)
    {
        table->selectRow(row);
        QTRY_VERIFY(table->model()->index(row, 0).data().isValid());
    }

private slots:
    void initTestCase()
    {
        file = Sandbox::current().makeFolder(QStringLiteral("downloads")) + QStringLiteral("/walk.mp3");
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, when it goes out of scope at the end of this method.
        made.write(QByteArray(2048, 'x'));
    }

    void listsSearchesAndFilters()
    {
        HistoryStore store(Sandbox::current().makeFolder(QStringLiteral("list")) + QStringLiteral("/h.sqlite"));
        fill(store);
        HistoryView view(&store);
        view.show();
        auto *table = child<QTableView>(view, "historyTable");
        QTRY_COMPARE(shownTitles(table), (QStringList{QStringLiteral("Night Drive"), QStringLiteral("Evening Talk"),
                                                     QStringLiteral("Morning Walk")}));
        const QAbstractItemModel *rows = table->model();
        QCOMPARE(rows->index(0, HistoryListModel::outcomeColumn).data().toString(), QStringLiteral("Failed"));
        // The reason for a failure is in the tooltip; the cell itself says just "Failed".
        QCOMPARE(rows->index(0, HistoryListModel::outcomeColumn).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("The video is private."));
        // This record has the same outcome as the saved one; the different text comes from the
        // file not being on disk.
        QCOMPARE(rows->index(1, HistoryListModel::outcomeColumn).data().toString(), QStringLiteral("File missing"));
        QCOMPARE(rows->index(2, HistoryListModel::outcomeColumn).data().toString(), QStringLiteral("Saved"));
        QVERIFY(!rows->index(2, HistoryListModel::sizeColumn).data().toString().isEmpty());
        QVERIFY(!child<QLabel>(view, "historyProblem")->isVisible());

        // Typed key by key. Of the three titles "even" is found in "Evening Talk" alone, and the
        // lower case e must match the capital.
        QTest::keyClicks(child<QLineEdit>(view, "historySearch"), QStringLiteral("even"));
        QTRY_COMPARE(shownTitles(table), QStringList{QStringLiteral("Evening Talk")});
        child<QLineEdit>(view, "historySearch")->clear();
        QTRY_COMPARE(rows->rowCount(), 3);

        // Filters are chosen by position, so a new or moved entry in the combo box changes what
        // this line tests.
        child<QComboBox>(view, "historyOutcomeFilter")->setCurrentIndex(3); // Failed
        QTRY_COMPARE(shownTitles(table), QStringList{QStringLiteral("Night Drive")});
        // The outcome filter goes back to its first entry before the date filter is tried, since
        // all three rows are expected again.
        child<QComboBox>(view, "historyOutcomeFilter")->setCurrentIndex(0);
        child<QComboBox>(view, "historyDateFilter")->setCurrentIndex(1); // Today
        QTRY_COMPARE(rows->rowCount(), 3);
    }

    void actionsFollowTheRow()
    {
        HistoryStore store(Sandbox::current().makeFolder(QStringLiteral("actions")) + QStringLiteral("/h.sqlite"));
        fill(store);
        HistoryView view(&store);
        auto prompts = std::make_shared<RecordingPrompts>();
        // Set before any click, so that questions are recorded and answered by the test. Until
        // confirmAnswer is set further down, the answer is no.
        view.viewModel()->setUserPrompts(prompts);
        view.show();
        auto *table = child<QTableView>(view, "historyTable");
        QTRY_COMPARE(table->model()->rowCount(), 3);
        auto *open = child<QPushButton>(view, "historyOpen");
        auto *again = child<QPushButton>(view, "historyDownloadAgain");
        auto *remove = child<QPushButton>(view, "historyRemove");
        auto *deleteFile = child<QPushButton>(view, "historyDeleteFile");
        // No row is chosen yet, so the row actions have nothing to act on.
        QVERIFY(!open->isEnabled() && !again->isEnabled() && !remove->isEnabled());

        select(table, 1); // the missing file: only Download Again brings it back
        QVERIFY(!open->isEnabled());
        QVERIFY(!deleteFile->isEnabled());
        QVERIFY(again->isEnabled());
        QSignalSpy asked(&view, &HistoryView::downloadAgainRequested);
        again->click();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(0).toString(), QStringLiteral("http://127.0.0.1/talk"));

        select(table, 2); // the saved file
        QVERIFY(open->isEnabled());
        QVERIFY(child<QPushButton>(view, "historyShowInFolder")->isEnabled());
        deleteFile->click(); // asked, and not confirmed: the file stays
        QCOMPARE(prompts->questions.size(), 1);
        QVERIFY(QFile::exists(file));

        // Removing the failed row asks nothing: the question count is 1 before it and 2 after the
        // Clear click that follows.
        select(table, 0);
        remove->click();
        QTRY_COMPARE(shownTitles(table), (QStringList{QStringLiteral("Evening Talk"), QStringLiteral("Morning Walk")}));

        child<QPushButton>(view, "historyClear")->click();
        QCOMPARE(prompts->questions.size(), 2);
        // The refused question leaves both remaining rows in place.
        QCOMPARE(table->model()->rowCount(), 2);
        prompts->confirmAnswer = true;
        child<QPushButton>(view, "historyClear")->click();
        QTRY_COMPARE(table->model()->rowCount(), 0);
        QVERIFY(QFile::exists(file)); // clearing keeps the files
    }

    void saysWhatIsWrongWithTheFile()
    {
        const QString path = Sandbox::current().makeFolder(QStringLiteral("newer")) + QStringLiteral("/h.sqlite");
        {
            // The inner block destroys the handle before removeDatabase runs; Qt warns about a
            // connection that is removed while still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 7"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        HistoryStore store(path);
        HistoryView view(&store);
        view.show();
        auto *problem = child<QLabel>(view, "historyProblem");
        // A child widget counts as visible only when its window is shown, hence the show() above.
        QTRY_VERIFY(problem->isVisible());
        QVERIFY2(problem->text().contains(QStringLiteral("newer version")), qPrintable(problem->text()));
    }
};

VEXLO_TEST_MAIN(HistoryViewTest)
#include "tst_history_view.moc"
