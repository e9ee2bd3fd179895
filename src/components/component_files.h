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

// Owner read, write and execute; group and others read and execute. Throws.
void setExecutablePermissions(const QString &path);
// Drops the download quarantine mark where the system has one.
void removeQuarantine(const QString &path);

// "<size>-<seconds>" of the file as it is now, or nothing.
std::optional<QString> componentFingerprint(const QString &path);

// The first `count` bytes of a file; nothing when it cannot be read.
std::optional<QByteArray> readHead(const QString &path, qsizetype count);

QString sha256Hex(const QByteArray &bytes);

// Trimmed, with one leading "v" removed.
QString normalizeVersion(const QString &text);
// The first line that is not empty once trimmed.
std::optional<QString> firstNonEmptyLine(const QString &text);

// The storage error for an errno value met while writing or reading.
Error writeError(int errnoValue);
Error readError(int errnoValue);

} // namespace vexlo::component_files
