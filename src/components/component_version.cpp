/*
 * Compares version texts in two ways: isSame by their normalized spelling, the other comparisons
 * by the numbers that parts extracts. compare does the ordering, and isNewer and isAtLeast turn
 * its missing answer into false.
 */
#include "components/component_version.h"

#include <algorithm>

namespace vexlo::component_version {

QString normalized(const QString &text)
{
    QString version = text.trimmed();
    if (version.startsWith(QLatin1Char('v')))
        version.remove(0, 1);
    return version;
}

// Spelling counts here: "v2.3.0" equals "2.3.0", but "2026.12.9" differs from "2026.12.09", though
// compare gives 0 for that pair.
bool isSame(const QString &left, const QString &right)
{
    return normalized(left) == normalized(right);
}

std::optional<QList<qulonglong>> parts(const QString &text)
{
    const QString version = normalized(text);
    if (version.isEmpty() || version.size() > 64)
        return std::nullopt;
    QList<qulonglong> numbers;
    // Empty pieces are kept by the split, so "2..3", ".2" and "2." are all refused.
    for (const QString &piece : version.split(QLatin1Char('.'))) {
        // Digits only: toULongLong would also take a sign or white space.
        if (piece.isEmpty())
            return std::nullopt;
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        bool ok = false;
        numbers.append(piece.toULongLong(&ok));
        // Digits alone can still exceed 64 bits; such a number is refused, not clamped.
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

std::optional<int> compare(const QString &left, const QString &right)
{
    const auto a = parts(left);
    const auto b = parts(right);
    if (!a || !b)
        return std::nullopt;
    const qsizetype count = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < count; ++i) {
        // With "2026.12.09" against "2026.12.09.232724" the first three parts tie and the left
        // runs out, giving -1. By the same rule "2.3" is older than "2.3.0".
        if (i >= a->size())
            return -1;
        if (i >= b->size())
            return 1;
        if (a->at(i) != b->at(i))
            return a->at(i) < b->at(i) ? -1 : 1;
    }
    return 0;
}

bool isNewer(const QString &left, const QString &right)
{
    const auto order = compare(left, right);
    return order && *order > 0;
}

bool isAtLeast(const QString &version, const QString &minimum)
{
    const auto order = compare(version, minimum);
    return order && *order >= 0;
}

} // namespace vexlo::component_version
