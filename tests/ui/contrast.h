#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace vexlo::test {

// WCAG relative luminance and contrast ratio.
inline double relativeLuminance(const QColor &color)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green())
        + 0.0722 * channel(color.blue());
}

inline double wcagContrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextContrast
{
    QColor background;
    QColor ink;          // the text pixel at `percentile` of the text's contrast
    double ratio = 1.0;  // of `ink` against `background`
    int textPixels = 0;
};

// Measures rendered text inside `area` of `image`: the background is the
// area's most common colour, text pixels are those that differ from it, and
// the ink is the text pixel at `percentile` when they are ordered by their
// contrast against the background (0.5: at least half of the text's pixels
// reach the ratio).
inline TextContrast measureText(const QImage &image, const QRect &area, double percentile = 0.5)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    TextContrast result;
    result.background = QColor::fromRgb(common);
    QList<QPair<double, QRgb>> text;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000;
            const double ratio = wcagContrast(QColor::fromRgb(pixel), result.background);
            if (ratio > 1.1)
                text.append({ratio, pixel});
        }
    }
    result.textPixels = int(text.size());
    if (text.isEmpty())
        return result;
    std::sort(text.begin(), text.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    const auto &chosen = text.at(std::min<qsizetype>(text.size() - 1, qsizetype(text.size() * percentile)));
    result.ink = QColor::fromRgb(chosen.second);
    result.ratio = chosen.first;
    return result;
}

} // namespace vexlo::test
