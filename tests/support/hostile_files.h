#pragma once

#include <QString>
#include <QtTest/QtTest>

#include <cstring>
#include <utility>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vexlo::test {

// Files a user may name that are no regular files: a FIFO nobody writes to
// (an open or read of it waits for good), a device without end, and a
// socket, each with its row name.
inline QList<std::pair<const char *, QString>> makeHostileFiles(const QString &folder,
                                                                const char *suffix = ".txt")
{
    const QString fifo = folder + QStringLiteral("/fifo") + QLatin1String(suffix);
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        qFatal("cannot make a FIFO at %s", qPrintable(fifo));

    const QString socketPath = folder + QStringLiteral("/socket") + QLatin1String(suffix);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    if (fd < 0 || size_t(native.size()) >= sizeof(address.sun_path))
        qFatal("cannot make a socket at %s", qPrintable(socketPath));
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // Left listening for the test's life: a connect would succeed.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(fd, 1) != 0)
        qFatal("cannot listen at %s", qPrintable(socketPath));

    return {{"FIFO", fifo}, {"/dev/zero", QStringLiteral("/dev/zero")}, {"socket", socketPath}};
}

// One data row per hostile file, with the single column "path".
inline void addHostileFileRows(const QString &folder, const char *suffix = ".txt")
{
    for (const auto &[name, path] : makeHostileFiles(folder, suffix))
        QTest::newRow(name) << path;
}

} // namespace vexlo::test
