// yt-dlp's SHA2-256SUMS and its detached signature, as a release serves them.
// Input: a flags byte (bit 0: check against yt-dlp's release key instead of
// the key below), the signature's length in two bytes (big-endian), the
// signature, then the sums file. The seeds are the sums below signed by the
// key below with gpg, as a binary and an armored signature.
#include "components/signed_checksums.h"
#include "fuzz_support.h"
#include "storage/support_failure.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const QByteArray fuzzKey = QByteArrayLiteral(
    "-----BEGIN PGP PUBLIC KEY BLOCK-----\n"
    "\n"
    "mDMEazk8vRYJKwYBBAHaRw8BAQdAtnK0SK/6MkFqamS9ia9ZgQY4J+SR4PJVzRuO\n"
    "+JVz9Gi0DlZleGxvIGZ1enoga2V5iJAEExYIADgWIQR5y8qttsNYXl4cGF1H4SOO\n"
    "RJ+jnQUCazk8vQIbAwULCQgHAgYVCgkICwIEFgIDAQIeAQIXgAAKCRBH4SOORJ+j\n"
    "nX1vAP9MUlwjPlhwDJZDDRkOZH6jO7bqsPJosoFizXlWB/6GjgEA//vN+eVU/IO0\n"
    "X0msSBT2THFHzDMqgQU63LypYyf+wAw=\n"
    "=OgNf\n"
    "-----END PGP PUBLIC KEY BLOCK-----\n");

// The only data the key above ever signed.
const QByteArray signedSums = QByteArrayLiteral(
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa  yt-dlp\n"
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb  yt-dlp_linux\n"
    "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC *yt-dlp_macos\n");

bool isLowerHex(const QString &text)
{
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return text.size() == 64;
}

} // namespace

// librnp, as Debian builds it, writes a few lines to standard error for
// every signature it refuses, whatever its log descriptor, and no call turns
// that off; writing them costs more than the check. libFuzzer's own option
// closes standard error for the target and keeps its reports and the
// sanitizers' on a copy, so it is on unless asked otherwise.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-close_fd_mask=", 15) == 0)
            return 0;
    }
    static std::vector<char *> arguments(*argv, *argv + *argc);
    static std::string closeStandardError = "-close_fd_mask=2";
    arguments.insert(arguments.begin() + 1, closeStandardError.data());
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    if (size < 3)
        return 0;
    const bool releaseKey = data[0] & 1;
    const size_t signatureLength = std::min(size - 3, (size_t(data[1]) << 8) | data[2]);
    const QByteArray signature = fuzz::bytes(data + 3, signatureLength).toByteArray();
    const QByteArray sums = fuzz::bytes(data + 3 + signatureLength, size - 3 - signatureLength).toByteArray();

    for (const QString &asset : {QStringLiteral("yt-dlp"), QStringLiteral("yt-dlp_linux")}) {
        try {
            if (!isLowerHex(signed_checksums::checksumFor(sums, asset)))
                __builtin_trap();
        } catch (const SupportFailure &) {
            // A refused file is a correct outcome.
        }
    }
    QString why;
    const bool verified = signed_checksums::verifyDetached(
        sums, signature, releaseKey ? signed_checksums::ytDlpReleaseKey() : fuzzKey, &why);
    // No input can carry a signature that neither key made.
    if (verified && (releaseKey || sums != signedSums))
        __builtin_trap();
    if (!verified && why.isEmpty())
        __builtin_trap();
    return 0;
}
