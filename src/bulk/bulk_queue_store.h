#pragma once

#include "bulk/bulk_download_item.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace vexlo {

// Keeps the bulk queue in a file of its own (a large queue in the settings
// file would make every small settings write slow). The file holds exactly
// what the "bulkDownloadItems" key holds: the codec's JSON array.
//
// Writes leave the calling thread: save() hands a snapshot to a worker that
// encodes it and replaces the file whole through file_writer, so a kill
// leaves the previous or the new whole queue. Changes that arrive while a
// write waits join it, so a burst of changes costs one write, and the last
// state asked for is always the one that lands. saveChanges() hands over
// only the entries that changed since a whole save of the same shape: its
// cost to the caller does not grow with the queue.
class BulkQueueStore
{
public:
    // The queue file in the data folder.
    BulkQueueStore();
    explicit BulkQueueStore(QString filePath);

    static constexpr const char *downloadItemsKey = "bulkDownloadItems";
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }

    struct Loaded
    {
        bool present = false;    // false: nothing stored yet
        QList<BulkDownloadItem> items;
        QString error;           // the decoding failure, when present
        // A stored queue that could not be read is moved here, out of the
        // way of the next write; empty when none was or it could not move.
        QString keptAsidePath;
    };
    // The stored queue; a snapshot still waiting to be written, or being
    // written, counts as stored. Reads and decodes on the calling thread,
    // after any write in progress.
    Loaded load() const;
    // load() on a worker thread.
    QCoro::Task<Loaded> loadInBackground() const;

    // The whole queue. `shape` names its arrangement (which entries, in
    // which order) for later saveChanges(); 0 takes none.
    void save(const QList<BulkDownloadItem> &items, quint64 shape = 0);
    // New values of entries of the queue last saved whole with this shape;
    // false, and nothing asked, when that is not the queue this store holds
    // or waits to write (the caller saves the whole queue instead).
    bool saveChanges(quint64 shape, const QList<BulkDownloadItem> &changed);

    // After each write of this store's file, `handler` runs on the main
    // thread with an empty text when the write succeeded, else the reason.
    // It stops when `context` goes.
    void onWritten(QObject *context, std::function<void(const QString &failure)> handler) const;

    // The kept run folders of the stored entries that are paused or were
    // running when the application ended: the start-up sweep leaves them.
    // Blocking file work.
    static QSet<QString> keptRunFolders(const QString &filePath = defaultFilePath());

    // Writes every waiting snapshot of every store now, on the calling
    // thread, after any write in progress. The application calls it before
    // it quits; tests call it to look at the file.
    static void flushAll();

private:
    QString m_filePath;
};

} // namespace vexlo
