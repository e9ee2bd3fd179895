#pragma once

#include <QString>

namespace vexlo {

// QSaveFile writes a file whole as "<file>.XXXXXX" beside it and renames that
// over the file on commit. A writer killed before the rename leaves its copy
// behind for good, as large as the file. Removes those copies of `filePath`
// that nobody has written to for a minute; a live write takes milliseconds,
// so another instance's write in progress is left alone.
void removeSaveFileLeftovers(const QString &filePath);

} // namespace vexlo
