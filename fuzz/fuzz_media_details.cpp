// yt-dlp's -J answer: whatever it holds, reading it and asking it for sizes
// and heights never crashes, and every size is a real amount.
#include "engine/download_request.h"
#include "engine/media_details.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    const MediaDetailsParse parsed = media_details::parse(fuzz::bytes(data, size).toByteArray());
    const MediaDetails &details = parsed.details;
    for (const QString &format : download_values::formats()) {
        for (const QString &quality : download_values::videoQualities()) {
            const auto estimate =
                media_details::estimatedSize(details, format, quality, QStringLiteral("192k"));
            if (estimate && *estimate < 0)
                __builtin_trap();
            (void)media_details::deliveredHeight(details, quality);
            (void)media_details::offersQuality(details, quality);
        }
    }
    for (const PlaylistEntry &entry : details.entries) {
        if (entry.title.contains(u'\n'))
            __builtin_trap();
    }
    if (details.title.contains(u'\n'))
        __builtin_trap();
    return 0;
}
