/*
 * Keeps the tail of a growing text and its length in grapheme clusters without recounting the
 * whole on each append. append() adds the change in count around the seam, then cuts clusters off
 * the front once the total passes the limit; the readers rely on that running total under the same
 * mutex. The grapheme helpers pass only the stretches around non-ASCII characters and carriage
 * returns to Qt's boundary finder, which keeps plain output cheap.
 */
#include "storage/process_output_collector.h"

#include "storage/debug_logger.h"

#include <QTextBoundaryFinder>

namespace vexlo {

namespace graphemes {

namespace {
bool isPlainAscii(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == u'\r')
            return false;
    }
    return true;
}
} // namespace

// Two ASCII characters other than a carriage return always have a cluster
// boundary between them, so only the stretches around other characters need
// the boundary finder. The end of the stretch that starts at `i`:
qsizetype stretchEnd(QStringView text, qsizetype i)
{
    const auto plain = [](QChar c) { return c.unicode() < 0x80 && c.unicode() != u'\r'; };
    qsizetype j = i + 1;
    // A stretch ends between two plain characters. For "ab", "e", U+0301, "c" the stretches are
    // "a", "b" and the last three units, which hold two clusters.
    while (j < text.size() && !(plain(text[j - 1]) && plain(text[j])))
        ++j;
    return j;
}

int count(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // ASCII without carriage returns has one cluster per code unit.
    if (isPlainAscii(text))
        return int(text.size());
    int clusters = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype j = stretchEnd(text, i);
        if (j - i == 1) {
            ++clusters;
        } else {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data() + i, int(j - i));
            // The end of the stretch counts as a boundary too, so each step that succeeds closes
            // one cluster.
            while (finder.toNextBoundary() != -1)
                ++clusters;
        }
        i = j;
    }
    return clusters;
}

qsizetype offsetAfter(QStringView text, int clusters)
{
    if (clusters <= 0)
        return 0;
    int seen = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype j = stretchEnd(text, i);
        if (j - i == 1) {
            if (++seen == clusters)
                return j;
        } else {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data() + i, int(j - i));
            qsizetype position = 0;
            while ((position = finder.toNextBoundary()) != -1) {
                if (++seen == clusters)
                    return i + position;
            }
        }
        i = j;
    }
    return text.size();
}

} // namespace graphemes

ProcessOutputCollector::ProcessOutputCollector(QString category, int maxCharacters,
                                               bool copiesToLog)
    : category(std::move(category)), maxCharacters(maxCharacters), copiesToLog(copiesToLog)
{
}

void ProcessOutputCollector::append(const QString &text)
{
    if (text.isEmpty())
        return;
    {
        QMutexLocker lock(&m_lock);
        // Clusters can join across the seam (a combining mark, CR LF, emoji
        // sequences), so count the new text together with a little context.
        const qsizetype contextLength = qMin<qsizetype>(m_output.size(), 32);
        const QString seam = m_output.right(contextLength);
        const int before = graphemes::count(seam);
        m_output += text;
        // This view starts at the same unit as the seam, so the difference is what the new text
        // added. With "a\r" kept and "\n" arriving, both counts are 2 and the total stays.
        const int after = graphemes::count(QStringView(m_output).right(contextLength + text.size()));
        m_characters += after - before;
        if (m_characters > maxCharacters) {
            const int excess = m_characters - maxCharacters;
            const qsizetype cut = graphemes::offsetAfter(m_output, excess);
            m_output.remove(0, cut);
            m_characters = maxCharacters;
            // Removing text keeps the allocation, so one huge chunk would hold its memory; the
            // factor and the 1024 spare units avoid reallocating on every append.
            if (m_output.capacity() > 4 * (m_output.size() + 1024))
                m_output.squeeze();
        }
    }
    if (!copiesToLog)
        return;
    // Runs after the mutex is released, so readers don't wait while the chunk is trimmed and
    // queued.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        DebugLogger::shared().log(trimmed, category);
}

QString ProcessOutputCollector::output() const
{
    QMutexLocker lock(&m_lock);
    return m_output;
}

QString ProcessOutputCollector::lastCharacters(int count) const
{
    QMutexLocker lock(&m_lock);
    if (count >= m_characters)
        return m_output;
    if (count <= 0)
        return {};
    // With 10 characters kept and a count of 3, the first 7 are skipped.
    const qsizetype cut = graphemes::offsetAfter(m_output, m_characters - count);
    return m_output.mid(cut);
}

int ProcessOutputCollector::characterCount() const
{
    QMutexLocker lock(&m_lock);
    return m_characters;
}

} // namespace vexlo
