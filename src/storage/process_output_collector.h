#pragma once

#include <QMutex>
#include <QString>

namespace vexlo {

// The newest part of one child's output, bounded in characters as a user sees
// them (grapheme clusters), and (unless told otherwise) a copy of every chunk
// in the debug log.
// Safe to use from several threads.
class ProcessOutputCollector
{
public:
    // `copiesToLog` false: a second view of output that another collector
    // already copies to the debug log.
    ProcessOutputCollector(QString category, int maxCharacters, bool copiesToLog = true);

    void append(const QString &text);

    // Everything kept.
    QString output() const;
    // The last `count` characters of what is kept (all of it when shorter).
    QString lastCharacters(int count) const;
    // Number of characters kept.
    int characterCount() const;

    const QString category;
    const int maxCharacters;
    const bool copiesToLog;

private:
    mutable QMutex m_lock;
    QString m_output;
    int m_characters = 0;
};

// Grapheme helpers shared with tests.
namespace graphemes {
int count(QStringView text);
// UTF-16 offset after skipping `clusters` grapheme clusters from the start.
qsizetype offsetAfter(QStringView text, int clusters);
} // namespace graphemes

} // namespace vexlo
