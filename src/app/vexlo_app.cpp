#include "app/vexlo_app.h"

#include "app/about_view.h"
#include "app/app_history.h"
#include "app/app_menu.h"
#include "app/app_translations.h"
#include "app/window_opener.h"
#include "app/auxiliary_windows.h"
#include "app/link_handoff.h"
#include "ui/appearance.h"
#include "ui/system_appearance.h"
#include "ui/window_layout.h"
#include "app/single_instance.h"
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_store.h"
#include "engine/cookies_copy.h"
#include "engine/download_journal.h"
#include "history/history_store.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "platform/process_launcher.h"
#include "platform/settings.h"
#include "platform/termination_signals.h"
#include "storage/debug_logger.h"
#include "storage/file_manager_helper.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace vexlo {

VexloApp::VexloApp(int &argc, char **argv) : QApplication(argc, argv)
{
    applyIdentity(*this);
    // Before any window, so every text is made in the user's language.
    installTranslations(*this);
    followSystemAppearance();
}

void VexloApp::applyIdentity(QGuiApplication &app)
{
    app.setOrganizationName(QStringLiteral("Kitra"));
    app.setApplicationName(QStringLiteral("Vexlo"));
    app.setApplicationVersion(BundleInfo::fromBuild().versionText());
    app.setDesktopFileName(QLatin1String(desktopFileId));
    initAppResources();
    app.setWindowIcon(appIcon());
}

QIcon VexloApp::appIcon()
{
    return QIcon::fromTheme(QLatin1String(iconName),
                            QIcon(QStringLiteral(":/vexlo/images/AppIcon.svg")));
}

MainWindowView *VexloApp::openMainWindow()
{
    auto *window = new MainWindowView;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Vexlo"));
    // The menu's New Window is the desktop's usual command for a further one.
    installAppMenu(window);
    window->resize(openingSize(window, window->sizeHint().expandedTo(QSize(
        MainWindowView::minimumContentWidth, MainWindowView::minimumContentHeight))));
    rememberGeometry(window, QStringLiteral("mainWindowGeometry"));
    connect(window, &MainWindowView::bulkDownloadRequested, window, [] { openBulkDownloadWindow(); });
    connect(window, &MainWindowView::queueEntriesRequested, window,
            [](const QList<PlaylistEntry> &entries) {
                raiseBulkDownloadWindow()->viewModel()->addEntries(entries);
            });
    // A paused download waits in the queue, which keeps it across restarts.
    connect(window->viewModel(), &MainWindowViewModel::downloadPaused, window,
            [](const PausedDownload &paused) {
                BulkDownloadItem item = BulkDownloadItem::make(paused.url, paused.format,
                                                               paused.videoQuality, paused.audioQuality);
                item.id = QUuid::fromString(paused.keptRunName);
                item.progress = paused.progress;
                item.keptIn = paused.outputPath;
                item.keptName = paused.keptRunName;
                raiseBulkDownloadWindow()->viewModel()->addPausedEntry(item);
            });
    connect(window->viewModel(), &MainWindowViewModel::resumeInQueueRequested, window,
            [](const QString &keptRunName) {
                raiseBulkDownloadWindow()->viewModel()->resumeEntry(QUuid::fromString(keptRunName));
            });
    connect(window, &MainWindowView::historyRequested, window, [] { openHistoryWindow(); });
    connect(window->viewModel(), &MainWindowViewModel::youtubeReadinessRequested, window,
            [](const QString &link, const DownloadOptions &options, const QString &failure,
               const QString &advice, bool copyReport) {
                ReadinessRequest request;
                request.link = link;
                request.options = [options]() -> QCoro::Task<DownloadOptions> { co_return options; };
                request.failure = failure;
                request.failureAdvice = advice;
                request.copyReport = copyReport;
                openYoutubeReadinessWindow(request);
            });
    connect(window, &MainWindowView::mediaCutterRequested, window, [] { openMediaCutterWindow(); });
    connect(window, &MainWindowView::aboutRequested, window, [] { openAboutWindow(); });
    window->show();
    return window;
}

MainWindowView *VexloApp::showMainWindow()
{
    MainWindowView *window = nullptr;
    const QList<QWidget *> windows = topLevelWidgets();
    for (QWidget *candidate : windows) {
        auto *view = qobject_cast<MainWindowView *>(candidate);
        if (view && view->isVisible() && (!window || view->isActiveWindow()))
            window = view;
    }
    if (!window)
        window = openMainWindow();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void VexloApp::raiseMainWindow()
{
    showMainWindow();
    DebugLogger::shared().log(QStringLiteral("A second launch brought the running window to the front."),
                              QStringLiteral("App"));
}

int VexloApp::run(HandoffMessage launch)
{
    auto *guard = new SingleInstance(this);
    connect(guard, &SingleInstance::handedOver, this, [](const HandoffMessage &message) {
        raiseMainWindow();
        if (!message.links.isEmpty())
            deliverHandedLinks(message);
    });
    // A termination signal is a quit without questions: the event loop
    // ends and the clean-up below runs.
    auto *terminations = new TerminationSignals(this);
    connect(terminations, &TerminationSignals::received, this, [](int signal) {
        DebugLogger::shared().log(QStringLiteral("Quitting on signal %1.").arg(signal),
                                  QStringLiteral("App"));
        QCoreApplication::exit(128 + signal);
    });
    // A lost display ends the process from inside Qt with exit(): the
    // children still end with us. Both stores are made before the hook, so
    // they are still there when it runs.
    ProcessLauncher::recordedGroups(ChildTool::Other);
    BulkQueueStore::flushAll();
    settings::flush();
    // Every download from here on is recorded.
    applicationHistory();
    std::atexit(cleanUpAtExit);
    QCoro::Task<void> starting = start(guard, launch);
    Q_UNUSED(starting);
    const int status = exec();
    cleanUpAtExit();
    return status;
}

void VexloApp::cleanUpAtExit()
{
    static std::atomic<bool> done{false};
    if (done.exchange(true))
        return;
    // The event loop has ended: whatever we started ends with us.
    ProcessLauncher::endAllChildren(std::chrono::milliseconds(1500));
    // The bulk queue's last state reaches the disk before the process ends,
    // and so do the history's last rows.
    BulkQueueStore::flushAll();
    flushApplicationHistory();
    // So do the settings written last.
    settings::flush();
}

QCoro::Task<void> VexloApp::start(SingleInstance *guard, HandoffMessage launch)
{
    QPointer<VexloApp> self(this);
    const SingleInstance::Role role = co_await guard->claim(launch);
    if (!self)
        co_return;
    if (role == SingleInstance::Role::second) {
        // The decision may come before the event loop runs.
        QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection);
        co_return;
    }
    // Cookies copies of downloads that a killed instance left behind; a copy
    // that a running download holds is locked and stays.
    QFuture<void> sweep = QtConcurrent::run([] {
        const QString temp = FileManagerHelper().tempFolderPath;
        removeUnusedCookiesCopies(temp);
        // Partial files of downloads that ended with an instance killed;
        // never a file the history names.
        const QStringList kept = HistoryStore::savedPathsIn();
        // Nor what a paused queue entry (or one that ran when the
        // application ended) keeps for its Resume.
        DownloadJournal::removeLeftovers(temp, QSet<QString>(kept.cbegin(), kept.cend()),
                                         BulkQueueStore::keptRunFolders());
    });
    Q_UNUSED(sweep);
    openMainWindow();
    guard->listenForHandOvers();
    if (!launch.links.isEmpty())
        deliverHandedLinks(launch);
}

} // namespace vexlo
