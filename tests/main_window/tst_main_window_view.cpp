/*
 * Drives the main window through its real widgets and checks them against the view model, in both
 * directions: typing and clicking must change the model, and changes made to the model must show
 * in the widgets. Widgets are looked up by object name, so those names are part of what the tests
 * depend on. Each test builds its own window, while the palette and the component address belong
 * to the whole process, so a test that changes the palette puts the light one back. Table-driven
 * tests take their rows from the function of the same name ending in _data. Checks placed right
 * after an action demand an immediate effect, and the retrying ones allow for work done in the
 * event loop.
 */
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "ui/log_box.h"
#include "options/more_options_view.h"
#include "ui/segment_control.h"
#include "ui/switch_toggle.h"
#include "ui/window_layout.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "support/option_edits.h"
#include "support/layout_check.h"
#include "support/recording_prompts.h"
#include "support/test_sandbox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest/QtTest>

using namespace vexlo;

class MainWindowViewTest : public QObject
{
    Q_OBJECT

private:
    // Drives the model into the states a download goes through.
    static void setDownloading(MainWindowViewModel *model, bool value)
    {
        // Goes through the model's setter and not startDownload(), so a test can put the window
        // into its downloading state without a link or a working component.
        model->setIsDownloading(value);
    }
    static void setProgress(MainWindowViewModel *model, double value)
    {
        model->setDownloadProgress(value);
    }

    // Looks through the whole widget tree and ends the program with the missing name if nothing
    // fits, so callers use the result without a null check. A widget with the right name but
    // another type than T counts as missing too.
    template<typename T = QWidget>
    static T *child(const MainWindowView &view, const char *name)
    {
        T *widget = view.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    static QList<QWidget *> controls(const MainWindowView &view)
    {
        return test::layoutControls(view);
    }

    // Finds a format button by its visible text, such as "MP3", within the picker. qFatal does not
    // return, so there is no value to give back after the loop.
    static QAbstractButton *segment(const MainWindowView &view, const QString &format)
    {
        for (auto *button : child(view, "formatPicker")->findChildren<QAbstractButton *>()) {
            if (button->text() == format)
                return button;
        }
        qFatal("no segment");
    }

private slots:
    void initTestCase()
    {
        // The component check runs whenever a window is shown, so its address is set before the
        // first test; a closed port refuses at once and keeps the tests off the network.
        test::pointComponentsAtClosedPort();
        // Fixes the starting palette, so tests that compare appearance do not depend on the
        // desktop's theme.
        QApplication::setPalette(lightPalette());
    }

    // Each row gives a link, three switches and the full list of widgets that must be enabled. The
    // lists are put together from groups, so a new input belongs in the group whose condition it
    // follows, and in the list of names in enableRules() as well.
    void enableRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<bool>("useProxy");
        QTest::addColumn<bool>("useCookies");
        // Enabled widgets, by object name; every other input is disabled.
        QTest::addColumn<QStringList>("enabled");

        // These stay enabled in all rows, also during a download, which is why the playlist toggle
        // is here and not among the idle inputs.
        const QStringList always{QStringLiteral("bulkDownloadButton"),
                                 QStringLiteral("mediaCutterButton"),
                                 QStringLiteral("aboutButton"), QStringLiteral("playlistToggle")};
        // Enabled whenever no download runs. The proxy and cookies fields are left out because
        // they also need their own toggle.
        const QStringList idleInputs{QStringLiteral("urlField"), QStringLiteral("formatPicker"),
                                     QStringLiteral("audioQualityPicker"),
                                     QStringLiteral("videoQualityPicker"),
                                     QStringLiteral("outputPathField"),
                                     QStringLiteral("browseOutputButton"),
                                     QStringLiteral("useProxyToggle"),
                                     QStringLiteral("useCookiesToggle")};
        const QStringList cookies{QStringLiteral("cookiesField"),
                                  QStringLiteral("browseCookiesButton")};
        const QString download = QStringLiteral("downloadButton");
        const QString proxy = QStringLiteral("proxyField");

        QTest::newRow("empty link") << QString() << false << false << false << always + idleInputs;
        // A single space counts as a link for the button. Whether the link is valid is decided
        // later, by the model, when the button is pressed.
        QTest::newRow("one space") << QStringLiteral(" ") << false << false << false
                                   << always + idleInputs + QStringList{download};
        QTest::newRow("proxy on") << QStringLiteral("x") << false << true << false
                                  << always + idleInputs + QStringList{download, proxy};
        QTest::newRow("cookies on") << QStringLiteral("x") << false << false << true
                                    << always + idleInputs + cookies + QStringList{download};
        // Both toggles are on in this row, yet the proxy and cookies fields are missing from the
        // list: a running download overrides the toggles. The download button gives way to the
        // stop button.
        QTest::newRow("downloading") << QStringLiteral("x") << true << true << true
                                     << always + QStringList{QStringLiteral("stopButton")};
    }

    void enableRules()
    {
        QFETCH(QString, url);
        QFETCH(bool, downloading);
        QFETCH(bool, useProxy);
        QFETCH(bool, useCookies);
        QFETCH(QStringList, enabled);

        MainWindowView view;
        MainWindowViewModel *model = view.viewModel();
        // The text is set while the proxy may be off, and it must still be in the field at the
        // end, so disabling the field must not clear it.
        test::setOption(model, &DownloadOptions::proxyURL, QStringLiteral("kept text"));
        model->setUrlText(url);
        test::setOption(model, &DownloadOptions::useProxy, useProxy);
        test::setOption(model, &DownloadOptions::useCookies, useCookies);
        setDownloading(model, downloading);

        const QStringList controls{
            QStringLiteral("bulkDownloadButton"), QStringLiteral("mediaCutterButton"),
            QStringLiteral("aboutButton"),        QStringLiteral("urlField"),
            QStringLiteral("formatPicker"),       QStringLiteral("videoQualityPicker"),
            QStringLiteral("audioQualityPicker"), QStringLiteral("outputPathField"),
            QStringLiteral("browseOutputButton"), QStringLiteral("useProxyToggle"),
            QStringLiteral("proxyField"),         QStringLiteral("useCookiesToggle"),
            QStringLiteral("cookiesField"),       QStringLiteral("browseCookiesButton"),
            QStringLiteral("playlistToggle"),     QStringLiteral("downloadButton"),
            QStringLiteral("stopButton")};
        // The comparison works both ways: a listed widget that is off fails, and so does an
        // unlisted one that is on. Widgets whose names are not in this list go unchecked.
        for (const QString &name : controls) {
            QWidget *widget = child(view, qPrintable(name));
            QVERIFY2(widget->isEnabled() == enabled.contains(name), qPrintable(name));
        }
        // A disabled proxy field keeps its text.
        QCOMPARE(child<QLineEdit>(view, "proxyField")->text(), QStringLiteral("kept text"));
    }

    void typingEnablesTheDownloadButton()
    {
        MainWindowView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *field = child<QLineEdit>(view, "urlField");
        QVERIFY(!child(view, "downloadButton")->isEnabled());
        QTest::keyClicks(field, QStringLiteral(" "));
        QCOMPARE(view.viewModel()->urlText(), QStringLiteral(" "));
        QVERIFY(child(view, "downloadButton")->isEnabled());

        // The model answers a link of spaces with its alert.
        auto prompts = std::make_shared<test::RecordingPrompts>();
        // The recorder is put in before the click, so the alert is stored and no real message box
        // opens.
        view.viewModel()->setUserPrompts(prompts);
        QTest::mouseClick(child(view, "downloadButton"), Qt::LeftButton);
        QCOMPARE(prompts->alerts.size(), 1);
        QCOMPARE(prompts->alerts.at(0).second, QStringLiteral("Please enter a valid URL."));
    }

    // No recorder is set here, so the window's own prompts answer the invalid link and the test
    // can examine the real message box.
    void realAlertIsAWindowModalWarning()
    {
        MainWindowView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.viewModel()->setUrlText(QStringLiteral("  "));
        QTest::mouseClick(child(view, "downloadButton"), Qt::LeftButton);

        // That this line is reached with the box open is part of the test: a box run with its own
        // blocking loop would have held up the click above.
        auto *box = view.findChild<QMessageBox *>();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->text(), QStringLiteral("Error"));
        QCOMPARE(box->informativeText(), QStringLiteral("Please enter a valid URL."));
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().at(0)), QMessageBox::Ok);
        // The window went on running while the alert was open.
        QPointer<QMessageBox> alive(box);
        QTest::mouseClick(box->buttons().at(0), Qt::LeftButton);
        // The box must delete itself after OK. The deletion comes through the event loop, hence
        // the retry; a box that was merely hidden would keep the pointer set.
        QTRY_VERIFY(alive.isNull());
    }

    // Opens the folder panel from its button, checks that it starts at the current output path,
    // and accepts another folder. Both the option and the field must then show the new path.
    void realFolderPanelSetsTheOutputPath()
    {
        MainWindowView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString folder = test::Sandbox::current().makeFolder(QStringLiteral("chosen"));
        QTest::mouseClick(child(view, "browseOutputButton"), Qt::LeftButton);
        auto *dialog = view.findChild<QFileDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        // Both sides go through absolutePath(), so two spellings of the same folder do not count
        // as a difference.
        QCOMPARE(dialog->directory().absolutePath(),
                 QDir(test::optionsOf(view.viewModel())->options().outputPath).absolutePath());
        dialog->selectFile(folder);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
        QCOMPARE(test::optionsOf(view.viewModel())->options().outputPath, folder);
        QCOMPARE(child<QLineEdit>(view, "outputPathField")->text(), folder);
    }

    void realCookiesPanelOffersTextFiles()
    {
        MainWindowView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The Browse button for cookies is disabled until this option is on, and a click on a
        // disabled button would open nothing.
        test::setOption(view.viewModel(), &DownloadOptions::useCookies, true);
        QTest::mouseClick(child(view, "browseCookiesButton"), Qt::LeftButton);
        auto *dialog = view.findChild<QFileDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QVERIFY(dialog->nameFilters().join(QString()).contains(QStringLiteral("*.txt")));
        QPointer<QFileDialog> alive(dialog);
        static_cast<QDialog *>(dialog)->reject();
        // Dismissing the panel must leave the stored path as it was, which is empty here.
        QCOMPARE(test::optionsOf(view.viewModel())->options().cookiesFilePath, QString());
        QTRY_VERIFY(alive.isNull());
    }

    void componentCheckRunsWhenTheWindowAppears()
    {
        MainWindowView view;
        // Building the window must not start the check by itself; the log stays empty until the
        // window is shown.
        QVERIFY(view.viewModel()->logMessages().isEmpty());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // It starts once the window has painted, so it never holds the paint up.
        QTRY_VERIFY(test::isLogLine(view.viewModel()->logMessages().value(0),
                                    QStringLiteral("Checking required components...")));
        // last() asserts on an empty list, so it is used only now that the wait above has seen a
        // first line. That wait uses value(0), which gives an empty string while the log is still
        // empty.
        QTRY_VERIFY_WITH_TIMEOUT(test::isLogLine(view.viewModel()->logMessages().last(),
                                                 QStringLiteral("Component check completed.")),
                                 60000);
        // One text block per message means that no line was lost or doubled on its way to the box.
        // An empty document also has one block, so the counts can agree only once something was
        // logged.
        QCOMPARE(child<QTextEdit>(view, "logBox")->document()->blockCount(),
                 view.viewModel()->logMessages().size());
    }

    // The two quality pickers share one place, and the format decides which is visible: audio for
    // MP3 and M4A, video for MP4. Hiding a picker must not change the value stored for it.
    void qualityColumnFollowsTheFormat()
    {
        MainWindowView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        MainWindowViewModel *model = view.viewModel();
        auto *video = child<QComboBox>(view, "videoQualityPicker");
        auto *audio = child<QComboBox>(view, "audioQualityPicker");
        QVERIFY(segment(view, QStringLiteral("MP3"))->isChecked());
        QVERIFY(audio->isVisible());
        QVERIFY(!video->isVisible());

        QTest::mouseClick(segment(view, QStringLiteral("MP4")), Qt::LeftButton);
        QCOMPARE(test::optionsOf(model)->options().format, QStringLiteral("MP4"));
        QVERIFY(video->isVisible());
        QVERIFY(!audio->isVisible());

        QStringList shown;
        // Collects the texts as the user sees them. They can be shorter than the stored values:
        // "Highest" here stands for "Highest Available" in the options.
        for (int i = 0; i < video->count(); ++i)
            shown << video->itemText(i);
        QCOMPARE(shown, (QStringList{"Best", "Highest", "2160p", "1440p", "1080p", "720p", "480p",
                                     "360p", "Lowest"}));
        QCOMPARE(video->currentText(), QStringLiteral("1080p"));
        video->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so the test emits it to play that choice. Index 1 is "Highest", and the model must
        // receive the long form.
        emit video->activated(1);
        QCOMPARE(test::optionsOf(model)->options().videoQuality, QStringLiteral("Highest Available"));

        QTest::mouseClick(segment(view, QStringLiteral("M4A")), Qt::LeftButton);
        QVERIFY(audio->isVisible());
        QVERIFY(!video->isVisible());
        QCOMPARE(audio->currentText(), QStringLiteral("192k"));
        audio->setCurrentIndex(0);
        emit audio->activated(0);
        QCOMPARE(test::optionsOf(model)->options().audioQuality, QStringLiteral("320k"));
        // Both stored values survive the swap.
        QCOMPARE(test::optionsOf(model)->options().videoQuality, QStringLiteral("Highest Available"));
        // This time the format changes through the model and not by a click, and the video picker
        // must come back with the earlier choice, turned from the stored form into the shown one.
        test::setOption(model, &DownloadOptions::format, QStringLiteral("MP4"));
        QCOMPARE(video->currentText(), QStringLiteral("Highest"));
    }

    void progressRowShowsOnlyWhileDownloading()
    {
        MainWindowView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        MainWindowViewModel *model = view.viewModel();
        QWidget *row = child(view, "progressRow");
        QWidget *log = child(view, "logBox");
        // The position is taken in window coordinates, as the log box may sit inside other
        // widgets, and before the download state is set, to have an idle value to compare with.
        const int logTopIdle = log->mapTo(&view, QPoint(0, 0)).y();
        QVERIFY(!row->isVisible());

        const QSize idleSize = view.size();
        const QSize minimumIdle = view.minimumSize();
        setDownloading(model, true);
        QVERIFY(row->isVisible());
        // The row takes the log's room: the log moves down, the window keeps its size.
        QTRY_VERIFY(log->mapTo(&view, QPoint(0, 0)).y() > logTopIdle);
        // Neither the size nor the minimum may change: a grown minimum would make the window jump
        // when a download starts.
        QCOMPARE(view.size(), idleSize);
        QCOMPARE(view.minimumSize(), minimumIdle);

        setProgress(model, 99.9);
        // The percentage is cut off, not rounded: 99.9 shows as 99%, so 100% never appears before
        // the end.
        QCOMPARE(child<QLabel>(view, "progressPercent")->text(), QStringLiteral("99%"));
        auto *bar = child<QProgressBar>(view, "progressBar");
        // Together these two checks demand a scale finer than 100 steps. With a maximum of 100 the
        // value would have to be above 99 and below 100, which is impossible; with 1000, a value
        // of 999 lies between 990 and 1000.
        QVERIFY(bar->value() > bar->maximum() * 99 / 100);
        QVERIFY(bar->value() < bar->maximum());
        setProgress(model, 42.0);
        QCOMPARE(child<QLabel>(view, "progressPercent")->text(), QStringLiteral("42%"));

        // Stop hides the row at once.
        QTest::mouseClick(child(view, "stopButton"), Qt::LeftButton);
        // The flag was set by hand and no task is running, so Stop has nothing to wait for: flag,
        // row and log line must all have changed by the time the click returns.
        QVERIFY(!model->isDownloading());
        QVERIFY(!row->isVisible());
        QVERIFY(test::isLogLine(model->logMessages().last(),
                                QStringLiteral("Download was stopped by the user.")));
    }

    void logFollowsItsNewestLine()
    {
        MainWindowView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        MainWindowViewModel *model = view.viewModel();
        auto *box = child<QTextEdit>(view, "logBox");
        QScrollBar *bar = box->verticalScrollBar();
        // Forty lines are meant to overflow the box. Without a scroll range the checks below would
        // compare zero with zero, so the range is checked first.
        for (int i = 0; i < 40; ++i)
            model->addLog(QStringLiteral("line %1").arg(i));
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());

        // Scrolls to the top as a user might, to show that a new line brings the view back to the
        // end even from there.
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(bar->value(), 0);
        model->addLog(QStringLiteral("newest"));
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(box->document()->lastBlock().text().endsWith(QStringLiteral("] newest")));

        // A new download clears the log box with the model.
        model->setUrlText(QStringLiteral("https://example.com/v"));
        model->startDownload();
        // The first block is now the new download's first message, so the earlier lines are gone
        // from the box as soon as startDownload() returns.
        QVERIFY(box->document()->firstBlock().text().endsWith(
            QStringLiteral("] Preparing your download...")));
        // Lets the started task end before the counts are compared, since it may still add lines,
        // and before the window is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!model->isDownloadTaskRunning(), 60000);
        QCOMPARE(box->document()->blockCount(), model->logMessages().size());
    }

    void logTakesNoFocusAndShowsNoCursor()
    {
        MainWindowView view;
        view.show();
        // Keyboard focus exists only in the active window, so the window is made active before
        // hasFocus() is asked.
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto *box = child<QTextEdit>(view, "logBox");
        view.viewModel()->addLog(QStringLiteral("a line"));
        const Qt::TextInteractionFlags flags = box->textInteractionFlags();
        QVERIFY(!(flags & Qt::TextEditable));
        QVERIFY(!(flags & Qt::TextSelectableByKeyboard));
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        // The viewport is a widget of its own and is the one that receives the clicks, so its
        // policy has to be checked besides that of the box.
        QCOMPARE(box->viewport()->focusPolicy(), Qt::NoFocus);

        // Focus leaves the link field when a download disables it, and never
        // falls into the log; a click into the log does not take it either.
        child(view, "urlField")->setFocus();
        QTRY_VERIFY(child(view, "urlField")->hasFocus());
        setDownloading(view.viewModel(), true);
        // Disabling the field that has the focus makes Qt move the focus on, which is the moment
        // it could land in the log.
        QVERIFY(!child(view, "urlField")->hasFocus());
        // Counts the box and anything inside it, such as the viewport. With no focused widget at
        // all the answer is false, which is acceptable here.
        const auto inLog = [box] {
            QWidget *focused = QApplication::focusWidget();
            return focused && (focused == box || box->isAncestorOf(focused));
        };
        QVERIFY(!inLog());
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(!inLog());
        QVERIFY(!box->hasFocus());
    }

    // One table serves two checks: the accessible names, and the order in which Tab visits the
    // controls. A new focusable control with an object name needs an entry at the place of its
    // row, or the chain no longer matches.
    void controlsAreNamedAndInRowOrder()
    {
        MainWindowView view;
        const QList<QPair<const char *, QString>> names{
            {"bulkDownloadButton", "Bulk Download"},
            {"mediaCutterButton", "Media Cutter"},
            {"aboutButton", "About"},
            {"urlField", "Enter YouTube URL here..."},
            {"useClipboardLinkButton", "Use Link"},
            // The audio-track picker under the link, for several languages.
            {"audioTrackPicker", "Audio track"},
            // The playlist picker under the link, shown for a playlist.
            {"playlistEntries", "Playlist entries"},
            {"selectAllEntries", "Select All"},
            {"selectNoEntries", "Select None"},
            {"addToQueueButton", "Add to Queue"},
            {"formatPicker", "Format"},
            {"videoQualityPicker", "Video Quality"},
            {"audioQualityPicker", "Audio Quality"},
            {"formatsButton", "Formats..."},
            {"outputPathField", "Output folder path"},
            {"browseOutputButton", "Browse"},
            {"connectionOptionsHeader", "Connection Options:"},
            {"useProxyToggle", "Use Proxies"},
            {"proxyField", "Proxies"},
            {"useCookiesToggle", "Use cookies.txt"},
            {"cookiesField", "cookies.txt path"},
            {"browseCookiesButton", "Browse"},
            {"useBrowserCookiesToggle", "Use Browser Cookies"},
            {"cookiesBrowserPicker", "Browser"},
            {"cookiesProfilePicker", "Browser profile"},
            {"cookiesKeyringPicker", "Keyring"},
            {"moreOptionsHeader", "More Options"},
            {"subtitleModePicker", "Subtitles"},
            {"subtitleLanguagesField", "Subtitle languages"},
            {"automaticCaptionsToggle", "Automatic captions"},
            {"sponsorBlockPicker", "SponsorBlock"},
            {"embedThumbnailToggle", "Thumbnail"},
            {"embedMetadataToggle", "Metadata"},
            {"embedChaptersToggle", "Chapters"},
            {"rangeStartField", "Time range start"},
            {"rangeEndField", "Time range end"},
            {"limitSpeedToggle", "Limit"},
            {"speedLimitField", "Speed limit"},
            {"fileNamePicker", "File name"},
            {"skipLiveStreamsToggle", "Skip live streams in playlists and channels"},
            {"codecPreferencePicker", "Codecs"},
            {"preferredAudioLanguageField", "Preferred audio language"},
            {"parallelFragmentsField", "Parallel fragments"},
            {"playlistToggle", "Download Playlists"},
            {"skipDownloadedToggle", "Skip downloads I already have"},
            {"downloadButton", "Download"},
            {"pauseButton", "Pause"},
            {"stopButton", "Stop"},
            {"openBrowserCookiesButton", "Use Browser Cookies..."},
            {"pickStreamsAgainButton", "Pick Streams Again..."},
            {"historyButton", "History"},
        };
        for (const auto &[name, accessible] : names)
            QCOMPARE(child(view, name)->accessibleName(), accessible);
        QCOMPARE(child<QLineEdit>(view, "proxyField")->placeholderText(),
                 QStringLiteral("http://proxy.example.com:8080, socks5://proxy.example.net:1080"));

        // The focus chain visits the controls row by row.
        QStringList chain;
        QWidget *widget = child(view, "bulkDownloadButton");
        // Follows the chain until it is back at the first button. The chain also passes through
        // hidden and disabled widgets, so controls that are not on screen now are collected too.
        // The limit of 1000 ends the walk if the start is never met again.
        for (int i = 0; i < 1000 && widget; ++i) {
            // Parts Qt names for itself (a spin box's line edit) are no controls of ours.
            if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_"))
                && (widget->focusPolicy() & Qt::TabFocus))
                chain << widget->objectName();
            widget = widget->nextInFocusChain();
            if (widget == child(view, "bulkDownloadButton"))
                break;
        }
        QStringList expected;
        for (const auto &[name, accessible] : names) {
            // The picker is in the table for its accessible name alone; it is not itself a stop in
            // the chain.
            if (QLatin1String(name) != QLatin1String("formatPicker"))
                expected << QLatin1String(name);
        }
        // These two come after the last control of the table, so they are appended here and the
        // order between them counts.
        expected << QStringLiteral("noticeAction") << QStringLiteral("retryButton");
        QCOMPARE(child(view, "retryButton")->accessibleName(), QStringLiteral("Retry"));
        // The read-only log is no stop on the way.
        QVERIFY2(chain == expected, qPrintable(chain.join(QLatin1Char(' '))));
        QCOMPARE(child(view, "logBox")->focusPolicy(), Qt::NoFocus);
    }

    void keyboardStartsInTheLinkAndEnterDownloads()
    {
        MainWindowView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto *field = child<QLineEdit>(view, "urlField");
        // The test sets no focus itself: the window has to place it in the link field when it
        // appears.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // Return is observed through the button's clicked signal, because it is expected to press
        // the button and so to obey its enabled state.
        QSignalSpy pressed(child<QAbstractButton>(view, "downloadButton"), &QAbstractButton::clicked);
        // Without a link the button is off, and so is Enter.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(pressed.size(), 0);
        view.viewModel()->setUrlText(QStringLiteral("https://www.youtube.com/watch?v=x"));
        setDownloading(view.viewModel(), true);
        // A link is present now, so this press is stopped by the running download alone, unlike
        // the first one, which had no link.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(pressed.size(), 0);
        setDownloading(view.viewModel(), false);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(pressed.size(), 1);
        // The accepted press reached the model and started a download, which is stopped before the
        // downloading state is set by hand again.
        view.viewModel()->stopDownload();

        // A download that ends, wherever the focus went meanwhile, hands it
        // back to the link: the next Tab does not start from nowhere.
        setDownloading(view.viewModel(), true);
        // The stop button is usable only during a download, so focus left on it would be lost when
        // the download ends.
        child<QWidget>(view, "stopButton")->setFocus();
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(view, "stopButton"));
        setDownloading(view.viewModel(), false);
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // The closed column is the expected outcome. When idle the answer to the question has no
    // effect, as none may be asked.
    void closingDuringADownloadAsks_data()
    {
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("closed");
        QTest::newRow("idle closes without a question") << false << false << true;
        QTest::newRow("downloading, kept open") << true << false << false;
        QTest::newRow("downloading, stopped and closed") << true << true << true;
    }

    void closingDuringADownloadAsks()
    {
        QFETCH(bool, downloading);
        QFETCH(bool, agree);
        QFETCH(bool, closed);

        MainWindowView view;
        auto prompts = std::make_shared<test::RecordingPrompts>();
        prompts->confirmAnswer = agree;
        view.viewModel()->setUserPrompts(prompts);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        setDownloading(view.viewModel(), downloading);
        view.close();
        // Gives the event loop a short turn, so anything the close has queued is done before
        // visibility is read.
        QTest::qWait(20);
        QCOMPARE(view.isVisible(), !closed);
        QCOMPARE(prompts->questions.size(), downloading ? 1 : 0);
        if (downloading)
            QCOMPARE(prompts->questions.first().first, QStringLiteral("A download is running."));
        // Still downloading only where the user declined: true and not false is true for the
        // window kept open, while true and not true is false for the one that closed. The idle row
        // is false from the start.
        QCOMPARE(view.viewModel()->isDownloading(), downloading && !agree);
        // In the row that stayed open the download state is still set; it is ended before the
        // window is destroyed.
        view.viewModel()->stopDownload();
    }

    void fieldSizesAreAsLaidOut()
    {
        // At the size the application opens it with, every field has its width.
        MainWindowView view;
        // expandedTo() takes the larger value for width and height separately: a hint of 650 by
        // 600 with a minimum of 600 by 700 gives 650 by 700.
        view.resize(view.sizeHint().expandedTo(view.minimumSize()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The proxy and cookies fields are inside this section, so it is opened before their
        // widths are measured.
        child<QToolButton>(view, "connectionOptionsHeader")->click();
        // Applies the pending layout at once; without it the widths could still be those from
        // before the section was opened.
        view.layout()->activate();
        QCOMPARE(child(view, "urlField")->width(), 600);
        QCOMPARE(child(view, "outputPathField")->width(), 600);
        QCOMPARE(child(view, "proxyField")->width(), 455);
        QCOMPARE(child(view, "cookiesField")->width(), 365);
        QCOMPARE(child(view, "logo")->size(), QSize(200, 40));
        // The log takes the free height.
        QVERIFY(child(view, "logBox")->parentWidget()->height() >= 150);
        QCOMPARE(view.minimumWidth(), 600);
        // 700 high where the screen has the room; its rows scroll on a smaller one.
        QVERIFY(view.minimumHeight() >= qMin(700, screenRoom(&view).height()));
        QCOMPARE(qobject_cast<ActionButton *>(child(view, "downloadButton"))->symbol(),
                 QStringLiteral("arrow.down.circle.fill"));
        QCOMPARE(qobject_cast<ActionButton *>(child(view, "stopButton"))->symbol(),
                 QStringLiteral("stop.circle.fill"));
    }

    void nothingOverlapsOrIsClipped_data()
    {
        QTest::addColumn<QSize>("size"); // empty: the window's minimum
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<bool>("dark");

        QTest::newRow("minimum, idle") << QSize() << "MP3" << false << false;
        QTest::newRow("minimum, MP4") << QSize() << "MP4" << false << false;
        QTest::newRow("minimum, downloading") << QSize() << "MP4" << true << false;
        QTest::newRow("minimum, dark") << QSize() << "MP3" << true << true;
        QTest::newRow("screenshot size") << QSize(680, 820) << "MP4" << false << false;
        QTest::newRow("large") << QSize(1400, 1100) << "MP4" << true << false;
    }

    void nothingOverlapsOrIsClipped()
    {
        QFETCH(QSize, size);
        QFETCH(QString, format);
        QFETCH(bool, downloading);
        QFETCH(bool, dark);

        // The palette is set before the window is built, so the widgets are created in the
        // appearance under test.
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        MainWindowView view;
        MainWindowViewModel *model = view.viewModel();
        test::setOption(model, &DownloadOptions::format, format);
        // A path longer than the field can show must neither widen the window nor push its
        // neighbours away.
        test::setOption(model, &DownloadOptions::outputPath, QStringLiteral("/a/rather/long/folder/name/for/the/output/of/downloads"));
        setDownloading(model, downloading);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.minimumSize().width() >= MainWindowView::minimumContentWidth);
        QVERIFY(view.minimumSize().height()
                >= qMin(MainWindowView::minimumContentHeight, screenRoom(&view).height()));
        view.resize(size.isEmpty() ? view.minimumSize() : size);
        // Some platforms carry out a resize later, through the window system, so the size is
        // awaited before the layout is judged.
        QTRY_COMPARE(view.size(), size.isEmpty() ? view.minimumSize() : size);
        view.layout()->activate();
        // Put back before the remaining checks: a failing QVERIFY returns at once and would
        // otherwise leave a dark palette to the tests that follow.
        QApplication::setPalette(lightPalette());

        // Guards against an empty result: if the search for controls found next to nothing, the
        // list of faults would be empty as well and the test would pass without having looked at
        // anything.
        QVERIFY(controls(view).size() >= 20);
        const QStringList faults = test::layoutFaults(view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void rowsShareOneLeftEdge_data()
    {
        QTest::addColumn<QSize>("size"); // empty: the window's minimum; (1, 1): the default
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("moreOptions");

        QTest::newRow("minimum") << QSize() << false << false << false;
        QTest::newRow("minimum, downloading, dark") << QSize() << true << true << false;
        QTest::newRow("minimum, more options") << QSize() << false << false << true;
        QTest::newRow("default") << QSize(1, 1) << false << false << false;
        QTest::newRow("default, dark") << QSize(1, 1) << false << true << false;
        QTest::newRow("large, downloading") << QSize(1400, 1100) << true << false << false;
        QTest::newRow("4K, dark, more options") << QSize(3840, 2160) << false << true << true;
    }

    // Compares where the rows begin, in several sizes and states, after the same search for faults
    // as in nothingOverlapsOrIsClipped(). A new row with another left margin fails here.
    void rowsShareOneLeftEdge()
    {
        QFETCH(QSize, size);
        QFETCH(bool, downloading);
        QFETCH(bool, dark);
        QFETCH(bool, moreOptions);

        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        MainWindowView view;
        // Gives the window a saved file to announce, so that the notice can take part in the
        // alignment as well.
        view.viewModel()->setSavedFile(QStringLiteral("/tmp/a saved file.mp4"), false);
        child<MoreOptionsSection>(view, "moreOptions")->setExpanded(moreOptions);
        setDownloading(view.viewModel(), downloading);
        // Worked out after the section and the download state are set, so the opening size takes
        // them into account.
        const QSize opening = view.sizeHint().expandedTo(view.minimumSize());
        view.resize(opening);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // An empty size means the minimum and (1, 1) means the opening size; anything else, such
        // as 1400 by 1100, is used as it is. The marker (1, 1) is not empty, so the first test
        // does not catch it.
        const QSize wanted = size.isEmpty() ? view.minimumSize() : size == QSize(1, 1) ? opening : size;
        view.resize(wanted);
        QTRY_COMPARE(view.size(), wanted);
        view.layout()->activate();
        QApplication::setPalette(lightPalette());

        const QStringList faults = test::layoutFaults(view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        const QStringList edges = test::rowLeftEdges(view);
        QVERIFY(edges.size() >= 8);
        // The part before the first colon is the position, so "20:name" gives "20". The rows are
        // compared with the first one as text, and a failure prints all of them.
        const QString first = edges.first().section(u':', 0, 0);
        for (const QString &edge : edges)
            QVERIFY2(edge.section(u':', 0, 0) == first, qPrintable(edges.join(u'\n')));
    }

    // signalIndex is the place of the expected signal in the list of counts that the test builds:
    // bulk, cutter, about. The two orders must stay the same.
    void windowButtonsAskForTheirWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("signalIndex");
        QTest::newRow("bulk") << "bulkDownloadButton" << 0;
        QTest::newRow("cutter") << "mediaCutterButton" << 1;
        QTest::newRow("about") << "aboutButton" << 2;
    }

    void windowButtonsAskForTheirWindows()
    {
        QFETCH(QString, button);
        QFETCH(int, signalIndex);

        MainWindowView view;
        view.show();
        QSignalSpy bulk(&view, &MainWindowView::bulkDownloadRequested);
        QSignalSpy cutter(&view, &MainWindowView::mediaCutterRequested);
        QSignalSpy about(&view, &MainWindowView::aboutRequested);
        // Also possible while a download runs.
        setDownloading(view.viewModel(), true);
        QTest::mouseClick(child(view, qPrintable(button)), Qt::LeftButton);
        const QList<qsizetype> counts{bulk.size(), cutter.size(), about.size()};
        QList<qsizetype> expected{0, 0, 0};
        expected[signalIndex] = 1;
        // The whole list is compared, so a button that sends a second signal or sends its own
        // twice also fails. For the cutter it must be 0, 1, 0.
        QCOMPARE(counts, expected);
    }

    void logoFollowsTheAppearance()
    {
        MainWindowView view;
        auto *logo = child<LogoImage>(view, "logo");
        // Relies on the light palette being in force, which is why the tests that switch to dark
        // restore it.
        QCOMPARE(logo->imageName(), QStringLiteral("Logo"));
        QApplication::setPalette(darkPalette());
        // The logo follows through a palette change event, so the new name is awaited. Going back
        // to light afterwards tests the other direction and also restores the palette for later
        // tests.
        QTRY_COMPARE(logo->imageName(), QStringLiteral("LogoDark"));
        QApplication::setPalette(lightPalette());
        QTRY_COMPARE(logo->imageName(), QStringLiteral("Logo"));
    }
};

VEXLO_TEST_MAIN(MainWindowViewTest)
#include "tst_main_window_view.moc"
