#include "engine/batch_output.h"

#include "platform/line_stream.h"

#include <QRandomGenerator>

namespace vexlo {

namespace {

// yt-dlp writes its markers to this file: our end of its standard output,
// opened again, so they arrive in order with its other lines.
const QString markerFile = QStringLiteral("/dev/stdout");
const QLatin1String errorPrefix("ERROR: ");

} // namespace

BatchOutput::BatchOutput(QStringList links, Handlers handlers, QString word)
    : m_links(std::move(links)), m_handlers(std::move(handlers)),
      m_beginMarker(word + QStringLiteral(" begin ")), m_endMarker(word + QStringLiteral(" end "))
{
}

QString BatchOutput::randomWord()
{
    QString word = QStringLiteral("vexlo-");
    for (int i = 0; i < 4; ++i)
        word += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    return word;
}

QStringList BatchOutput::markerArguments() const
{
    // --print would make yt-dlp quiet (and only simulate on old versions);
    // --print-to-file leaves its other output as it is.
    return {QStringLiteral("--print-to-file"), QStringLiteral("before_dl:") + m_beginMarker
                + QStringLiteral("%(original_url)s"),
            markerFile,
            QStringLiteral("--print-to-file"), QStringLiteral("after_move:") + m_endMarker
                + QStringLiteral("%(filepath)s"),
            markerFile};
}

void BatchOutput::start()
{
    if (m_current < 0)
        moveTo(0);
}

void BatchOutput::feed(const QString &piece)
{
    start();
    LineStream::forEachLine(piece, [this](QStringView line) { handleLine(line.toString()); });
}

void BatchOutput::handleLine(const QString &line)
{
    // Only a whole line in the exact form asked for is a marker.
    if (line.startsWith(m_beginMarker)) {
        beginItemOf(line.mid(m_beginMarker.size()));
        return;
    }
    if (line.startsWith(m_endMarker)) {
        if (current() >= 0)
            endCurrent(false, line.mid(m_endMarker.size()));
        return;
    }
    if (current() < 0)
        return;
    if (m_handlers.line)
        m_handlers.line(m_current, line);
    if (line.startsWith(errorPrefix))
        endCurrent(true, QString());
}

void BatchOutput::beginItemOf(const QString &link)
{
    if (current() < 0)
        return;
    // The first marker of the item yt-dlp works on; a later one of the same
    // link is the next item only when that one is queued next with it.
    if (!m_currentBegun && m_links.at(m_current) == link) {
        m_currentBegun = true;
        return;
    }
    // Items yt-dlp went past without a marker (already in the archive, say)
    // end here as done; an unknown link is the current item under another
    // name (a redirect, a playlist's entry).
    for (int item = m_current + 1; item < m_links.size(); ++item) {
        if (m_links.at(item) == link) {
            while (m_current < item)
                endCurrent(false, QString());
            m_currentBegun = true;
            return;
        }
    }
    m_currentBegun = true;
}

void BatchOutput::endCurrent(bool failed, const QString &file)
{
    const int item = m_current;
    if (m_handlers.ended)
        m_handlers.ended(item, failed, file);
    moveTo(item + 1);
}

void BatchOutput::moveTo(int item)
{
    m_current = item;
    m_currentBegun = false;
    if (item < m_links.size() && m_handlers.started)
        m_handlers.started(item);
}

void BatchOutput::finishAll()
{
    start();
    while (current() >= 0)
        endCurrent(false, QString());
}

} // namespace vexlo
