// The release service's answer.
#include "components/github_release.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    try {
        const GitHubRelease release = GitHubRelease::decode(fuzz::bytes(data, size).toByteArray());
        for (const GitHubAsset &asset : release.assets) {
            if (asset.digest)
                sha256DigestHex(*asset.digest);
        }
    } catch (const Error &) {
        // A refused answer is a correct outcome.
    }
    return 0;
}
