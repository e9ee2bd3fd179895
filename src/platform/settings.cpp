#include "platform/settings.h"

#include "platform/file_writer.h"
#include "platform/save_file_leftovers.h"
#include "platform/write_listeners.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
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
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// The settings hold links, paths and proxy addresses: the file is the
// user's alone. Qt's writes keep the mode of the file they replace, so a
// file made here first, empty and 0600, stays 0600.
void makePrivate(const QString &settingsFile)
{
    const QByteArray native = QFile::encodeName(settingsFile);
    const QByteArray folder = QFile::encodeName(QFileInfo(settingsFile).path());
    QDir().mkpath(QFile::decodeName(folder));
    ::chmod(folder.constData(), 0700);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077))
        ::fchmod(fd, 0600);
    ::close(fd);
}

// Why a write of `settingsFile` failed, as far as one can tell afterwards:
// QSettings says only that it could not.
QString writeFailureReason(const QString &settingsFile)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(settingsFile).absolutePath());
    if (::access(folder.constData(), W_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct statvfs space {};
    if (::statvfs(folder.constData(), &space) == 0 && space.f_bavail == 0)
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    return QCoreApplication::translate("Settings", "the settings file could not be written");
}

using Changes = QHash<QString, std::optional<QVariant>>;

void applyChanges(const Changes &changes, QHash<QString, QVariant> &values)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value())
            values.insert(it.key(), *it.value());
        else
            values.remove(it.key());
    }
}

QHash<QString, QVariant> valuesOf(const QSettings &file)
{
    QHash<QString, QVariant> values;
    for (const QString &name : file.allKeys())
        values.insert(name, file.value(name));
    return values;
}

const QString stageMark = QStringLiteral(".stage-");

// `values` in the file's own format, as Qt writes it. Qt writes through
// QSaveFile, which can report a write that ran out of space as done, so its
// copy is read back under a name Qt has not cached: every key must be there
// and the last line whole. Empty with the reason when that fails.
QByteArray formatted(const QString &settingsFile, const QHash<QString, QVariant> &values,
                     QString *failure)
{
    QByteArray stage = QFile::encodeName(settingsFile + stageMark) + "XXXXXX";
    const int fd = ::mkostemp(stage.data(), O_CLOEXEC);
    if (fd < 0) {
        *failure = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    ::close(fd);
    const QString stagePath = QFile::decodeName(stage);
    const QString checkPath = stagePath + QStringLiteral(".check");
    bool written = false;
    // Keys as Qt spells them ("a//b" is "a/b").
    QStringList wanted;
    {
        QSettings staged(stagePath, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            staged.setValue(it.key(), it.value());
        wanted = staged.allKeys();
        staged.sync();
        written = staged.status() == QSettings::NoError;
    }
    QByteArray bytes;
    if (written && QFile::rename(stagePath, checkPath)) {
        QStringList keys = QSettings(checkPath, QSettings::IniFormat).allKeys();
        keys.sort();
        wanted.sort();
        QFile check(checkPath);
        if (keys == wanted && check.open(QIODevice::ReadOnly))
            bytes = check.readAll();
        written = bytes.size() == check.size() && (bytes.isEmpty() ? wanted.isEmpty() : bytes.endsWith('\n'));
    } else {
        written = false;
    }
    for (const QString &path : {stagePath, checkPath, stagePath + QStringLiteral(".lock")})
        QFile::remove(path);
    if (!written) {
        *failure = writeFailureReason(settingsFile);
        return {};
    }
    return bytes;
}

// Applies `changes` to what the file holds now (another instance may have
// written it meanwhile) and replaces it through the checked writer, under
// the lock Qt's own writers take. Answers the reason of a failure, else
// empty with `stored` holding what the file now holds.
QString writeChanges(const QString &settingsFile, const Changes &changes,
                     QHash<QString, QVariant> *stored)
{
    // The folder may have gone since the start (Qt's own writes made it).
    const QString folder = QFileInfo(settingsFile).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    QLockFile lock(settingsFile + QStringLiteral(".lock"));
    if (!lock.lock())
        return writeFailureReason(settingsFile);
    // Nothing is set on this one, so it only reads.
    QHash<QString, QVariant> values = valuesOf(QSettings(organisation, application));
    applyChanges(changes, values);
    QString failure;
    const QByteArray bytes = formatted(settingsFile, values, &failure);
    if (!failure.isEmpty())
        return failure;
    const file_writer::Written written = file_writer::replace(settingsFile, bytes);
    if (!written.ok())
        return written.reason();
    *stored = std::move(values);
    return {};
}

// What killed writes left beside the file: stage copies and their locks.
void removeStageLeftovers(const QString &settingsFile)
{
    constexpr qint64 idleSeconds = 60;
    const QFileInfo file(settingsFile);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList copies = file.dir().entryInfoList(
        {file.fileName() + stageMark + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &copy : copies) {
        if (copy.lastModified().toUTC().secsTo(now) > idleSeconds)
            QFile::remove(copy.filePath());
    }
}

// The values of the file in memory, and the changes not yet written. One per
// process; the writer thread alone touches the file after the first read.
class Store
{
public:
    Store() : m_fileName(QSettings(organisation, application).fileName())
    {
        // What killed writers of earlier runs left beside the file goes once.
        removeSaveFileLeftovers(m_fileName);
        removeStageLeftovers(m_fileName);
        removeAbandonedLock(m_fileName);
        makePrivate(m_fileName);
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

    void listen(QObject *context, std::function<void(const QString &)> handler)
    {
        std::lock_guard lock(m_mutex);
        m_listeners.add(context, std::move(handler));
    }

private:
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
            // Everything asked for meanwhile goes in one write, after what
            // a failed write left.
            Changes batch = std::exchange(m_retry, {});
            for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
                batch.insert(it.key(), it.value());
            m_pending.clear();
            m_writing = true;
            lock.unlock();
            QHash<QString, QVariant> stored;
            const QString failure = writeChanges(m_fileName, batch, &stored);
            const bool succeeded = failure.isEmpty();
            lock.lock();
            if (succeeded) {
                applyChanges(m_pending, stored);
                m_values = std::move(stored);
            } else {
                // Memory holds what the write could not store; it goes
                // again with the next one.
                m_retry = batch;
            }
            m_writing = false;
            m_lastWriteSucceeded = succeeded;
            tell(failure);
            m_drained.notify_all();
        }
        m_drained.notify_all();
    }

    // Called with the mutex held.
    void tell(const QString &failure) { m_listeners.tell(failure); }

    const QString m_fileName;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    QHash<QString, QVariant> m_values;
    Changes m_pending;
    Changes m_retry;
    WriteListeners m_listeners;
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

void onWritten(QObject *context, std::function<void(const QString &failure)> handler)
{
    store().listen(context, std::move(handler));
}

QString fileName()
{
    return store().fileName();
}

} // namespace vexlo::settings
