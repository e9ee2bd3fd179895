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
#include <QtConcurrent>

#include <QCoroFuture>

#include <cstdio>

namespace vexlo {

namespace {

// One writer for the process, so a snapshot outlives the window that asked
// for it and quitting can reach every waiting one.
class QueueFileWriter
{
public:
    static QueueFileWriter &shared()
    {
        static QueueFileWriter writer;
        return writer;
    }

    void request(const QString &path, const QList<BulkDownloadItem> &items)
    {
        QMutexLocker lock(&m_stateMutex);
        m_pending.insert(path, items);
        if (m_workerQueued)
            return;
        m_workerQueued = true;
        QThreadPool::globalInstance()->start([this] { drain(); });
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
        const auto found = m_pending.constFind(path);
        if (found == m_pending.cend())
            return std::nullopt;
        return *found;
    }

    // Takes and writes snapshots until none waits. Writing happens under
    // m_writeMutex, so two writes of one file never overlap or swap order.
    void drain(bool fromWorker = true)
    {
        QMutexLocker writing(&m_writeMutex);
        for (;;) {
            QString path;
            QList<BulkDownloadItem> items;
            {
                QMutexLocker lock(&m_stateMutex);
                if (m_pending.isEmpty()) {
                    if (fromWorker)
                        m_workerQueued = false;
                    return;
                }
                path = m_pending.begin().key();
                items = m_pending.take(path);
            }
            tell(path, write(path, items));
        }
    }

private:
    // Empty when the file was written, else the reason.
    static QString write(const QString &path, const QList<BulkDownloadItem> &items)
    {
        const bulk_queue_codec::Encoded encoded = bulk_queue_codec::encode(items);
        if (!encoded.error.isEmpty()) {
            std::printf("Error encoding download items: %s\n", qPrintable(encoded.error));
            std::fflush(stdout);
            return encoded.error;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        const file_writer::Written written = file_writer::replace(path, encoded.data);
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
    QHash<QString, QList<BulkDownloadItem>> m_pending;
    QHash<QString, WriteListeners> m_listeners;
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

void BulkQueueStore::save(const QList<BulkDownloadItem> &items)
{
    QueueFileWriter::shared().request(m_filePath, items);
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
