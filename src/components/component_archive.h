#pragma once

#include <QByteArray>
#include <QString>

// Reading one program out of a downloaded zip. Blocks; run on a worker thread.
namespace vexlo::component_archive {

// The bytes of the regular file `member` at the top of the zip `archive`.
// Nothing is written to disk, so member names such as "../x" or "/x" can
// place nothing anywhere. A member larger than `maxBytes`, declared or while
// it is read, is refused. Throws Error (cannotDecodeContentData for a zip
// that cannot be read or lacks the member, dataLengthExceedsMaximum for one
// that is too large).
QByteArray extractMember(const QByteArray &archive, const QString &member, qint64 maxBytes);

} // namespace vexlo::component_archive
