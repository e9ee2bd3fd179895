#pragma once

#include <QString>
#include <QStringList>

namespace vexlo::incoming_links {

// Links that reach the application from outside its text fields: the
// command line, a second launch, a "vexlo:" link from the browser, a drop,
// the clipboard. Only http and https links with a host are taken; the text
// stays as given (trimmed), so the bulk intake compares it the way it
// compares a pasted line.

// Longer links are refused: no real media page needs one, and it would
// only flood the window.
constexpr qsizetype maximumLinkLength = 8192;

struct Checked
{
    QString link;    // the link to use; empty when refused
    QString refusal; // why it was refused; empty when taken
};

// One argument or line, with or without the "vexlo:" prefix.
Checked check(const QString &text);

// The first acceptable link among the first lines of `text`, or empty.
// Reads at most `scanLimit` characters, so megabytes cost nothing.
QString firstLink(const QString &text, qsizetype scanLimit = 64 * 1024);

// `text` made safe for one log line: control characters replaced, at most
// 120 characters.
QString shown(const QString &text);

// The line written for a refused link.
QString refusalLine(const QString &text, const QString &refusal);

} // namespace vexlo::incoming_links
