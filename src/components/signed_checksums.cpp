/*
 * Checks a checksum file against its OpenPGP signature and reads one asset's hash out of it.
 * fingerprint() and verifyDetached() both fetch the librnp table, open a new Ffi and fill it
 * through loadKey(), so no key carries over from one call to the next. checksumFor() looks only at
 * the text and knows nothing of signatures, so the same bytes have to pass verifyDetached() first
 * for the hash to count as signed. It reports failure by throwing, while the other two return an
 * empty string or false.
 */
#include "components/signed_checksums.h"

#include "components/rnp_library.h"
#include "storage/support_failure.h"

#include <QCoreApplication>
#include <QList>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace vexlo::signed_checksums {

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(SignedChecksums)
};
} // namespace

QByteArray ytDlpReleaseKey()
{
    return QByteArrayLiteral(
        "-----BEGIN PGP PUBLIC KEY BLOCK-----\n"
        "\n"
        "mQINBGP78C4BEAD0rF9zjGPAt0thlt5C1ebzccAVX7Nb1v+eqQjk+WEZdTETVCg3\n"
        "WAM5ngArlHdm/fZqzUgO+pAYrB60GKeg7ffUDf+S0XFKEZdeRLYeAaqqKhSibVal\n"
        "DjvOBOztu3W607HLETQAqA7wTPuIt2WqmpL60NIcyr27LxqmgdN3mNvZ2iLO+bP0\n"
        "nKR/C+PgE9H4ytywDa12zMx6PmZCnVOOOu6XZEFmdUxxdQ9fFDqd9LcBKY2LDOcS\n"
        "Yo1saY0YWiZWHtzVoZu1kOzjnS5Fjq/yBHJLImDH7pNxHm7s/PnaurpmQFtDFruk\n"
        "t+2lhDnpKUmGr/I/3IHqH/X+9nPoS4uiqQ5HpblB8BK+4WfpaiEg75LnvuOPfZIP\n"
        "KYyXa/0A7QojMwgOrD88ozT+VCkKkkJ+ijXZ7gHNjmcBaUdKK7fDIEOYI63Lyc6Q\n"
        "WkGQTigFffSUXWHDCO9aXNhP3ejqFWgGMtCUsrbkcJkWuWY7q5ARy/05HbSM3K4D\n"
        "U9eqtnxmiV1WQ8nXuI9JgJQRvh5PTkny5LtxqzcmqvWO9TjHBbrs14BPEO9fcXxK\n"
        "L/CFBbzXDSvvAgArdqqlMoncQ/yicTlfL6qzJ8EKFiqW14QMTdAn6SuuZTodXCTi\n"
        "InwoT7WjjuFPKKdvfH1GP4bnqdzTnzLxCSDIEtfyfPsIX+9GI7Jkk/zZjQARAQAB\n"
        "tDdTaW1vbiBTYXdpY2tpICh5dC1kbHAgc2lnbmluZyBrZXkpIDxjb250YWN0QGdy\n"
        "dWI0ay54eXo+iQJOBBMBCgA4FiEErAy75oSNaoc0ZK9OV89lkztadYEFAmP78C4C\n"
        "GwMFCwkIBwIGFQoJCAsCBBYCAwECHgECF4AACgkQV89lkztadYEVqQ//cW7TxhXg\n"
        "7Xbh2EZQzXml0egn6j8QaV9KzGragMiShrlvTO2zXfLXqyizrFP4AspgjSn/4NrI\n"
        "8mluom+Yi+qr7DXT4BjQqIM9y3AjwZPdywe912Lxcw52NNoPZCm24I9T7ySc8lmR\n"
        "FQvZC0w4H/VTNj/2lgJ1dwMflpwvNRiWa5YzcFGlCUeDIPskLx9++AJE+xwU3LYm\n"
        "jQQsPBqpHHiTBEJzMLl+rfd9Fg4N+QNzpFkTDW3EPerLuvJniSBBwZthqxeAtw4M\n"
        "UiAXh6JvCc2hJkKCoygRfM281MeolvmsGNyQm+axlB0vyldiPP6BnaRgZlx+l6MU\n"
        "cPqgHblb7RW5j9lfr6OYL7SceBIHNv0CFrt1OnkGo/tVMwcs8LH3Ae4a7UJlIceL\n"
        "V54aRxSsZU7w4iX+PB79BWkEsQzwKrUuJVOeL4UDwWajp75OFaUqbS/slDDVXvK5\n"
        "OIeuth3mA/adjdvgjPxhRQjA3l69rRWIJDrqBSHldmRsnX6cvXTDy8wSXZgy51lP\n"
        "m4IVLHnCy9m4SaGGoAsfTZS0cC9FgjUIyTyrq9M67wOMpUxnuB0aRZgJE1DsI23E\n"
        "qdvcSNVlO+39xM/KPWUEh6b83wMn88QeW+DCVGWACQq5N3YdPnAJa50617fGbY6I\n"
        "gXIoRHXkDqe23PZ/jURYCv0sjVtjPoVC+bg=\n"
        "=bJkn\n"
        "-----END PGP PUBLIC KEY BLOCK-----\n");
}

namespace {

// Owns one librnp context for the length of a call. A failed creation leaves the handle null,
// which loadKey() turns into a refusal.
struct Ffi
{
    const RnpLibrary &rnp;
    rnp_ffi_t handle = nullptr;
    explicit Ffi(const RnpLibrary &library)
        : rnp(library)
    {
        if (rnp.ffiCreate(&handle, "GPG", "GPG") != RNP_SUCCESS) {
            handle = nullptr;
            return;
        }
        // librnp reports every refusal on standard error; the caller logs its
        // own line. The ffi takes the descriptor and closes it when destroyed,
        // so each gets one of its own: a shared one would be closed twice, the
        // second time under whatever file has taken its number by then.
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // When librnp refuses the descriptor it is still ours and has to be closed here. If
        // /dev/null cannot be opened, librnp keeps its default log output and the work goes on.
        if (quiet >= 0 && rnp.ffiSetLogFd(handle, quiet) != RNP_SUCCESS)
            ::close(quiet);
    }
    ~Ffi()
    {
        if (handle)
            rnp.ffiDestroy(handle);
    }
    Ffi(const Ffi &) = delete;
    Ffi &operator=(const Ffi &) = delete;
};

// Owns a librnp input over memory that is not copied, so the byte array must stay alive and
// unchanged as long as this object does. Callers test the handle, which stays null when the input
// could not be made.
struct Input
{
    const RnpLibrary &rnp;
    rnp_input_t handle = nullptr;
    Input(const RnpLibrary &library, const QByteArray &bytes)
        : rnp(library)
    {
        // librnp reads the bytes in place; they outlive the input.
        rnp.inputFromMemory(&handle, reinterpret_cast<const uint8_t *>(bytes.constData()),
                              size_t(bytes.size()), false);
    }
    ~Input()
    {
        if (handle)
            rnp.inputDestroy(handle);
    }
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
};

QString reason(const RnpLibrary &rnp, rnp_result_t result)
{
    return QString::fromUtf8(rnp.resultToString(result));
}

// Loads the public key into `ffi`; false with the reason otherwise.
bool loadKey(Ffi &ffi, const QByteArray &publicKey, QString *why)
{
    // The size cap is applied before librnp parses anything, and the null test covers an Ffi whose
    // creation failed.
    if (!ffi.handle || publicKey.isEmpty() || publicKey.size() > maxPublicKeyBytes) {
        if (why)
            *why = QStringLiteral("no usable public key");
        return false;
    }
    Input keys(ffi.rnp, publicKey);
    // A null input never reaches loadKeys(): it becomes an error result, so the test below handles
    // it like a key that did not load.
    const rnp_result_t loaded =
        keys.handle ? ffi.rnp.loadKeys(ffi.handle, "GPG", keys.handle, RNP_LOAD_SAVE_PUBLIC_KEYS)
                    : rnp_result_t(RNP_ERROR_BAD_PARAMETERS);
    size_t count = 0;
    if (loaded != RNP_SUCCESS || ffi.rnp.getPublicKeyCount(ffi.handle, &count) != RNP_SUCCESS
        || count == 0) {
        if (why)
            *why = QStringLiteral("the public key could not be read: ") + reason(ffi.rnp, loaded);
        return false;
    }
    return true;
}

bool isHex(QStringView text)
{
    // An empty text passes, so the length is for the caller to check; checksumFor() has made sure
    // of 64 characters by then.
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
              || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    }
    return true;
}

} // namespace

QString fingerprint(const QByteArray &publicKey)
{
    const RnpLibrary *rnp = RnpLibrary::get();
    if (!rnp)
        return {};
    Ffi ffi(*rnp);
    if (!loadKey(ffi, publicKey, nullptr))
        return {};
    // The context is new and holds just what loadKey() put there, so the first fingerprint listed
    // comes from publicKey and from no other key.
    rnp_identifier_iterator_t iterator = nullptr;
    if (rnp->identifierIteratorCreate(ffi.handle, &iterator, "fingerprint") != RNP_SUCCESS)
        return {};
    QString first;
    const char *identifier = nullptr;
    // The first key listed is the primary key; subkeys follow it.
    if (rnp->identifierIteratorNext(iterator, &identifier) == RNP_SUCCESS && identifier)
        first = QString::fromLatin1(identifier).toUpper();
    // The identifier's memory belongs to the iterator, so it has to be copied into first before
    // this call.
    rnp->identifierIteratorDestroy(iterator);
    return first;
}

bool verifyDetached(const QByteArray &data, const QByteArray &signature,
                    const QByteArray &publicKey, QString *why)
{
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    // Tested before the library is fetched, so an unusable signature does not cost loading it.
    if (signature.isEmpty() || signature.size() > maxSignatureBytes)
        return fail(QStringLiteral("the signature is empty or too large"));
    const RnpLibrary *rnp = RnpLibrary::get();
    if (!rnp)
        return fail(QStringLiteral("the OpenPGP library could not be loaded"));
    Ffi ffi(*rnp);
    // loadKey() has already written its own reason to why; going through fail() would overwrite
    // it.
    if (!loadKey(ffi, publicKey, why))
        return false;
    Input signed_(*rnp, data);
    Input sig(*rnp, signature);
    rnp_op_verify_t op = nullptr;
    if (!signed_.handle || !sig.handle
        || rnp->opVerifyDetachedCreate(&op, ffi.handle, signed_.handle, sig.handle) != RNP_SUCCESS)
        return fail(QStringLiteral("the signature could not be read"));
    // Declared after ffi and both inputs, so it is destroyed before them: the operation still
    // refers to all three. The early returns below rely on it for the cleanup.
    const std::unique_ptr<rnp_op_verify_st, rnp_result_t (*)(rnp_op_verify_t)> guard(
        op, rnp->opVerifyDestroy);
    // Without this flag librnp reports success as soon as one signature is valid; with it, one bad
    // signature among several fails the whole run.
    rnp->opVerifySetFlags(op, RNP_VERIFY_REQUIRE_ALL_SIGS);
    // The result is held back until the signatures have been looked at, since the status of a
    // single one says more precisely what is wrong. The test after the loop catches a failure that
    // no signature's status shows.
    const rnp_result_t executed = rnp->opVerifyExecute(op);
    size_t count = 0;
    // A count of zero must fail by itself: the loop below would not run at all and so would find
    // nothing wrong.
    if (rnp->opVerifyGetSignatureCount(op, &count) != RNP_SUCCESS || count == 0)
        return fail(QStringLiteral("no signature found: ") + reason(*rnp, executed));
    for (size_t i = 0; i < count; ++i) {
        rnp_op_verify_signature_t one = nullptr;
        if (rnp->opVerifyGetSignatureAt(op, i, &one) != RNP_SUCCESS)
            return fail(QStringLiteral("the signature could not be read"));
        const rnp_result_t status = rnp->opVerifySignatureGetStatus(one);
        if (status != RNP_SUCCESS)
            return fail(reason(*rnp, status));
    }
    if (executed != RNP_SUCCESS)
        return fail(reason(*rnp, executed));
    return true;
}

QString checksumFor(const QByteArray &sums, const QString &asset)
{
    // The cap comes before the text is decoded and split, so the work done on an oversized file
    // stays small.
    if (sums.size() > maxChecksumsBytes)
        throw SupportFailure(malformedSentence());
    const QString text = QString::fromUtf8(sums);
    std::optional<QString> found;
    // The lines are views into text, which therefore has to outlive them; only the hash that is
    // returned gets copied.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Without this, a file with CRLF line ends would give names ending in a carriage return,
        // and they would equal no asset.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.size() > maxLineLength)
            throw SupportFailure(malformedSentence());
        // Blank lines, such as the one after the last line end, are passed over. Any other line
        // needs at least 67 characters: 64 of hash, a space, a space or asterisk, and one of name,
        // so the name starts at index 66.
        if (line.trimmed().isEmpty())
            continue;
        // sha256sum writes "<hex>  <name>", or "<hex> *<name>" in binary mode.
        if (line.size() < 67 || !isHex(line.first(64)) || line.at(64) != QLatin1Char(' ')
            || (line.at(65) != QLatin1Char(' ') && line.at(65) != QLatin1Char('*')))
            throw SupportFailure(malformedSentence());
        // The name must match exactly, with its case and any trailing spaces. Of two lines for one
        // asset the first wins, and the loop goes on after a match so that a malformed line
        // further down still refuses the whole file.
        if (line.mid(66) == asset && !found)
            found = line.first(64).toString().toLower();
    }
    if (!found)
        throw SupportFailure(missingSentence());
    return *found;
}

// Thrown by checksumFor() when the file is well formed but has no line for the asset.
QString missingSentence()
{
    return Texts::tr("The download component's release carries no signed checksum for this "
                          "computer, so it was not installed. Please try again later. [Checksums missing]");
}

QString badSignatureSentence()
{
    return Texts::tr("The download component's checksums are not signed by its publisher, so it "
                          "was not installed. Please contact support. [Checksums signature]");
}

// Covers a file that is too large, a line that is too long and a line of the wrong shape alike.
QString malformedSentence()
{
    return Texts::tr("The download component's checksums could not be read, so it was not "
                          "installed. Please contact support. [Checksums format]");
}

QString mismatchSentence()
{
    return Texts::tr("The downloaded component does not match its signed checksum, so it was not "
                          "installed. Please contact support. [Checksums mismatch]");
}

} // namespace vexlo::signed_checksums
