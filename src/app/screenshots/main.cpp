// Makes the README's pictures of the main window (also with its More Options
// open, its details area and its playlist picker), Bulk Download, Media Cutter
// and About windows on the offscreen platform with a laptop's 1366x768
// screen, each window with its menu bar at the size the application opens it
// with there, in a throw-away home so the user's settings stay untouched.
//   vexlo-screenshots <output folder>
#include "app/about_view.h"
#include "app/app_menu.h"
#include "app/components_view.h"
#include "components/components_panel_model.h"
#include "platform/settings_keys.h"
#include "storage/log_line.h"
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "cutter/media_cutter_view.h"
#include "history/history_list_model.h"
#include "history/history_store.h"
#include "history/history_view.h"
#include "cutter/media_cutter_view_model.h"
#include "ui/appearance.h"
#include "ui/system_appearance.h"
#include "options/download_options_model.h"
#include "options/more_options_view.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "main_window/media_details_model.h"
#include "main_window/playlist_entries_model.h"
#include "ui/thumbnail_image.h"
#include "ui/window_layout.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleFactory>
#include <QDir>
#include <QLayout>
#include <QMenuBar>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace vexlo {
// Puts the Components window's model in the state of a nightly update.
class ComponentsPanelModelAccess
{
public:
    // Writes the model's members directly instead of running a check, then sends the signals a
    // check would need to send. ComponentsView listens to these signals and redraws from the
    // model, so the members must be complete before the first one.
    static void show(ComponentsPanelModel &model)
    {
        // Fixed in UTC, while the view shows local time: 11:02 here reads 12:02 on a machine one
        // hour ahead. Pictures meant to match need the same time zone.
        const QDateTime checked = QDateTime(QDate(2026, 12, 30), QTime(11, 2), Qt::UTC);
        // Fills every field the table shows. An empty version, as for the two system tools below,
        // makes the view say "Installed".
        const auto item = [&](const char *name, const char *version, const char *origin) {
            ComponentSummary summary;
            summary.name = QString::fromLatin1(name);
            summary.version = QString::fromLatin1(version);
            summary.origin = QString::fromLatin1(origin);
            summary.checkedAt = checked;
            summary.provedAt = checked;
            summary.isInstalled = true;
            return summary;
        };
        model.m_summaries = {item("Download component", "2026.12.29.232804", "Nightly channel"),
                             item("Media conversion component", "", "System (/usr/bin/ffmpeg)"),
                             item("Media inspection component", "", "System (/usr/bin/ffprobe)"),
                             item("JavaScript runtime component", "2.9.10", "Latest release")};
        // A version here is what turns the button into "Roll Back to 2026.12.09" and enables it,
        // as long as the model is not busy.
        model.m_rollbackVersion = QStringLiteral("2026.12.09");
        for (const char *line : {"Checking required components...", "Updating download component...",
                                 "Download component is ready.", "Component check completed."})
            model.m_logMessages << timestampedLogLine(QString::fromLatin1(line));
        // The channel is stored as a setting and not in a member of the model. It is written
        // before channelChanged, so a listener that reads it then finds nightly.
        settings::set(setting_keys::componentsDownloadChannel, QStringLiteral("nightly"));
        emit model.channelChanged();
        emit model.summariesChanged();
        emit model.rollbackVersionChanged();
        emit model.logMessagesChanged();
    }
};

// Puts the cutter's model in the states of a cut without running one.
class MediaCutterViewModelAccess
{
public:
    // The same function serves both cutter pictures: cutting with 46.2 for a cut under way, and
    // not cutting with 100 for a finished one.
    static void show(MediaCutterViewModel &model, bool cutting, double progress)
    {
        model.setMediaDuration(754.3);
        model.setMediaFormat(QStringLiteral("Video"));
        model.setIsCutting(cutting);
        model.setCuttingProgress(progress);
    }
};

// Shows details as a finished probe leaves them, without running one.
class MediaDetailsModelAccess
{
public:
    static void show(MediaDetailsModel &model, const QString &link, const QByteArray &json,
                     const QByteArray &thumbnail)
    {
        // A stopped timer cannot fire while waitForPicture turns the event loop, so it cannot
        // disturb the details put in below.
        model.m_pauseTimer.stop();
        model.m_link = link;
        // Goes through the real parser, so the JSON in this program must keep the form the parser
        // reads.
        model.show(media_details::parse(json).details);
        // Set after the details and announced by its own signal. The playlist picture passes empty
        // data here.
        model.m_thumbnailData = thumbnail;
        emit model.thumbnailChanged();
    }
};

// Gives the main window's model the end of a download without running one.
class MainWindowModelAccess
{
public:
    static void finish(MainWindowViewModel &model, const QString &savedFile)
    {
        model.setSavedFile(savedFile, false);
        model.setDownloadProgress(100);
    }
};
} // namespace vexlo

namespace {

// A picture of our own for the details area: a dusk sky over hills.
QByteArray thumbnailPicture()
{
    // A new image holds undefined pixels; the sky below covers all of it before anything else is
    // drawn.
    QImage image(320, 180, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, QColor(0x2b, 0x3a, 0x67));
    sky.setColorAt(1, QColor(0xf0, 0x8a, 0x4b));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xe0, 0x8a));
    // The sun comes before the hills so that they cover its foot. It reaches from y 92 to 144, and
    // the right hill's edge at x 228 is near y 134, so about the lowest 10 pixels disappear.
    painter.drawEllipse(QPoint(228, 118), 26, 26);
    painter.setBrush(QColor(0x1d, 0x2a, 0x3a));
    // Both ellipses reach past the image's edges and are clipped, which leaves only their tops as
    // hills. They overlap between x 120 and 200, so no gap opens between them.
    painter.drawEllipse(QRect(-60, 120, 260, 140));
    painter.drawEllipse(QRect(120, 132, 280, 120));
    // The painter must let go of the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as PNG because the details model takes a thumbnail as file data, which is then
    // decoded as a fetched picture would be.
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray videoDetailsJson()
{
    // The formats end at 1080 so that the 2160p chosen in main is more than the video has. Picture
    // and sound are separate formats, and the sound has no height. The duration of 3723 seconds is
    // 1:02:03.
    return QByteArrayLiteral(R"({"_type": "video",
        "title": "Night Train to Lisbon: the whole journey", "uploader": "Rail Cinema",
        "duration": 3723, "thumbnail": "https://media.example/night-train.png",
        "formats": [
            {"format_id": "0", "height": 360, "vcodec": "avc1", "acodec": "none", "filesize": 38000000},
            {"format_id": "1", "height": 480, "vcodec": "avc1", "acodec": "none", "filesize": 61000000},
            {"format_id": "2", "height": 720, "vcodec": "avc1", "acodec": "none", "filesize": 118000000},
            {"format_id": "3", "height": 1080, "vcodec": "avc1", "acodec": "none", "filesize": 226000000},
            {"format_id": "4", "vcodec": "none", "acodec": "mp4a", "filesize": 29000000}]})");
}

QByteArray playlistJson()
{
    // Entry i takes its title from this list and its length from the next, so both need seven
    // values, the count the loop uses. The titles go into the JSON unescaped: a quote or backslash
    // in one would break it.
    const char *const titles[] = {"Tram 28 from Martim Moniz", "Up to Gra\u00e7a",
                                  "Alfama at dawn",            "The river from Santa Luzia",
                                  "Down to Baixa",             "Bel\u00e9m by tram 15",
                                  "Night lights of Chiado"};
    const int seconds[] = {642, 418, 903, 377, 512, 1205, 688};
    QByteArray entries;
    for (int i = 0; i < 7; ++i) {
        // JSON allows no comma after the last entry, so one is put before each entry but the
        // first.
        if (i > 0)
            entries += ',';
        // The ids and addresses count from 1 while the lists count from 0, so the first title
        // belongs to tram-1.
        entries += "{\"_type\": \"url\", \"id\": \"tram-" + QByteArray::number(i + 1)
            + "\", \"title\": \"" + titles[i] + "\", \"duration\": " + QByteArray::number(seconds[i])
            + ", \"url\": \"https://media.example/tram-" + QByteArray::number(i + 1) + "\"}";
    }
    return "{\"_type\": \"playlist\", \"title\": \"Lisbon by Tram\", \"uploader\": \"Rail Cinema\", "
           "\"entries\": ["
        + entries + "]}";
}

// Turns the event loop until the picture is decoded (off the main thread).
void waitForPicture(QWidget &window)
{
    auto *picture = window.findChild<vexlo::ThumbnailImage *>(QStringLiteral("mediaThumbnail"));
    QElapsedTimer clock;
    clock.start();
    // Without the widget the loop does not run at all. After 5 seconds it gives up, and the
    // picture is then saved with whatever the window shows.
    while (picture && !picture->hasPicture() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The lines of a cut, up to the percent shown, and its last line once done.
void fillCutLog(vexlo::MediaCutterViewModel &model, int percent)
{
    const char *const opening[] = {
        "Preparing media clip...",
        "Selected file: /home/robin/Videos/Lecture.mp4",
        "Saving to: /home/robin/Downloads/Lecture_cut.mp4",
        "Clip range: 00:01:30 to 00:04:10",
        "Checking media components...",
        "Media conversion component is ready.",
        "Media inspection component is ready.",
    };
    // The paths and the clip range in these lines repeat what prepareCutter puts into the fields;
    // change both together.
    for (const char *line : opening)
        model.addLog(QString::fromLatin1(line));
    // At 46 percent this writes 0, 10, 20, 30 and 40. At 100 it stops at 90, and the block below
    // adds the last step with the success line.
    for (int step = 0; step <= qMin(percent, 90); step += 10)
        model.addLog(QStringLiteral("Processing media... %1%").arg(step));
    if (percent >= 100) {
        model.addLog(QStringLiteral("Processing media... 100%"));
        model.addLog(QStringLiteral("Media clip saved successfully."));
    }
}

// The window as the application opens it: its menu bar above the content,
// `content` big (or what the screen has room for).
void openAt(QWidget &window, QSize content)
{
    QMenuBar *bar = vexlo::installAppMenu(&window);
    // The bar's height is added because the given size is that of the content alone. Without it
    // the content would be shorter than in the application.
    window.resize(vexlo::openingSize(&window, content + QSize(0, bar->sizeHint().height())));
}

// The main window's opening size, as the application computes it.
void openMain(vexlo::MainWindowView &window)
{
    vexlo::installAppMenu(&window);
    // expandedTo takes the larger width and the larger height separately, so a small size hint
    // cannot push the window below its minimum content size.
    window.resize(vexlo::openingSize(&window, window.sizeHint().expandedTo(
        QSize(vexlo::MainWindowView::minimumContentWidth, vexlo::MainWindowView::minimumContentHeight))));
}

void prepareCutter(vexlo::MediaCutterView &view, bool cutting, double progress)
{
    // The size the window opens with, so a cut shows as users get it.
    openAt(view, QSize(640, 720));
    vexlo::MediaCutterViewModel &model = *view.viewModel();
    // The name, times and folder are set after the file, so these values are the ones shown even
    // if choosing a file fills in some of its own.
    model.setSelectedFilePath(QStringLiteral("/home/robin/Videos/Lecture.mp4"));
    model.setOutputFileName(QStringLiteral("Lecture_cut"));
    model.setStartTime(QStringLiteral("00:01:30"));
    model.setEndTime(QStringLiteral("00:04:10"));
    model.setOutputPath(QStringLiteral("/home/robin/Downloads"));
    // The log takes whole percents: 46.2 becomes 46, so its last line says 40% while the progress
    // itself keeps 46.2.
    fillCutLog(model, int(progress));
    vexlo::MediaCutterViewModelAccess::show(model, cutting, progress);
}

// The lines a finished download leaves in the window's log.
const char *const finishedDownloadLog[] = {
    "Preparing your download...",
    "Checking required components...",
    "Download component is ready.",
    "Media conversion component is ready.",
    "Media inspection component is ready.",
    "Preparing output file...",
    "Downloading... 0%",
    "Downloading... 35%",
    "Downloading... 70%",
    "Downloading... 100%",
    "Processing media...",
    "Saved: /home/robin/Downloads/Big Buck Bunny.mp4",
    "Download completed successfully.",
};

bool save(QWidget &widget, const QString &path)
{
    // The windows are not shown before they are saved, so the styling and layout that showing
    // would bring are asked for here.
    widget.ensurePolished();
    if (widget.layout())
        widget.layout()->activate();
    // An opened section scrolls into view once laid out.
    QCoreApplication::processEvents();
    // A second turn, because handling the first turn's events can post new ones, such as a layout
    // request after a resize.
    QCoreApplication::processEvents();
    const bool ok = widget.grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    // The result is returned and not acted on, so one failed picture does not keep the others from
    // being made.
    return ok;
}

// A queue with an entry in every status, as a run leaves it part way.
void fillBulkQueue(vexlo::BulkDownloadViewModel *model)
{
    using vexlo::DownloadStatus;
    // The stored queue arrives from a worker thread.
    while (!model->isQueueLoaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The second appearance finds the first one's stored queue.
    model->clearQueue();
    // Five different addresses, one for each status below. The list of statuses and this text must
    // stay equally long.
    model->setUrlsText(QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ\nhttps://youtu.be/YE7VzlLtp-4\n"
                                      "https://www.youtube.com/watch?v=eRsGyueVLvQ\nhttps://youtu.be/TLkA0RELQ1g\n"
                                      "https://www.youtube.com/watch?v=WhWc3b3KhnY"));
    model->addURLs();
    // Entry i gets status i and progress i: the first is completed at 100, the third is
    // downloading at 57.9.
    const DownloadStatus statuses[] = {DownloadStatus::completed, DownloadStatus::failed,
                                       DownloadStatus::downloading, DownloadStatus::cancelled,
                                       DownloadStatus::pending};
    const double progress[] = {100, 0, 57.9, 0, 0};
    // A copy of the items, taken after they were added, because setStatus finds an entry by its id
    // and not by its row.
    const QList<vexlo::BulkDownloadItem> items = model->downloadItems();
    for (int i = 0; i < 5; ++i)
        model->tableModel()->setStatus(items.at(i).id, statuses[i], progress[i]);
    // Entry 1 is the one marked failed above, so the reason belongs to it.
    model->tableModel()->setDetail(items.at(1).id, QStringLiteral("This video is private."));
    // Set after addURLs, so this address stays in the input field and does not join the queue.
    model->setUrlsText(QStringLiteral("https://www.youtube.com/watch?v=9bZkp7q19f0"));
}

// A week of downloads in every outcome; the files of the saved ones are
// there (empty), one has gone since.
void fillHistory(vexlo::HistoryStore &store, const QString &downloads)
{
    // One download, as listed below. A size of 0 means it left no file, and fileThere says whether
    // the file still exists on disk.
    struct Row
    {
        const char *title;
        const char *uploader;
        vexlo::DownloadRecord::Outcome outcome;
        qint64 size;
        bool fileThere;
        const char *reason;
    };
    using Outcome = vexlo::DownloadRecord::Outcome;
    // Oldest first, since the loop moves the time forward with each row. The six rows are also the
    // count main waits for; change both together.
    const Row rows[] = {
        {"Elephants Dream", "Blender Studio", Outcome::saved, 214000000, false, ""},
        {"Sintel", "Blender Studio", Outcome::saved, 52400000, true, ""},
        {"Lisbon by Tram, part 3", "Tram Diaries", Outcome::failed, 0, false,
         "This video is private. Sign in with an account that can see it, or ask its owner."},
        {"Tears of Steel", "Blender Studio", Outcome::alreadyThere, 87300000, true, ""},
        {"Night Train to Porto", "Slow Travel", Outcome::stopped, 0, false, ""},
        {"Big Buck Bunny", "Blender Studio", Outcome::saved, 158000000, true, ""},
    };
    QList<vexlo::DownloadRecord> records;
    QDateTime when(QDate(2026, 12, 28), QTime(9, 12));
    for (const Row &row : rows) {
        vexlo::DownloadRecord record;
        record.title = QString::fromUtf8(row.title);
        record.uploader = QString::fromUtf8(row.uploader);
        // "Big Buck Bunny" becomes the link's ending "big-buck-bunny".
        record.link = QStringLiteral("https://media.example/") + record.title.toLower().replace(u' ', u'-');
        record.outcome = row.outcome;
        record.reason = QString::fromUtf8(row.reason);
        record.started = when;
        record.ended = when.addSecs(40);
        // Steps of 19 hours and 7 minutes spread the rows over days and times of day: 28 December
        // 09:12, then 29 December 04:19 and 23:26, up to 1 January 08:47.
        when = when.addSecs(19 * 3600 + 7 * 60);
        // The failed and stopped rows have size 0 and get neither a file nor a size, so the two
        // lists stay equally long.
        if (row.size > 0) {
            record.files << downloads + u'/' + record.title + QStringLiteral(".mp4");
            record.sizes << row.size;
            QFile file(record.files.first());
            // Opening for writing is enough to create the file, which is closed when it goes out
            // of scope. The record keeps the size from the row, although the file is empty.
            if (row.fileThere)
                file.open(QIODevice::WriteOnly);
        }
        records << record;
    }
    store.add(records);
}

// Turns the event loop until the History window lists its rows.
void waitForRows(vexlo::HistoryView &view, int count)
{
    auto *table = view.findChild<QTableView *>(QStringLiteral("historyTable"));
    // The cast is unchecked: it holds only while the table shows the HistoryListModel directly,
    // with no proxy model between them.
    auto *rows = static_cast<vexlo::HistoryListModel *>(table->model());
    QElapsedTimer clock;
    clock.start();
    // Waits for the number of rows and also for the first row's content, because the count alone
    // does not prove an entry can be shown. It gives up after 5 seconds.
    while ((rows->rowCount() < count || !rows->entryAt(0)) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Selects the top row, so the picture shows the window with an entry chosen.
    table->selectRow(0);
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the history store inside it is closed before the
    // folder is deleted.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Must come before the application object and the first use of settings, which find their
    // folders through these variables. Each one gets its own folder, named after the variable.
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toUtf8());
    // The Downloads folder inside the new HOME, where fillHistory creates its files. Opening a
    // file does not create missing folders.
    QDir(home.path()).mkpath(QStringLiteral("HOME/Downloads"));
    // A laptop's screen: the windows open within it.
    const QString screens = QDir(home.path()).filePath(QStringLiteral("screen.json"));
    QFile screen(screens);
    if (!screen.open(QIODevice::WriteOnly))
        return 1;
    screen.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
        "screens": [{"name": "Laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closed now so that the text is on disk when the platform plugin reads it.
    screen.close();
    // Qt chooses its platform while QApplication is constructed, so this has to be set before that
    // line.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));

    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // The default is a relative path, so without an argument the program belongs in the project's
    // top folder.
    const QString outputFolder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(outputFolder);

    bool ok = true;
    // One store for both appearances, filled once. Filling it inside the loop would list every
    // download twice in the dark pictures.
    vexlo::HistoryStore history(QDir(home.path()).filePath(QStringLiteral("history.sqlite")));
    fillHistory(history, QDir(home.path()).filePath(QStringLiteral("HOME/Downloads")));
    // The desktop's appearance reaches the pictures the way it reaches the
    // running application: through the style's palette, then the same code.
    for (const char *name : {"light", "dark"}) {
        // QApplication takes ownership of the style and deletes the one before it. The windows are
        // made inside the loop, so each round's are gone before the style changes.
        if (QLatin1String(name) == QLatin1String("dark"))
            QApplication::setStyle(new vexlo::StandInDarkDesktopStyle);
        else
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Called after the style is set, since the palette it follows comes from that style.
        vexlo::followSystemAppearance();

        // Not shown on screen, so no component check runs; the log is the
        // one a finished download leaves.
        // At the size the application opens it with.
        vexlo::MainWindowView window;
        openMain(window);
        vexlo::MainWindowViewModel *model = window.viewModel();
        model->setUrlText(QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ"));
        model->downloadOptions()->edit([&](vexlo::DownloadOptions &o) { o.format = QStringLiteral("MP4"); });
        model->downloadOptions()->edit([&](vexlo::DownloadOptions &o) { o.outputPath = QStringLiteral("/home/robin/Downloads"); });
        for (const char *line : finishedDownloadLog)
            model->addLog(QString::fromLatin1(line));
        vexlo::MainWindowModelAccess::finish(*model,
                                             QStringLiteral("/home/robin/Downloads/Big Buck Bunny.mp4"));
        // The &= always runs save, even after a failure, where && would skip the remaining
        // pictures. Both values go through one arg call, so a "%2" in the folder's name is left
        // alone.
        ok &= save(window, QStringLiteral("%1/main-window-%2.png").arg(outputFolder, QLatin1String(name)));

        // The details area of a video whose highest quality is 1080p, with
        // 2160p chosen; then a playlist's picker with two entries left out.
        vexlo::MainWindowView details;
        openMain(details);
        vexlo::MainWindowViewModel *detailsModel = details.viewModel();
        const QString video = QStringLiteral("https://media.example/night-train");
        detailsModel->setUrlText(video);
        detailsModel->downloadOptions()->edit([&](vexlo::DownloadOptions &o) { o.format = QStringLiteral("MP4"); });
        detailsModel->downloadOptions()->edit([&](vexlo::DownloadOptions &o) { o.videoQuality = QStringLiteral("2160p"); });
        detailsModel->downloadOptions()->edit([&](vexlo::DownloadOptions &o) { o.outputPath = QStringLiteral("/home/robin/Downloads"); });
        // Given the same link as the field above, so the details belong to the address the window
        // shows.
        vexlo::MediaDetailsModelAccess::show(*detailsModel->mediaDetails(), video, videoDetailsJson(),
                                            thumbnailPicture());
        // Decoding happens outside the main thread; saved at once, the picture could lack its
        // thumbnail.
        waitForPicture(details);
        ok &= save(details, QStringLiteral("%1/details-area-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::MainWindowView picker;
        openMain(picker);
        vexlo::MainWindowViewModel *pickerModel = picker.viewModel();
        const QString list = QStringLiteral("https://media.example/lisbon-by-tram");
        pickerModel->setUrlText(list);
        pickerModel->downloadOptions()->edit([&](vexlo::DownloadOptions &o) { o.outputPath = QStringLiteral("/home/robin/Downloads"); });
        // Empty thumbnail data, so there is no picture to wait for before saving.
        vexlo::MediaDetailsModelAccess::show(*pickerModel->mediaDetails(), list, playlistJson(), {});
        pickerModel->mediaDetails()->entries()->setChosen(1, false);
        pickerModel->mediaDetails()->entries()->setChosen(4, false);
        ok &= save(picker, QStringLiteral("%1/playlist-picker-%2.png").arg(outputFolder, QLatin1String(name)));

        // The same window with its More Options open and a few chosen.
        vexlo::MainWindowView withOptions;
        openMain(withOptions);
        vexlo::DownloadOptionsModel *options = withOptions.viewModel()->downloadOptions();
        // Starts from the defaults, so only the choices below differ from a fresh window.
        vexlo::MoreOptions more;
        more.subtitles = vexlo::SubtitleMode::embedded;
        more.subtitleLanguages = QStringLiteral("en, de");
        more.sponsorBlock = vexlo::SponsorBlockMode::markChapters;
        more.embedThumbnail = true;
        more.rangeStart = QStringLiteral("00:01:30");
        more.rangeEnd = QStringLiteral("00:04:10");
        more.fileNamePattern = vexlo::FileNamePattern::uploaderAndTitle;
        // The format and the further options change in one edit, which replaces the whole set of
        // further options.
        options->edit([&](vexlo::DownloadOptions &o) {
            o.format = QStringLiteral("MP4");
            o.more = more;
        });
        withOptions.viewModel()->setUrlText(QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ"));
        withOptions.viewModel()->downloadOptions()->edit([&](vexlo::DownloadOptions &o) { o.outputPath = QStringLiteral("/home/robin/Downloads"); });
        // Opened before save, whose turns of the event loop give the section time to scroll into
        // view.
        withOptions.findChild<vexlo::MoreOptionsSection *>()->setExpanded(true);
        ok &= save(withOptions, QStringLiteral("%1/more-options-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::BulkDownloadView bulk;
        openAt(bulk, QSize(840, 780));
        bulk.viewModel()->downloadOptions()->edit([&](vexlo::DownloadOptions &o) { o.outputPath = QStringLiteral("/home/robin/Downloads"); });
        fillBulkQueue(bulk.viewModel());
        ok &= save(bulk, QStringLiteral("%1/bulk-download-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::HistoryView historyView(&history);
        // Sized directly instead of through openAt, so this picture has no menu bar.
        historyView.resize(820, 600);
        // The six rows of fillHistory. The store is read while the event loop turns, so the table
        // can still be empty here.
        waitForRows(historyView, 6);
        ok &= save(historyView, QStringLiteral("%1/history-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::MediaCutterView cutting;
        prepareCutter(cutting, true, 46.2);
        ok &= save(cutting, QStringLiteral("%1/media-cutter-cutting-%2.png").arg(outputFolder, QLatin1String(name)));
        vexlo::MediaCutterView done;
        prepareCutter(done, false, 100);
        ok &= save(done, QStringLiteral("%1/media-cutter-done-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::AboutView about;
        // The size comes from the content, as in openAboutWindow, so the picture follows changes
        // to the texts.
        openAt(about, about.contentSize());
        ok &= save(about, QStringLiteral("%1/about-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::ComponentsView components;
        openAt(components, QSize(900, 560));
        // No model was passed to the view, so this is the one it made itself. Its signals fill the
        // table that is then saved.
        vexlo::ComponentsPanelModelAccess::show(*components.model());
        ok &= save(components, QStringLiteral("%1/components-%2.png").arg(outputFolder, QLatin1String(name)));
    }
    // One failed picture is enough for status 1, so a script that calls this notices it.
    return ok ? 0 : 1;
}
