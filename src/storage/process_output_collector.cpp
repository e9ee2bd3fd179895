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

int count(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // ASCII without carriage returns has one cluster per code unit.
    if (isPlainAscii(text))
        return int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    int clusters = 0;
    while (finder.toNextBoundary() != -1)
        ++clusters;
    return clusters;
}

qsizetype offsetAfter(QStringView text, int clusters)
{
    if (clusters <= 0)
        return 0;
    // Look at a growing prefix: a boundary is decided by what comes before it,
    // so boundaries inside the prefix are exact except its own end.
    qsizetype window = qMin<qsizetype>(text.size(), qsizetype(clusters) * 2 + 64);
    for (;;) {
        const QStringView part = text.left(window);
        if (isPlainAscii(part) && (window == text.size() || text[window] != u'\r')) {
            if (clusters <= part.size())
                return clusters;
        } else {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part.data(), int(part.size()));
            int seen = 0;
            qsizetype position = 0;
            while (seen < clusters) {
                position = finder.toNextBoundary();
                if (position == -1)
                    break;
                ++seen;
            }
            if (seen == clusters && (position < part.size() || window == text.size()))
                return position;
        }
        if (window == text.size())
            return text.size();
        window = qMin<qsizetype>(text.size(), window * 2);
    }
}

} // namespace graphemes

ProcessOutputCollector::ProcessOutputCollector(QString category, int maxCharacters)
    : category(std::move(category)), maxCharacters(maxCharacters)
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
        const int after = graphemes::count(QStringView(m_output).right(contextLength + text.size()));
        m_characters += after - before;
        if (m_characters > maxCharacters) {
            const int excess = m_characters - maxCharacters;
            const qsizetype cut = graphemes::offsetAfter(m_output, excess);
            m_output.remove(0, cut);
            m_characters = maxCharacters;
            if (m_output.capacity() > 4 * (m_output.size() + 1024))
                m_output.squeeze();
        }
    }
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
    const qsizetype cut = graphemes::offsetAfter(m_output, m_characters - count);
    return m_output.mid(cut);
}

int ProcessOutputCollector::characterCount() const
{
    QMutexLocker lock(&m_lock);
    return m_characters;
}

} // namespace vexlo
