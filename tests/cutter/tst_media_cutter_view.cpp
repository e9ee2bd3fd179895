// The Media Cutter window on the offscreen platform: its sections and
// bindings, and a real cut driven through its controls and the prompts.
#include "cutter/media_cutter_view.h"
#include "cutter/media_cutter_view_model.h"
#include "cutter_fixtures.h"
#include "support/layout_check.h"
#include "support/recording_prompts.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "ui/log_box.h"

#include <QComboBox>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest/QtTest>

namespace vexlo {
// Puts the model in the states a cut passes through.
class MediaCutterViewModelAccess
{
public:
    // The tests set this without calling cutMedia(), so the window can be shown in the middle of a
    // cut and back again with no job or ffmpeg behind it.
    static void setCutting(MediaCutterViewModel &model, bool value) { model.setIsCutting(value); }
    static void setProgress(MediaCutterViewModel &model, double value)
    {
        model.setCuttingProgress(value);
    }
};
} // namespace vexlo

using namespace vexlo;
using namespace vexlo::test;
using namespace vexlo::test::cutter;

class MediaCutterViewTest : public QObject
{
    Q_OBJECT

private:
    // Finds a widget by its object name and type. A widget of another type counts as missing, and
    // a missing one aborts the program with its name, because callers use the result without
    // checking it.
    template<typename T = QWidget>
    static T *child(const MediaCutterView &view, const char *name)
    {
        T *widget = view.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    struct Window
    {
        // The window is really shown, because isVisible() is false for every child of a hidden
        // window and the checks on sections would mean nothing. The prompts are set before a test
        // can click anything that asks for a file or folder.
        Window() : prompts(std::make_shared<RecordingPrompts>())
        {
            view.viewModel()->setUserPrompts(prompts);
            view.resize(640, 720);
            view.show();
        }
        MediaCutterView view;
        std::shared_ptr<RecordingPrompts> prompts;
        MediaCutterViewModel &model() { return *view.viewModel(); }

        // Goes through the button as a user would, with the file answer set beforehand. The spy is
        // created before the click so that an early signal still counts.
        void chooseFile(const QString &path)
        {
            prompts->fileAnswer = path;
            QSignalSpy loaded(view.viewModel(), &MediaCutterViewModel::mediaInfoLoaded);
            QTest::mouseClick(child<ActionButton>(view, "browseFileButton"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 20000);
        }
        // Replaces the text of a field by key presses, so the field's own editing signals and any
        // input rules take part. An empty text leaves the field cleared, which the "cleared" rows
        // of cutButtonFollowsTheInput depend on.
        void type(const char *field, const QString &text)
        {
            auto *edit = child<QLineEdit>(view, field);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, text);
        }
        QString logText() { return view.findChild<LogBox *>()->textView()->toPlainText(); }
    };

private slots:
    void initTestCase()
    {
        pointComponentsAtClosedPort();
        // A fixed palette keeps the windows from depending on the colours of the machine that runs
        // the tests.
        QApplication::setPalette(lightPalette());
        installMediaTools(FileManagerHelper());
    }

    void showsOnlyTheFileSectionAtFirst()
    {
        Window w;
        QCOMPARE(child<QLabel>(w.view, "title")->text(), "Media Cutter");
        QVERIFY(child(w.view, "selectedFileField")->isVisible());
        // The field only displays the path: it is visible but cannot be edited, and the file is
        // picked with the button beside it.
        QVERIFY(!child(w.view, "selectedFileField")->isEnabled());
        QCOMPARE(child<QLineEdit>(w.view, "selectedFileField")->placeholderText(), "No file selected");
        QVERIFY(child(w.view, "browseFileButton")->isVisible());
        QVERIFY(!child(w.view, "fileDetails")->isVisible());
        QVERIFY(child(w.view, "logBox")->isVisible());
        QVERIFY(w.logText().isEmpty());
        QVERIFY(w.view.minimumWidth() >= 600 && w.view.minimumHeight() >= 700);
    }

    void unreadableFileShowsOnlyItsFormat()
    {
        Window w;
        w.chooseFile(notMedia());
        QVERIFY(child(w.view, "fileDetails")->isVisible());
        // A file with no readable length hides the duration label altogether, while the format is
        // still shown and an output name is still suggested.
        QVERIFY(!child(w.view, "durationLabel")->isVisible());
        QCOMPARE(child<QLabel>(w.view, "formatLabel")->text(), "Format: Unknown");
        QCOMPARE(child<QLineEdit>(w.view, "outputFileNameField")->text(), "notes_cut");
        QVERIFY(!child(w.view, "progressSection")->isVisible());
    }

    void cutButtonFollowsTheInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        // Each row changes one field after a good file has been chosen, so that field alone
        // decides whether the button is enabled. "1:00:00" is refused for its form: hours need two
        // digits.
        QTest::newRow("ready") << "startTimeField" << "00:00:01" << true;
        QTest::newRow("name cleared") << "outputFileNameField" << "" << false;
        QTest::newRow("one digit hours") << "endTimeField" << "1:00:00" << false;
        QTest::newRow("folder cleared") << "outputFolderField" << "" << false;
    }
    void cutButtonFollowsTheInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        Window w;
        w.chooseFile(fiveSecondVideo());
        w.type(field.toLatin1().constData(), text);
        QCOMPARE(child(w.view, "cutButton")->isEnabled(), enabled);
    }

    void showsACutUnderWay()
    {
        Window w;
        w.chooseFile(fiveSecondVideo());
        MediaCutterViewModelAccess::setCutting(w.model(), true);
        // The fraction shows how each widget treats it: the label drops it and reads 42%, while
        // the bar counts in tenths of a percent and stands at 429.
        MediaCutterViewModelAccess::setProgress(w.model(), 42.9);
        auto *button = child<ActionButton>(w.view, "cutButton");
        QCOMPARE(button->text(), "Cutting...");
        QVERIFY(button->isBusy());
        QVERIFY(!button->isEnabled());
        QVERIFY(child(w.view, "progressSection")->isVisible());
        QCOMPARE(child<QLabel>(w.view, "progressPercent")->text(), "42%");
        QCOMPARE(child<QProgressBar>(w.view, "progressBar")->value(), 429);
        // The same button is checked again after the cut, so its text, symbol and busy state have
        // to come back and not just change once.
        MediaCutterViewModelAccess::setCutting(w.model(), false);
        QCOMPARE(button->text(), "Cut Media");
        QCOMPARE(button->symbol(), "scissors");
        QVERIFY(!button->isBusy());
        QVERIFY(!child(w.view, "progressSection")->isVisible());
    }

    // Before a file is chosen every format is offered; then only those
    // that hold the file's streams as they are.
    void formatPickerSetsTheExtension()
    {
        Window w;
        auto *picker = child<QComboBox>(w.view, "outputFormatPicker");
        // Reads the picker anew at each call, since choosing a file changes its entries.
        const auto labels = [picker] {
            QStringList shown;
            for (int i = 0; i < picker->count(); ++i)
                shown << picker->itemText(i);
            return shown;
        };
        QCOMPARE(labels(), QStringList({"MP4", "MP3", "M4A", "MOV"}));
        w.chooseFile(fiveSecondVideo());
        QCOMPARE(labels(), QStringList({"MP4", "MOV"}));
        QCOMPARE(picker->width(), 100);
        picker->setCurrentIndex(1);
        // Qt sends activated() for a choice made by the user and not for setCurrentIndex(), so the
        // test sends it itself. Index 1 is MOV in the shortened list but MP3 in the full one, so
        // the result also shows that the current list is used.
        emit picker->activated(1);
        QCOMPARE(w.model().outputFormat(), "mov");
    }

    void mediaPanelOffersMediaFiles()
    {
        QCOMPARE(UserPrompts::fileFilterName(MediaCutterViewModel::mediaFileSuffixes()),
                 QStringLiteral("Media files"));
        QCOMPARE(UserPrompts::fileFilterName({QStringLiteral("txt")}), QStringLiteral("Text files"));
    }

    // During a cut every field keeps its height and the window its size.
    void aCutMovesNothing()
    {
        Window w;
        w.chooseFile(fiveSecondVideo());
        QVERIFY(QTest::qWaitForWindowExposed(&w.view));
        // Pending layout work is finished before anything is measured. Otherwise a late first
        // layout would look like movement caused by the cut.
        w.view.layout()->activate();
        const QSize size = w.view.size();
        // Positions are kept by object name, so each field is compared with its own earlier place
        // and size.
        QHash<QString, QRect> before;
        for (QWidget *field : w.view.findChildren<QLineEdit *>())
            before.insert(field->objectName(), field->geometry());
        MediaCutterViewModelAccess::setCutting(w.model(), true);
        w.view.layout()->activate();
        QCoreApplication::processEvents();
        QCOMPARE(w.view.size(), size);
        for (QWidget *field : w.view.findChildren<QLineEdit *>()) {
            QCOMPARE(field->geometry(), before.value(field->objectName()));
            // Equal geometry alone would also pass for a field that was squeezed from the start,
            // so its height is checked against the least it needs.
            QVERIFY(field->height() >= field->minimumSizeHint().height());
        }
        MediaCutterViewModelAccess::setCutting(w.model(), false);
    }

    void nothingOverlapsOrIsClipped_data()
    {
        QTest::addColumn<QSize>("size"); // empty: the window's minimum
        QTest::addColumn<bool>("cutting");
        QTest::newRow("minimum") << QSize() << false;
        QTest::newRow("minimum, cutting") << QSize() << true;
        QTest::newRow("default, cutting") << QSize(640, 720) << true;
        QTest::newRow("large") << QSize(2560, 1440) << false;
        QTest::newRow("4K, cutting") << QSize(3840, 2160) << true;
    }

    void nothingOverlapsOrIsClipped()
    {
        QFETCH(QSize, size);
        QFETCH(bool, cutting);
        Window w;
        w.chooseFile(fiveSecondVideo());
        QVERIFY(QTest::qWaitForWindowExposed(&w.view));
        MediaCutterViewModelAccess::setCutting(w.model(), cutting);
        MediaCutterViewModelAccess::setProgress(w.model(), 42);
        w.view.layout()->activate();
        // A default QSize counts as empty and stands for the window's minimum, which is read only
        // now, after the file details have been shown.
        const QSize wanted = size.isEmpty() ? w.view.minimumSize() : size;
        w.view.resize(wanted);
        // The window system may apply a resize later, so the size is waited for. Measuring earlier
        // could check the layout of the old size.
        QTRY_COMPARE(w.view.size(), wanted);
        // Every row's own layout has had its turn.
        QTest::qWait(50);
        w.view.layout()->activate();
        const QStringList faults = layoutFaults(w.view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The log takes the free height.
        if (!size.isEmpty() && size.height() > 1000)
            QVERIFY(w.view.findChild<LogBox *>()->height() > size.height() / 3);
        MediaCutterViewModelAccess::setCutting(w.model(), false);
    }

    void closingDuringACutAsks_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("kept open") << false;
        QTest::newRow("closed") << true;
    }

    void closingDuringACutAsks()
    {
        QFETCH(bool, agree);
        Window w;
        // The answer has to be set before close(), because the question is asked while the window
        // handles the close.
        w.prompts->confirmAnswer = agree;
        QVERIFY(QTest::qWaitForWindowExposed(&w.view));
        MediaCutterViewModelAccess::setCutting(w.model(), true);
        w.view.close();
        QCOMPARE(w.prompts->questions.size(), 1);
        QCOMPARE(w.prompts->questions.first().first, QStringLiteral("A cut is running."));
        QTest::qWait(20);
        // Agreeing hides the window and declining keeps it open, so visibility is the opposite of
        // the answer in both rows.
        QCOMPARE(w.view.isVisible(), !agree);
        MediaCutterViewModelAccess::setCutting(w.model(), false);
        // In the "closed" row the window is already hidden, so it is shown again before the second
        // close. With no cut running that close goes through unasked, and the count of questions
        // stays at one.
        w.view.show();
        w.view.close();
        QVERIFY(!w.view.isVisible());
        QCOMPARE(w.prompts->questions.size(), 1);
    }

    void longLogFollowsItsNewestLine()
    {
        Window w;
        for (int i = 0; i < 60; ++i)
            w.model().addLog(QStringLiteral("line %1").arg(i));
        QTextEdit *text = w.view.findChild<LogBox *>()->textView();
        // Scrolling may follow the text a little later, so the position is waited for. The check
        // after it makes sure that 60 lines really overflow the box; without overflow both values
        // would be 0 and the comparison would prove nothing.
        QTRY_COMPARE(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
        QVERIFY(text->verticalScrollBar()->maximum() > 0);
    }

    void cutsThroughTheWindow()
    {
        Window w;
        const QString folder = Sandbox::current().makeFolder("window-cut");
        // The folder is new and empty, so no file of the output's name exists and the cut starts
        // without a question about replacing one.
        w.prompts->folderAnswer = folder;
        w.chooseFile(fiveSecondVideo());
        QCOMPARE(child<QLabel>(w.view, "durationLabel")->text(), "Duration: 00:00:05");
        QCOMPARE(child<QLabel>(w.view, "formatLabel")->text(), "Format: Video");
        QCOMPARE(child<QLineEdit>(w.view, "endTimeField")->text(), "00:00:05");
        QTest::mouseClick(child<ActionButton>(w.view, "browseFolderButton"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w.view, "outputFolderField")->text(), folder);
        w.type("startTimeField", "00:00:01");
        w.type("endTimeField", "00:00:03");
        QCOMPARE(w.model().startTime(), "00:00:01");

        auto *button = child<ActionButton>(w.view, "cutButton");
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // Checked right after the click, with no wait: the cut has to be marked as running before
        // control returns to the event loop, so the button is already disabled for a second click.
        QVERIFY(w.model().isCutting());
        QCOMPARE(button->text(), "Cutting...");
        QVERIFY(!button->isEnabled());
        QVERIFY(child(w.view, "progressSection")->isVisible());

        // Waits for the whole task and not just for the button to change, so the log and the clip
        // are complete when they are read.
        QTRY_VERIFY_WITH_TIMEOUT(!w.model().isCutTaskRunning(), 120000);
        const QString log = w.logText();
        QVERIFY2(log.contains("Processing media... 100%"), qPrintable(log));
        QVERIFY2(log.trimmed().endsWith("Media clip saved successfully."), qPrintable(log));
        QCOMPARE(button->text(), "Cut Media");
        QVERIFY(button->isEnabled());
        QVERIFY(!child(w.view, "progressSection")->isVisible());
        // The name was not typed: it comes from the chosen file, five.mp4, and the default format.
        // The clip should last from second 1 to second 3, as typed into the fields.
        const double seconds = probedDuration(folder + "/five_cut.mp4");
        QVERIFY2(seconds > 1.8 && seconds < 2.3, qPrintable(QString::number(seconds)));
    }
};

VEXLO_TEST_MAIN(MediaCutterViewTest)
#include "tst_media_cutter_view.moc"
