/*
 * Keeps the process's one download history and opens the window that shows it. The store is made
 * at the first request, connected to the shared record signal and deleted by a routine that runs
 * while the application object is destroyed. It is handed a function that gathers its first rows
 * from the saved queue and the download archive. The window works on that same store and passes a
 * wish to download again on to a main window's view model.
 */
#include "app/app_history.h"

#include "app/app_menu.h"
#include "app/vexlo_app.h"
#include "app/window_opener.h"
#include "bulk/bulk_download_item.h"
#include "bulk/bulk_queue_store.h"
#include "engine/download_record.h"
#include "history/history_import.h"
#include "history/history_store.h"
#include "history/history_view.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "storage/file_manager_helper.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlDatabase>

namespace vexlo {

namespace {

// Runs on the history's worker, once, when its file is made.
QList<DownloadRecord> importedRows()
{
    QList<history_import::QueueEntry> completed;
    const QString queuePath = BulkQueueStore::defaultFilePath();
    QFile queue(queuePath);
    // Without a readable queue the list stays empty, and the archive's path is still passed on
    // below.
    if (queue.open(QIODevice::ReadOnly)) {
        const bulk_queue_codec::Decoded decoded = bulk_queue_codec::decode(queue.readAll());
        for (const BulkDownloadItem &item : decoded.items) {
            if (item.status == DownloadStatus::completed)
                completed.append({item.url, item.title, item.format, item.videoQuality, item.audioQuality});
        }
    }
    // The entries are handed over without a time of their own; the queue file's last change, in
    // UTC, goes along beside them.
    return history_import::firstRows(completed, QFileInfo(queuePath).lastModified().toUTC(),
                                     FileManagerHelper().downloadArchivePath);
}

// Returns a reference so that the caller can fill the pointer in. QPointer turns null by itself
// when the store is deleted, so no stale address remains.
QPointer<HistoryStore> &historyStore()
{
    static QPointer<HistoryStore> store;
    return store;
}

} // namespace

HistoryStore *applicationHistory()
{
    QPointer<HistoryStore> &store = historyStore();
    if (!store) {
        // Qt SQL closes every connection from a routine of the application's
        // destructor, before the application's children go: the store goes
        // in a routine of its own, added later and so run earlier.
        const QString warmUp = QStringLiteral("vexlo-history-order");
        // The connection is never opened. Adding it is enough to make Qt SQL register its routine,
        // so it can be removed at once.
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), warmUp);
        QSqlDatabase::removeDatabase(warmUp);
        // The routine looks the pointer up when it runs; if the store is already gone, deleting
        // null does nothing.
        qAddPostRoutine([] { delete historyStore().data(); });
        store = new HistoryStore(HistoryStore::defaultFilePath(), importedRows);
        // The store is also the connection's context, so records stop arriving once it is deleted
        // and the captured pointer is not used after that.
        QObject::connect(&DownloadRecords::shared(), &DownloadRecords::recorded, store,
                         [store = store.data()](const DownloadRecord &record) { store->add(record); });
    }
    return store;
}

void flushApplicationHistory()
{
    // Looks at the pointer directly instead of calling applicationHistory, so a quit does not
    // create a store just to flush it.
    if (HistoryStore *store = historyStore())
        store->flush();
}

HistoryView *openHistoryWindow()
{
    for (QWidget *open : openWindowControllers()) {
        if (auto *view = qobject_cast<HistoryView *>(open)) {
            // Clears only the minimized bit: a window that was maximized and then minimized comes
            // back maximized.
            view->setWindowState(view->windowState() & ~Qt::WindowMinimized);
            view->show();
            view->raise();
            view->activateWindow();
            return view;
        }
    }
    auto *view = new HistoryView(applicationHistory());
    installAppMenu(view);
    QObject::connect(view, &HistoryView::downloadAgainRequested, view,
                     [](const QString &link, const DownloadOptions &options, bool withCurrentOptions) {
                         MainWindowView *window = VexloApp::showMainWindow();
                         // nullopt stands for the current options; otherwise the options that came
                         // with the signal are passed along.
                         window->viewModel()->downloadAgain(
                             link, withCurrentOptions ? std::nullopt : std::optional(options));
                     });
    openWindow(view, QCoreApplication::translate("WindowTitles", "History"), 820, 600, QStringLiteral("historyWindowGeometry"));
    return view;
}

} // namespace vexlo
