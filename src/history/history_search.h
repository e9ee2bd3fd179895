#pragma once

#include <QString>

namespace vexlo::history_search {

// The full-text query for what the user typed: each word found as the start
// of a word in the title, uploader or link, all words together. Nothing the
// user types is read as query syntax: every word is one quoted phrase.
// Empty when the text holds no word to look for.
QString matchText(const QString &typed);

} // namespace vexlo::history_search
