#pragma once

#include <QString>

namespace vexlo {

// file_writer and QSettings write a file whole as "<file>.XXXXXX" beside it
// and rename that over the file. A writer killed before the rename leaves its copy
// behind for good, as large as the file. Removes those copies of `filePath`
// that nobody has written to for a minute; a live write takes milliseconds,
// so another instance's write in progress is left alone.
void removeSaveFileLeftovers(const QString &filePath);

} // namespace vexlo
