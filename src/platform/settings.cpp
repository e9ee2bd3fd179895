#include "platform/settings.h"

#include "platform/save_file_leftovers.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSettings>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlo::settings {

namespace {

const QString organisation = QStringLiteral("Kitra");
const QString application = QStringLiteral("Vexlo");

// QSettings guards its file with "<file>.lock": a writer creates it, locks it
// with flock and then writes its process id into it. A writer killed before
// the id was in leaves an empty file that Qt takes for a live writer's for
// its 30-second stale time, and every write waits that long. An empty lock
// file that nobody holds locked was abandoned.
void removeAbandonedLock(const QString &settingsFile)
{
    const QByteArray lock = QFile::encodeName(settingsFile + QStringLiteral(".lock"));
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_size == 0)
        ::unlink(lock.constData());
    ::close(fd);
}

using Changes = QHash<QString, std::optional<QVariant>>;

// The values of the file in memory, and the changes not yet written. One per
// process; the writer thread alone touches the file after the first read.
class Store
{
public:
    Store() : m_fileName(QSettings(organisation, application).fileName())
    {
        // What killed writers of earlier runs left beside the file goes once.
        removeSaveFileLeftovers(m_fileName);
        removeAbandonedLock(m_fileName);
        readFile();
        // What was written last is in the file before the application object
        // goes (and with it, in tests, the sandboxed home).
        qAddPostRoutine([] { settings::flush(); });
    }

    ~Store()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_writer.joinable())
            m_writer.join();
    }

    const QString &fileName() const { return m_fileName; }

    QVariant value(const QString &name)
    {
        std::lock_guard lock(m_mutex);
        return m_values.value(name);
    }

    bool contains(const QString &name)
    {
        std::lock_guard lock(m_mutex);
        return m_values.contains(name);
    }

    void reload()
    {
        std::unique_lock lock(m_mutex);
        m_drained.wait(lock, [this] { return m_pending.isEmpty() && !m_writing; });
        readFile();
    }

    void change(const QString &name, std::optional<QVariant> value)
    {
        {
            std::lock_guard lock(m_mutex);
            if (value)
                m_values.insert(name, *value);
            else
                m_values.remove(name);
            m_pending.insert(name, std::move(value));
            if (!m_writer.joinable())
                m_writer = std::thread([this] { writeLoop(); });
        }
        m_wake.notify_all();
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        m_drained.wait(lock, [this] { return m_pending.isEmpty() && !m_writing; });
    }

    void openBatch()
    {
        std::lock_guard lock(m_mutex);
        ++m_openBatches;
    }

    void closeBatch()
    {
        {
            std::lock_guard lock(m_mutex);
            --m_openBatches;
        }
        m_wake.notify_all();
    }

    bool lastWriteSucceeded()
    {
        std::lock_guard lock(m_mutex);
        return m_lastWriteSucceeded;
    }

private:
    static QHash<QString, QVariant> valuesOf(const QSettings &file)
    {
        QHash<QString, QVariant> values;
        for (const QString &name : file.allKeys())
            values.insert(name, file.value(name));
        return values;
    }

    // Called with the mutex held.
    void readFile()
    {
        const QSettings file(organisation, application);
        m_values = valuesOf(file);
    }

    void writeLoop()
    {
        // Kept for the thread's life, so the parsed file stays in Qt's cache
        // and each write below starts from it instead of reading the file.
        const QSettings keeper(organisation, application);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] {
                return m_stopping || (!m_pending.isEmpty() && m_openBatches == 0);
            });
            if (m_pending.isEmpty() && m_stopping)
                break;
            // Everything asked for meanwhile goes in one write.
            const Changes batch = std::exchange(m_pending, {});
            m_writing = true;
            lock.unlock();
            // A QSettings keeps the first error it met for good: a fresh one
            // for each write tells this write's outcome.
            QSettings file(organisation, application);
            for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
                if (it.value())
                    file.setValue(it.key(), *it.value());
                else
                    file.remove(it.key());
            }
            file.sync();
            const bool succeeded = file.status() == QSettings::NoError;
            // The write also read what others put in the file meanwhile.
            QHash<QString, QVariant> merged = valuesOf(file);
            lock.lock();
            for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
                if (it.value())
                    merged.insert(it.key(), *it.value());
                else
                    merged.remove(it.key());
            }
            m_values = std::move(merged);
            m_writing = false;
            m_lastWriteSucceeded = succeeded;
            m_drained.notify_all();
        }
        m_drained.notify_all();
    }

    const QString m_fileName;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    QHash<QString, QVariant> m_values;
    Changes m_pending;
    bool m_writing = false;
    int m_openBatches = 0;
    bool m_stopping = false;
    bool m_lastWriteSucceeded = true;
    std::thread m_writer;
};

Store &store()
{
    static Store instance;
    return instance;
}

} // namespace

QVariant value(const QString &name)
{
    return store().value(name);
}

bool contains(const QString &name)
{
    return store().contains(name);
}

void setValue(const QString &name, const QVariant &stored)
{
    store().change(name, stored);
}

void remove(const QString &name)
{
    store().change(name, std::nullopt);
}

void flush()
{
    store().flush();
}

Batch::Batch()
{
    store().openBatch();
}

Batch::~Batch()
{
    store().closeBatch();
}

void reload()
{
    store().reload();
}

bool lastWriteSucceeded()
{
    return store().lastWriteSucceeded();
}

QString fileName()
{
    return store().fileName();
}

} // namespace vexlo::settings
