#pragma once

#include <QByteArray>
#include <QString>

// yt-dlp publishes with every release a SHA2-256SUMS file ("<hex>  <name>"
// lines) and its detached OpenPGP signature SHA2-256SUMS.sig, made with its
// release key. The installer takes yt-dlp only when its hash is the signed
// line for its asset. Verified with librnp, a library: no outside program
// (gpg) is ever run.
namespace vexlo::signed_checksums {

inline constexpr char checksumsAssetName[] = "SHA2-256SUMS";
inline constexpr char signatureAssetName[] = "SHA2-256SUMS.sig";

// The real files hold a few dozen lines of about 90 characters and a
// signature of about 600 bytes; anything far beyond is refused.
inline constexpr qint64 maxChecksumsBytes = 64 * 1024;
inline constexpr qsizetype maxLineLength = 512;
inline constexpr qint64 maxSignatureBytes = 16 * 1024;
inline constexpr qint64 maxPublicKeyBytes = 256 * 1024;

// yt-dlp's release key (its repository's public.key), RSA 4096 with the
// fingerprint AC0C BBE6 848D 6A87 3464 AF4E 57CF 6593 3B5A 7581.
QByteArray ytDlpReleaseKey();

// The primary key's fingerprint in upper-case hexadecimal, or empty when
// `publicKey` holds no readable OpenPGP public key.
QString fingerprint(const QByteArray &publicKey);

// True when `signature` is a detached OpenPGP signature of `data` by
// `publicKey` (armored or binary) and every signature in it verifies. `why`
// receives librnp's reason otherwise. Blocking work: call it off the main
// thread.
bool verifyDetached(const QByteArray &data, const QByteArray &signature,
                    const QByteArray &publicKey, QString *why = nullptr);

// The lower-case hexadecimal SHA-256 that the sums file gives for `asset`.
// Throws a SupportFailure for a file beyond the caps, a line that is not
// "<64 hex>  <name>", or no line for `asset`.
QString checksumFor(const QByteArray &sums, const QString &asset);

// The user's sentences with their support codes.
QString missingSentence();
QString badSignatureSentence();
QString malformedSentence();
QString mismatchSentence();

} // namespace vexlo::signed_checksums
