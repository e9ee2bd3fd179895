// The Mach-O and ELF tests of downloaded components.
#include "components/executable_format.h"
#include "fuzz_support.h"

// Runs the Mach-O and ELF checks on the same input for arm64 and x86_64, ignoring their answers,
// so only a crash or sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    const QByteArray bytes = fuzz::bytes(data, size).toByteArray();
    for (const auto architecture : {MediaToolArchitecture::arm64, MediaToolArchitecture::x86_64}) {
        executable_format::isMachOExecutable(bytes, architecture);
        executable_format::isElfExecutable(bytes, architecture);
    }
    return 0;
}
