// Makes the README's pictures of the main, Bulk Download and About windows on the offscreen
// platform, in a throw-away home so the user's settings stay untouched.
//   vexlo-screenshots <output folder>
#include "app/about_view.h"
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "ui/appearance.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QTemporaryDir>

#include <cstdio>

namespace {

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
    const std::pair<const char *, QPalette> appearances[] = {
        {"light", vexlo::lightPalette()}, {"dark", vexlo::darkPalette()}};
    for (const auto &[name, palette] : appearances) {
        QApplication::setPalette(palette);

        // Not shown on screen, so no component check runs; the log is the
        // one a finished download leaves.
        vexlo::MainWindowView window;
        window.resize(680, 820);
        vexlo::MainWindowViewModel *model = window.viewModel();
        model->setUrlText(QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ"));
        model->setSelectedFormat(QStringLiteral("MP4"));
        model->setOutputPath(QStringLiteral("/home/robin/Downloads"));
        for (const char *line : finishedDownloadLog)
            model->addLog(QString::fromLatin1(line));
        ok &= save(window, QStringLiteral("%1/main-window-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::BulkDownloadView bulk;
        bulk.resize(840, 760);
        bulk.viewModel()->setOutputPath(QStringLiteral("/home/robin/Downloads"));
        fillBulkQueue(bulk.viewModel());
        ok &= save(bulk, QStringLiteral("%1/bulk-download-%2.png").arg(outputFolder, QLatin1String(name)));

        vexlo::AboutView about;
        about.resize(500, 700);
        ok &= save(about, QStringLiteral("%1/about-%2.png").arg(outputFolder, QLatin1String(name)));
    }
    return ok ? 0 : 1;
}
