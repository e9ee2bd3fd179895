#pragma once

#include "cutter/media_info.h"

#include <QString>
#include <QStringList>

namespace vexlo {

// Which of the cutter's output formats ("mp4", "mp3", "m4a", "mov") can take
// a file's streams as they are: the cut copies them, it never re-encodes.
namespace cut_containers {

// The formats, in the window's order, that hold every stream of `info`.
// A file whose streams could not be read gets all of them.
QStringList formatsHolding(const MediaInfo &info);

// Why `format` cannot hold the streams, naming the formats that can; empty
// when it can.
QString whyNot(const QString &format, const MediaInfo &info);

} // namespace cut_containers
} // namespace vexlo
