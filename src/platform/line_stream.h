#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace vexlo {

// One pipe of a child's output, turned into whole lines. Bytes are decoded
// with a decoder that keeps its state between chunks, so a character split
// between two reads survives, and text is handed on only up to the last line
// break, so a line split between two reads is seen once, whole. A line that
// never ends is handed on in pieces of at most maxLineLength, which keeps
// memory bounded. Each of `redactions` (non-empty texts) is replaced by
// "<redacted>" in everything handed on, also where a long line is cut (the
// cut never falls inside one), and no piece grows past maxLineLength by it.
class LineStream
{
public:
    explicit LineStream(QStringList redactions = {});

    // The pieces of whole lines that this chunk completes, in order.
    QStringList feed(QByteArrayView chunk);
    // What is left at the end of the stream, as a last piece (or nothing).
    QStringList finish();
    // Bytes that were no UTF-8 have reached the stream (and were replaced).
    bool sawInvalidText() const { return m_sawInvalidText || m_decoder.hasError(); }

    static constexpr qsizetype maxLineLength = 64 * 1024;

    static bool isLineBreak(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
    }

    // Calls `visit` with each non-empty line of `text`, without its break.
    template<typename Visit>
    static void forEachLine(QStringView text, Visit &&visit)
    {
        qsizetype start = 0;
        const qsizetype size = text.size();
        for (qsizetype i = 0; i <= size; ++i) {
            if (i == size || isLineBreak(text[i])) {
                if (i > start)
                    visit(text.mid(start, i - start));
                start = i + 1;
            }
        }
    }

    // `text` without the non-empty lines (each with its break) for which
    // `take(line)`, given the line without its break, answers true.
    template<typename Take>
    static QString withoutLines(QStringView text, Take &&take)
    {
        QString kept;
        kept.reserve(text.size());
        qsizetype start = 0;
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const bool lineEnd = isLineBreak(text[i]);
            if (!lineEnd && i + 1 < size)
                continue;
            const QStringView line = text.mid(start, (lineEnd ? i : i + 1) - start);
            if (line.isEmpty() || !take(line))
                kept += text.mid(start, i + 1 - start);
            start = i + 1;
        }
        return kept;
    }

private:
    void emitPiece(QString piece, QStringList &out);
    // `end`, or the nearest place before (else after) it that cuts no
    // secret in m_pending in two.
    qsizetype cutOutsideSecrets(qsizetype start, qsizetype end) const;

    QStringList m_redactions;
    qsizetype m_longestSecret = 0;
    QStringDecoder m_decoder;
    QString m_pending;
    bool m_sawInvalidText = false;
};

} // namespace vexlo
