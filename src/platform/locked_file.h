#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vexlo {

// A fresh owner-only file that a running piece of work holds locked, so
// that a sweep for leftovers (of this or another instance) leaves it alone;
// a killed holder's lock goes with it and the next sweep takes the file.
// Removed when it goes, while still locked, so no sweep sees it unlocked.
class LockedFile
{
public:
    LockedFile() = default;
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;
    LockedFile(LockedFile &&other) noexcept;
    LockedFile &operator=(LockedFile &&other) noexcept;
    ~LockedFile();

    // Makes <folder>/<prefix><uuid><suffix>, opened for writing with
    // `openFlags` added (O_APPEND, say); the folder is made when missing.
    // Without a path when it cannot be made (errnoValue then says why).
    static LockedFile create(const QString &folder, const QString &prefix, const QString &suffix,
                             int openFlags = 0);
    // The same, holding `bytes`; a file cut short (a full disk) is removed.
    static LockedFile withContent(const QByteArray &bytes, const QString &folder,
                                  const QString &prefix, const QString &suffix);

    // Removes the files of `patterns` in `folder` that nobody holds, each
    // after `visit` (given a descriptor open for reading) when set; the
    // number removed. Blocking file work: call it away from the main thread.
    static int sweep(const QString &folder, const QStringList &patterns,
                     const std::function<void(int fd)> &visit = {});

    QString path; // empty: there is no file
    int fd = -1;
    int errnoValue = 0; // why it could not be made, when known
};

} // namespace vexlo
