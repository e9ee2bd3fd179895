#include "history/history_search.h"

#include <QRegularExpression>
#include <QStringList>

namespace vexlo::history_search {

namespace {

// What the index keeps as part of a word (letters, digits, marks, symbols
// such as emoji); a word of nothing else would match no row.
bool hasWordCharacter(const QString &word)
{
    for (const char32_t c : word.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Symbol_Other:
        case QChar::Other_PrivateUse:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

QString matchText(const QString &typed)
{
    QStringList phrases;
    const QStringList words = typed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (QString word : words) {
        if (!hasWordCharacter(word))
            continue;
        // A quote inside a phrase is written twice; the star asks for a prefix.
        word.replace(u'"', QStringLiteral("\"\""));
        phrases << u'"' + word + QStringLiteral("\"*");
    }
    return phrases.join(u' ');
}

} // namespace vexlo::history_search
