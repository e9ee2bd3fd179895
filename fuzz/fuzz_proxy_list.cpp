// The proxy list the user types.
#include "engine/ytdlp_arguments.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    // Bytes that are not valid UTF-8 become replacement characters, so every input yields some
    // text.
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const QStringList proxies = ytdlp_arguments::parseProxyList(text);
    for (const QString &proxy : proxies) {
        if (proxy.trimmed().isEmpty() || proxy != proxy.trimmed())
            __builtin_trap();
    }
    const auto picked = ytdlp_arguments::pickProxy(text);
    // A proxy must be picked exactly when the list has one, and it must come from that list; which
    // one is left open.
    if (picked.has_value() != !proxies.isEmpty() || (picked && !proxies.contains(*picked)))
        __builtin_trap();
    return 0;
}
