// The member selection of a downloaded runtime zip.
#include "components/component_archive.h"
#include "fuzz_support.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    constexpr qint64 cap = 1 << 20;
    try {
        const QByteArray member = component_archive::extractMember(
            fuzz::bytes(data, size).toByteArray(), QStringLiteral("deno"), cap);
        if (member.size() > cap)
            __builtin_trap();
    } catch (const Error &) {
        // A refused archive is a correct outcome.
    }
    return 0;
}
