// Makes the README's pictures of the main window (also with its More Options
// open), Bulk Download, Media Cutter and About windows on the offscreen
// platform, in a throw-away home so the user's settings stay untouched.
//   vexlo-screenshots <output folder>
#include "app/about_view.h"
#include "app/components_view.h"
#include "components/components_panel_model.h"
#include "platform/settings_keys.h"
#include "storage/log_line.h"
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "cutter/media_cutter_view.h"
#include "cutter/media_cutter_view_model.h"
#include "ui/appearance.h"
#include "ui/system_appearance.h"
#include "ui/more_options_section.h"
#include "engine/download_options_model.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"

#include <QApplication>
#include <QStyleFactory>
#include <QDir>
#include <QLayout>
#include <QTemporaryDir>

#include <cstdio>

namespace vexlo {
// Puts the Components window's model in the state of a nightly update.
class ComponentsPanelModelAccess
{
public:
    static void show(ComponentsPanelModel &model)
    {
        const QDateTime checked = QDateTime(QDate(2026, 12, 30), QTime(11, 2), Qt::UTC);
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
        model.m_rollbackVersion = QStringLiteral("2026.12.09");
        for (const char *line : {"Checking required components...", "Updating download component...",
                                 "Download component is ready.", "Component check completed."})
            model.m_logMessages << timestampedLogLine(QString::fromLatin1(line));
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
    static void show(MediaCutterViewModel &model, bool cutting, double progress)
    {
        model.setMediaDuration(754.3);
        model.setMediaFormat(QStringLiteral("Video"));
        model.setIsCutting(cutting);
        model.setCuttingProgress(progress);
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
    for (const char *line : opening)
        model.addLog(QString::fromLatin1(line));
    for (int step = 0; step <= qMin(percent, 90); step += 10)
        model.addLog(QStringLiteral("Processing media... %1%").arg(step));
    if (percent >= 100) {
        model.addLog(QStringLiteral("Processing media... 100%"));
        model.addLog(QStringLiteral("Media clip saved successfully."));
    }
}

void prepareCutter(vexlo::MediaCutterView &view, bool cutting, double progress)
{
    // The size the window opens with, so a cut shows as users get it.
    view.resize(640, 720);
    vexlo::MediaCutterViewModel &model = *view.viewModel();
    model.setSelectedFilePath(QStringLiteral("/home/robin/Videos/Lecture.mp4"));
    model.setOutputFileName(QStringLiteral("Lecture_cut"));
    model.setStartTime(QStringLiteral("00:01:30"));
    model.setEndTime(QStringLiteral("00:04:10"));
    model.setOutputPath(QStringLiteral("/home/robin/Downloads"));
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
    widget.ensurePolished();
    if (widget.layout())
        widget.layout()->activate();
    const bool ok = widget.grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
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
    model->setUrlsText(QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ\nhttps://youtu.be/YE7VzlLtp-4\n"
                                      "https://www.youtube.com/watch?v=eRsGyueVLvQ\nhttps://youtu.be/TLkA0RELQ1g\n"
                                      "https://www.youtube.com/watch?v=WhWc3b3KhnY"));
    model->addURLs();
    const DownloadStatus statuses[] = {DownloadStatus::completed, DownloadStatus::failed,
                                       DownloadStatus::downloading, DownloadStatus::cancelled,
                                       DownloadStatus::pending};
    const double progress[] = {100, 0, 57.9, 0, 0};
    const QList<vexlo::BulkDownloadItem> items = model->downloadItems();
    for (int i = 0; i < 5; ++i)
        model->tableModel()->setStatus(items.at(i).id, statuses[i], progress[i]);
    model->tableModel()->setDetail(items.at(1).id, QStringLiteral("This video is private."));
    model->setUrlsText(QStringLiteral("https://www.youtube.com/watch?v=9bZkp7q19f0"));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir(home.path()).mkpath(QStringLiteral("HOME/Downloads"));

    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QString outputFolder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(outputFolder);

    bool ok = true;
    // The desktop's appearance reaches the pictures the way it reaches the
    // running application: through the style's palette, then the same code.
    for (const char *name : {"light", "dark"}) {
        if (QLatin1String(name) == QLatin1String("dark"))
            QApplication::setStyle(new vexlo::StandInDarkDesktopStyle);
        else
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        vexlo::followSystemAppearance();

        // Not shown on screen, so no component check runs; the log is the
        // one a finished download leaves.
        // At the size the application opens it with.
        vexlo::MainWindowView window;
        window.resize(window.sizeHint().expandedTo(window.minimumSize()));
        vexlo::MainWindowViewModel *model = window.viewModel();
        model->setUrlText(QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ"));
        model->setSelectedFormat(QStringLiteral("MP4"));
        model->setOutputPath(QStringLiteral("/home/robin/Downloads"));
        for (const char *line : finishedDownloadLog)
            model->addLog(QString::fromLatin1(line));
        vexlo::MainWindowModelAccess::finish(*model,
                                             QStringLiteral("/home/robin/Downloads/Big Buck Bunny.mp4"));
        ok &= save(window, QStringLiteral("%1/main-window-%2.png").arg(outputFolder, QLatin1String(name)));

        // The same window with its More Options open and a few chosen.
        vexlo::MainWindowView withOptions;
        withOptions.resize(680, 1040);
        vexlo::DownloadOptionsModel *options = withOptions.viewModel()->downloadOptions();
        options->setSelectedFormat(QStringLiteral("MP4"));
        vexlo::MoreOptions more;
        more.subtitles = vexlo::SubtitleMode::embedded;
        more.subtitleLanguages = QStringLiteral("en, de");
        more.sponsorBlock = vexlo::SponsorBlockMode::markChapters;
        more.embedThumbnail = true;
        more.rangeStart = QStringLiteral("00:01:30");
        more.rangeEnd = QStringLiteral("00:04:10");
        more.fileNamePattern = vexlo::FileNamePattern::uploaderAndTitle;
        options->setMoreOptions(more);
        withOptions.viewModel()->setUrlText(QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ"));
        withOptions.viewModel()->setOutputPath(QStringLiteral("/home/robin/Downloads"));
        withOptions.findChild<vexlo::MoreOptionsSection *>()->setExpanded(true);
        ok &= save(withOptions, QStringLiteral("%1/more-options-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::BulkDownloadView bulk;
        bulk.resize(840, 760);
        bulk.viewModel()->setOutputPath(QStringLiteral("/home/robin/Downloads"));
        fillBulkQueue(bulk.viewModel());
        ok &= save(bulk, QStringLiteral("%1/bulk-download-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::MediaCutterView cutting;
        prepareCutter(cutting, true, 46.2);
        ok &= save(cutting, QStringLiteral("%1/media-cutter-cutting-%2.png").arg(outputFolder, QLatin1String(name)));
        vexlo::MediaCutterView done;
        prepareCutter(done, false, 100);
        ok &= save(done, QStringLiteral("%1/media-cutter-done-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::AboutView about;
        about.resize(500, 700);
        ok &= save(about, QStringLiteral("%1/about-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::ComponentsView components;
        components.resize(900, 560);
        vexlo::ComponentsPanelModelAccess::show(*components.model());
        ok &= save(components, QStringLiteral("%1/components-%2.png").arg(outputFolder, QLatin1String(name)));
    }
    return ok ? 0 : 1;
}
