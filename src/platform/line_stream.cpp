#include "platform/line_stream.h"

#include <algorithm>

namespace vexlo {

LineStream::LineStream(QStringList redactions) : m_decoder(QStringDecoder::Utf8)
{
    for (const QString &text : redactions) {
        if (!text.isEmpty() && !m_redactions.contains(text))
            m_redactions.append(text);
    }
    // Longest first, so a text that contains another is replaced whole.
    std::sort(m_redactions.begin(), m_redactions.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    m_longestSecret = m_redactions.isEmpty() ? 0 : m_redactions.first().size();
}

namespace {
const QString redactedMark = QStringLiteral("<redacted>");
}

qsizetype LineStream::cutOutsideSecrets(qsizetype start, qsizetype end) const
{
    // Moving the cut before one secret can put it inside another.
    for (int round = 0; round < 8; ++round) {
        qsizetype moved = end;
        for (const QString &secret : m_redactions) {
            const qsizetype from = std::max(start, end - secret.size() + 1);
            const qsizetype at = m_pending.indexOf(secret, from);
            if (at < 0 || at >= end || at + secret.size() <= end)
                continue;
            moved = at > start ? at : at + secret.size();
            break;
        }
        if (moved == end)
            break;
        end = moved;
    }
    // Keep a surrogate pair together.
    if (end > start + 1 && end < m_pending.size() && m_pending.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

void LineStream::emitPiece(QString piece, QStringList &out)
{
    if (piece.isEmpty())
        return;
    for (const QString &secret : std::as_const(m_redactions))
        piece.replace(secret, redactedMark);
    // A mark longer than what it replaced can take a piece past the bound.
    while (piece.size() > maxLineLength) {
        qsizetype end = maxLineLength;
        const qsizetype mark = piece.lastIndexOf(u'<', end - 1);
        if (mark > 0 && mark + redactedMark.size() > end
            && QStringView(piece).mid(mark).startsWith(redactedMark))
            end = mark;
        if (piece.at(end - 1).isHighSurrogate())
            --end;
        out.append(piece.left(end));
        piece.remove(0, end);
    }
    if (!piece.isEmpty())
        out.append(std::move(piece));
}

QStringList LineStream::feed(QByteArrayView chunk)
{
    QStringList out;
    if (chunk.isEmpty())
        return out;
    const QString text = m_decoder.decode(chunk);
    if (text.isEmpty())
        return out;

    // The pending rest never holds a line break, so only the new text can.
    const qsizetype oldSize = m_pending.size();
    m_pending.append(text);
    qsizetype lastBreak = m_pending.size() - 1;
    while (lastBreak >= oldSize && !isLineBreak(m_pending.at(lastBreak)))
        --lastBreak;
    if (lastBreak < oldSize)
        lastBreak = -1;

    const auto boundedEnd = [this](qsizetype start) {
        qsizetype end = start + maxLineLength;
        // Keep a surrogate pair together.
        if (m_pending.at(end - 1).isHighSurrogate())
            --end;
        return end;
    };

    qsizetype start = 0;
    while (start <= lastBreak) {
        qsizetype end = lastBreak + 1;
        if (end - start > maxLineLength) {
            // Whole lines where the bound allows, else a piece of a long line.
            qsizetype inside = start + maxLineLength - 1;
            while (inside >= start && !isLineBreak(m_pending.at(inside)))
                --inside;
            // The whole line is here, so no secret is cut in two.
            end = inside >= start ? inside + 1 : cutOutsideSecrets(start, boundedEnd(start));
        }
        emitPiece(m_pending.mid(start, end - start), out);
        start = end;
    }
    // A line still without its end: a cut leaves room for the longest
    // secret behind it, so one that spans the cut is here whole and the cut
    // moves off it.
    while (m_pending.size() - start > maxLineLength + m_longestSecret) {
        const qsizetype end = cutOutsideSecrets(start, boundedEnd(start));
        emitPiece(m_pending.mid(start, end - start), out);
        start = end;
    }
    m_pending.remove(0, start);
    if (m_pending.capacity() > 2 * maxLineLength)
        m_pending.squeeze();
    return out;
}

QStringList LineStream::finish()
{
    QStringList out;
    QString rest = std::move(m_pending);
    m_pending.clear();
    // Bytes of a character left unfinished at the very end are dropped.
    m_sawInvalidText = sawInvalidText();
    m_decoder.resetState();
    emitPiece(std::move(rest), out);
    return out;
}

} // namespace vexlo
