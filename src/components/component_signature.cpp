/*
 * Verifies a detached Ed25519 signature with libsodium. Every failure, from a library that cannot
 * start to malformed input, gives the same false as a wrong signature.
 */
#include "components/component_signature.h"

#include <sodium.h>

namespace vexlo::component_signature {

namespace {
bool sodiumReady()
{
    // sodium_init is safe to call from several threads; once is enough.
    static const bool ready = ::sodium_init() >= 0;
    return ready;
}
} // namespace

bool verify(const QByteArray &content, const QByteArray &signatureText,
            const QByteArray &publicKey)
{
    // libsodium takes the key as a bare pointer without a length, so a shorter key would be read
    // past its end.
    if (!sodiumReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(
        signatureText.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The signature's length is likewise unknown to libsodium and must be exact.
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES)
        return false;
    return ::crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
               reinterpret_cast<const unsigned char *>(content.constData()),
               static_cast<unsigned long long>(content.size()),
               reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

} // namespace vexlo::component_signature
