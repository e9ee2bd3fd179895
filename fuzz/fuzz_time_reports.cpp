// ffmpeg's "time=" reports and the clock texts the user types.
#include "cutter/clock_time.h"
#include "fuzz_support.h"

#include <QStringList>

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    if (!std::isfinite(timeToSeconds(text)))
        __builtin_trap();
    for (const QString &line : text.split(QLatin1Char('\r'))) {
        if (const auto seconds = reportedTime(line); seconds && !std::isfinite(*seconds))
            __builtin_trap();
    }
    if (size >= sizeof(double)) {
        double seconds = 0;
        std::memcpy(&seconds, data, sizeof seconds);
        const QString shown = formatTime(seconds);
        // Whole seconds in range read back as themselves.
        if (std::isfinite(seconds) && seconds >= 0 && seconds < 1e12
            && timeToSeconds(shown) != std::floor(seconds))
            __builtin_trap();
    }
    return 0;
}
