// The stored bulk queue: whatever decodes must encode and decode again to the
// same entries.
#include "bulk/bulk_download_item.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    const bulk_queue_codec::Decoded decoded =
        bulk_queue_codec::decode(fuzz::bytes(data, size).toByteArray());
    if (!decoded.error.isEmpty())
        return 0;
    const bulk_queue_codec::Encoded encoded = bulk_queue_codec::encode(decoded.items);
    if (!encoded.error.isEmpty())
        return 0;
    const bulk_queue_codec::Decoded again = bulk_queue_codec::decode(encoded.data);
    if (!again.error.isEmpty() || again.items != decoded.items)
        __builtin_trap();
    return 0;
}
