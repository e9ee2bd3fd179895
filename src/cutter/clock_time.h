#pragma once

#include <QString>

namespace vexlo {

// Whole seconds as "HH:MM:SS" (hours grow past two digits); fractions are
// dropped toward zero.
QString formatTime(double seconds);

// "HH:MM:SS" to seconds. Each part is a decimal number ("05.12" is 5.12) and
// minutes and seconds are not range-checked; any other shape gives 0.
double timeToSeconds(const QString &text);

} // namespace vexlo
