#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QString>

#include <optional>

// File work of the installer. Each call blocks; the installer runs the ones
// that touch a whole component on a worker thread.
namespace vexlo::component_files {

// Writes `bytes` to a fresh, exclusively created "<uuid>.download" file beside
// `destinationPath`, makes it executable and renames it onto the destination
// in one step. A reader of the destination sees the whole old file or the
// whole new one. The temporary file never outlives the call. Throws Error.
void installDownloadedData(const QByteArray &bytes, const QString &destinationPath);

// Puts a symbolic link to `target` at the destination in one step (made under
// a fresh ".download" name, then renamed). Throws Error.
void installLink(const QString &target, const QString &destinationPath);
// The first regular, executable file `name` in the folders of `searchPath`
// (a PATH value); a dangling link or a folder of that name is passed over.
std::optional<QString> findSystemProgram(const QString &name, const QString &searchPath);
bool isSymbolicLink(const QString &path);

// Puts a second name for the file at `source` at `destination` in one step
// (a hard link made under a fresh ".download" name, then renamed; a copy
// where the file system has no hard links). Throws Error.
void installSameFile(const QString &source, const QString &destination);

// Owner read, write and execute; group and others read and execute. Throws.
void setExecutablePermissions(const QString &path);
// Drops the download quarantine mark where the system has one.
void removeQuarantine(const QString &path);

// "<size>-<seconds>" of the file as it is now, or nothing.
std::optional<QString> componentFingerprint(const QString &path);

// The first `count` bytes of a file; nothing when it cannot be read.
std::optional<QByteArray> readHead(const QString &path, qsizetype count);

QString sha256Hex(const QByteArray &bytes);

// The first line that is not empty once trimmed.
std::optional<QString> firstNonEmptyLine(const QString &text);

// The storage error for an errno value met while writing or reading.
Error writeError(int errnoValue);
Error readError(int errnoValue);

} // namespace vexlo::component_files
