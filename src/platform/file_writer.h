#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QString>

namespace vexlo {

// The one way the application replaces a file of its own (the queue, the
// settings, the journal's companions). Qt's QSaveFile is not used: on Qt
// 6.4 it reports success for a buffered write under 16 KB that failed for
// lack of space, and renames the empty copy over the file.
namespace file_writer {

struct Written
{
    int errnoValue = 0; // 0: the file holds the bytes

    bool ok() const { return errnoValue == 0; }
    // The storage error (640 out of space, 513 no permission, 512 other).
    Error error() const { return Error::storageWrite(errnoValue); }
    // The system's words, for a "could not be saved: " line.
    QString reason() const;
};

// Writes `bytes` to a fresh "<file>.XXXXXX" beside `path`, checks every
// write, the sync and the size on disk, and only then renames it over the
// file. A failure leaves the file as it was and no copy behind. A new file
// gets `mode`; a replaced one keeps its own. Blocking: off the main thread.
Written replace(const QString &path, const QByteArray &bytes, int mode = 0600);

// Writes all of `bytes` at the descriptor's position; 0 or the errno.
int writeAll(int fd, const QByteArray &bytes);

} // namespace file_writer

} // namespace vexlo
