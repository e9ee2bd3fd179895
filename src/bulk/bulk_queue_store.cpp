#include "bulk/bulk_queue_store.h"

#include "engine/run_folder.h"

#include "platform/app_paths.h"
#include "platform/file_writer.h"
#include "platform/save_file_leftovers.h"
#include "platform/write_listeners.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QtConcurrent>

#include <QCoroFuture>

#include <cstdio>

namespace vexlo {

namespace {

// One writer for the process, so a snapshot outlives the window that asked
// for it and quitting can reach every waiting one.
//
// For each file it keeps the queue as last asked for (its mirror) and each
// entry's encoded object, so a save of a few entries costs the calling
// thread those entries alone, and the worker re-encodes only them before it
// writes the whole file.
class QueueFileWriter
{
public:
    static QueueFileWriter &shared()
    {
        static QueueFileWriter writer;
        return writer;
    }

    void request(const QString &path, const QList<BulkDownloadItem> &items, quint64 shape)
    {
        QMutexLocker lock(&m_stateMutex);
        Mirror &mirror = m_mirrors[path];
        mirror.items = items;
        mirror.shape = shape;
        mirror.positions.clear();
        mirror.whole = true;
        mirror.rows.clear();
        markWaiting(path, mirror);
    }

    bool requestChanges(const QString &path, quint64 shape, const QList<BulkDownloadItem> &changed)
    {
        QMutexLocker lock(&m_stateMutex);
        const auto found = m_mirrors.find(path);
        if (found == m_mirrors.end() || shape == 0 || found->shape != shape)
            return false;
        if (changed.isEmpty())
            return true;
        Mirror &mirror = *found;
        if (mirror.positions.isEmpty() && !mirror.items.isEmpty()) {
            mirror.positions.reserve(mirror.items.size());
            for (qsizetype i = 0; i < mirror.items.size(); ++i)
                mirror.positions.insert(mirror.items.at(i).id, i);
        }
        for (const BulkDownloadItem &item : changed) {
            const qsizetype row = mirror.positions.value(item.id, -1);
            if (row < 0)
                return false;
            mirror.items[row] = item;
            if (!mirror.whole)
                mirror.rows.insert(row);
        }
        markWaiting(path, mirror);
        return true;
    }

    // Runs `read` while no write is in progress, so a snapshot that a
    // worker has taken but not yet written cannot be missed.
    template<typename Read>
    auto betweenWrites(Read read)
    {
        QMutexLocker writing(&m_writeMutex);
        return read();
    }

    void listen(const QString &path, QObject *context,
                std::function<void(const QString &)> handler)
    {
        QMutexLocker lock(&m_stateMutex);
        m_listeners[path].add(context, std::move(handler));
    }

    std::optional<QList<BulkDownloadItem>> pending(const QString &path)
    {
        QMutexLocker lock(&m_stateMutex);
        const auto found = m_mirrors.constFind(path);
        if (found == m_mirrors.cend() || !found->waiting)
            return std::nullopt;
        return found->items;
    }

    // Writes every file whose queue changed until none waits. Writing
    // happens under m_writeMutex, so two writes of one file never overlap
    // or swap order.
    void drain(bool fromWorker = true)
    {
        QMutexLocker writing(&m_writeMutex);
        for (;;) {
            QString path;
            Taken taken;
            {
                QMutexLocker lock(&m_stateMutex);
                if (m_waiting.isEmpty()) {
                    if (fromWorker)
                        m_workerQueued = false;
                    return;
                }
                path = m_waiting.takeFirst();
                taken = take(m_mirrors[path]);
            }
            tell(path, write(path, taken));
        }
    }

private:
    struct Mirror
    {
        QList<BulkDownloadItem> items;
        QHash<QUuid, qsizetype> positions; // made on the first change
        quint64 shape = 0;
        bool whole = false;    // every entry must be encoded afresh
        QSet<qsizetype> rows;  // else these
        bool waiting = false;
    };
    // What a write takes from a mirror, under the state lock.
    struct Taken
    {
        bool whole = false;
        QList<BulkDownloadItem> items; // whole: every entry, else the changed ones
        QList<qsizetype> rows;
    };

    void markWaiting(const QString &path, Mirror &mirror)
    {
        if (!mirror.waiting) {
            mirror.waiting = true;
            m_waiting.append(path);
        }
        if (m_workerQueued)
            return;
        m_workerQueued = true;
        QThreadPool::globalInstance()->start([this] { drain(); });
    }

    static Taken take(Mirror &mirror)
    {
        Taken taken;
        taken.whole = mirror.whole;
        if (mirror.whole) {
            taken.items = mirror.items;
        } else {
            taken.rows = QList<qsizetype>(mirror.rows.cbegin(), mirror.rows.cend());
            taken.items.reserve(taken.rows.size());
            for (const qsizetype row : std::as_const(taken.rows))
                taken.items.append(mirror.items.at(row));
        }
        mirror.whole = false;
        mirror.rows.clear();
        mirror.waiting = false;
        return taken;
    }

    // Empty when the file was written, else the reason.
    QString write(const QString &path, const Taken &taken)
    {
        QList<QByteArray> &entries = m_encoded[path];
        if (taken.whole) {
            entries.clear();
            entries.reserve(taken.items.size());
            for (const BulkDownloadItem &item : taken.items)
                entries.append(bulk_queue_codec::encodeEntry(item));
        } else {
            for (qsizetype i = 0; i < taken.rows.size(); ++i) {
                if (taken.rows.at(i) >= entries.size())
                    return QStringLiteral("The queue changed shape during a write.");
                entries[taken.rows.at(i)] = bulk_queue_codec::encodeEntry(taken.items.at(i));
            }
        }
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries.at(i).isEmpty()) {
                const QString error = QStringLiteral("Entry %1 cannot be written as JSON.").arg(i);
                std::printf("Error encoding download items: %s\n", qPrintable(error));
                std::fflush(stdout);
                return error;
            }
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        const file_writer::Written written = file_writer::replace(path, bulk_queue_codec::joinEntries(entries));
        if (!written.ok()) {
            std::printf("Error saving download items: %s\n", qPrintable(written.reason()));
            std::fflush(stdout);
            return written.reason();
        }
        return {};
    }

    void tell(const QString &path, const QString &failure)
    {
        QMutexLocker lock(&m_stateMutex);
        m_listeners[path].tell(failure);
    }

    QMutex m_stateMutex;
    QMutex m_writeMutex;
    QHash<QString, Mirror> m_mirrors;        // under m_stateMutex
    QStringList m_waiting;                   // paths with a change to write
    QHash<QString, WriteListeners> m_listeners;
    QHash<QString, QList<QByteArray>> m_encoded; // under m_writeMutex
    bool m_workerQueued = false;
};

// Moves an unreadable queue file to a name of its own beside it, so the
// next write cannot replace what may still be recovered from it.
QString keepAside(const QString &path)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 100; ++n) {
        const QString aside = info.path() + QLatin1Char('/') + info.completeBaseName()
            + QStringLiteral(".damaged-") + stamp
            + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString()) + QLatin1Char('.')
            + info.suffix();
        if (QFileInfo::exists(aside))
            continue;
        return QFile::rename(path, aside) ? aside : QString();
    }
    return {};
}

} // namespace

BulkQueueStore::BulkQueueStore() : BulkQueueStore(defaultFilePath()) {}

BulkQueueStore::BulkQueueStore(QString filePath) : m_filePath(std::move(filePath)) {}

QString BulkQueueStore::defaultFilePath()
{
    return app_paths::productFolderPath() + QStringLiteral("/bulkDownloadItems.json");
}

BulkQueueStore::Loaded BulkQueueStore::load() const
{
    QueueFileWriter &writer = QueueFileWriter::shared();
    return writer.betweenWrites([&writer, this] {
        Loaded loaded;
        if (auto waiting = writer.pending(m_filePath)) {
            loaded.present = true;
            loaded.items = std::move(*waiting);
            return loaded;
        }
        removeSaveFileLeftovers(m_filePath);
        QFile file(m_filePath);
        if (!file.exists())
            return loaded;
        loaded.present = true;
        if (!file.open(QIODevice::ReadOnly)) {
            loaded.error = file.errorString();
        } else {
            bulk_queue_codec::Decoded decoded = bulk_queue_codec::decode(file.readAll());
            loaded.items = std::move(decoded.items);
            loaded.error = decoded.error;
        }
        file.close();
        if (!loaded.error.isEmpty())
            loaded.keptAsidePath = keepAside(m_filePath);
        return loaded;
    });
}

QCoro::Task<BulkQueueStore::Loaded> BulkQueueStore::loadInBackground() const
{
    const BulkQueueStore store = *this;
    QFuture<Loaded> loading = QtConcurrent::run([store] { return store.load(); });
    co_return co_await loading;
}

void BulkQueueStore::save(const QList<BulkDownloadItem> &items, quint64 shape)
{
    QueueFileWriter::shared().request(m_filePath, items, shape);
}

bool BulkQueueStore::saveChanges(quint64 shape, const QList<BulkDownloadItem> &changed)
{
    return QueueFileWriter::shared().requestChanges(m_filePath, shape, changed);
}

void BulkQueueStore::onWritten(QObject *context,
                               std::function<void(const QString &failure)> handler) const
{
    QueueFileWriter::shared().listen(m_filePath, context, std::move(handler));
}

void BulkQueueStore::flushAll()
{
    QueueFileWriter::shared().drain(false);
}

QSet<QString> BulkQueueStore::keptRunFolders(const QString &filePath)
{
    QSet<QString> folders;
    for (const BulkDownloadItem &item : BulkQueueStore(filePath).load().items) {
        if (item.keptIn.isEmpty()
            || (item.status != DownloadStatus::paused && item.status != DownloadStatus::downloading))
            continue;
        if (const QString path = RunFolder::keptPath(item.keptIn, item.keptName); !path.isEmpty())
            folders.insert(path);
    }
    return folders;
}

} // namespace vexlo
