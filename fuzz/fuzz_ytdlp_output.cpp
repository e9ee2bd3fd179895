// Downloader output: line splitting, redaction, progress values and status
// lines.
#include "engine/ytdlp_manager.h"
#include "fuzz_support.h"
#include "platform/line_stream.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    LineStream stream({QStringLiteral("secret")});
    const auto handle = [](const QStringList &pieces) {
        for (const QString &piece : pieces) {
            if (piece.size() > LineStream::maxLineLength)
                __builtin_trap();
            // However the input is cut, the secret never comes through.
            if (piece.contains(QLatin1String("secret")))
                __builtin_trap();
            for (const double value : YtdlpManager::progressValues(piece)) {
                if (!std::isfinite(value))
                    __builtin_trap();
            }
            YtdlpManager::statusMessages(piece);
        }
    };
    fuzz::forEachChunk(data, size, [&](QByteArrayView chunk) { handle(stream.feed(chunk)); });
    handle(stream.finish());
    return 0;
}
