// The signed checksums of yt-dlp's releases and the order of its versions.
#include "components/component_version.h"
#include "components/release_channel.h"
#include "components/signed_checksums.h"
#include "storage/support_failure.h"
#include "support/openpgp_signer.h"
#include "support/test_sandbox.h"

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Table-driven Qt tests check three things: whether a detached signature fits some data and a key,
// which hash a checksum listing gives for an asset, and how two version strings compare. Each slot
// ending in _data fills rows, and Qt Test runs the slot of the same name once per row. The two
// signers are created in initTestCase, which Qt Test calls before the other slots, and the
// signature tests reuse them. The small listing built here serves as the signed data and as the
// lookup input.
const QString hash = QString(64, QLatin1Char('a'));
// The two entries carry different hashes, so a lookup that took the wrong line would return b's
// instead of a's and fail.
const QByteArray sums = (hash + QStringLiteral("  yt-dlp_linux\n")
                         + QString(64, QLatin1Char('b')) + QStringLiteral("  yt-dlp_macos\n"))
                            .toUtf8();

} // namespace

class TestSignedChecksums : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void embeddedKeyIsYtDlps();
    void signatures_data();
    void signatures();
    void checksumLines_data();
    void checksumLines();
    void versionOrder_data();
    void versionOrder();

private:
    // Both pointers stay null until initTestCase has run. They hold two separate keys, so that one
    // can sign what the other must not verify.
    std::unique_ptr<OpenPgpSigner> signer;
    std::unique_ptr<OpenPgpSigner> other;
};

void TestSignedChecksums::initTestCase()
{
    signer = std::make_unique<OpenPgpSigner>();
    other = std::make_unique<OpenPgpSigner>(QStringLiteral("Someone else"));
}

void TestSignedChecksums::embeddedKeyIsYtDlps()
{
    // Pins the embedded key: swapping it for another one fails here until the expected fingerprint
    // is changed too.
    QCOMPARE(signed_checksums::fingerprint(signed_checksums::ytDlpReleaseKey()),
             QStringLiteral("AC0CBBE6848D6A873464AF4E57CF65933B5A7581"));
    // The same function must agree with the signer on a freshly made key, so a fixed return value
    // could not pass.
    QCOMPARE(signed_checksums::fingerprint(signer->publicKey()), signer->fingerprint());
    // Input that is no key gives an empty string, not an exception.
    QVERIFY(signed_checksums::fingerprint("not a key").isEmpty());
}

void TestSignedChecksums::signatures_data()
{
    // The form names the one change that signatures() makes to a valid pair. "good" matches no
    // branch there, and so would a misspelled form, which would then test the unchanged pair.
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good") << "good" << true;
    QTest::newRow("signature of other data") << "other data" << false;
    QTest::newRow("another key's signature") << "other key" << false;
    QTest::newRow("checked against the real key") << "real key" << false;
    QTest::newRow("no signature") << "empty" << false;
    QTest::newRow("garbage") << "garbage" << false;
    QTest::newRow("a flipped byte") << "flipped" << false;
    // The good signature stays intact at the front and maxSignatureBytes zero bytes follow it, so
    // the total is over the limit by the signature's own length.
    QTest::newRow("signature far too large") << "huge" << false;
    QTest::newRow("no key") << "no key" << false;
}

void TestSignedChecksums::signatures()
{
    QFETCH(QString, form);
    QFETCH(bool, valid);
    // Each row starts from a signature and key that belong together, so a refusal can only come
    // from the single change made below.
    QByteArray signature = signer->sign(sums);
    QByteArray key = signer->publicKey();
    if (form == "other data")
        signature = signer->sign(sums + "x");
    else if (form == "other key")
        signature = other->sign(sums);
    else if (form == "real key")
        key = signed_checksums::ytDlpReleaseKey();
    else if (form == "empty")
        signature.clear();
    else if (form == "garbage")
        signature = QByteArray(300, 'x');
    else if (form == "flipped")
        signature[signature.size() - 5] = char(signature.at(signature.size() - 5) ^ 0x40);
    else if (form == "huge")
        signature = signature + QByteArray(signed_checksums::maxSignatureBytes, '\0');
    else if (form == "no key")
        key.clear();
    QString why;
    QCOMPARE(signed_checksums::verifyDetached(sums, signature, key, &why), valid);
    // A reason must be given exactly when verification fails, so a silent refusal fails the test
    // as well.
    QCOMPARE(why.isEmpty(), valid);
}

void TestSignedChecksums::checksumLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("expected"); // empty: refused
    QTest::addColumn<QString>("code");
    QTest::newRow("the asset's line") << sums << "yt-dlp_linux" << hash << "";
    // The 64 capital A's must come back as lower-case a's, with the asterisk and the carriage
    // return kept out of the name.
    QTest::newRow("upper case, binary mode, CRLF")
        << (hash.toUpper() + " *yt-dlp_linux\r\n").toUtf8() << "yt-dlp_linux" << hash << "";
    QTest::newRow("no line for the asset") << sums << "yt-dlp_linux_aarch64" << ""
                                           << "[Checksums missing]";
    // The whole name has to match: yt-dlp_linux.zip begins with the asset's name but is another
    // file.
    QTest::newRow("name is only a prefix") << (hash + "  yt-dlp_linux.zip\n").toUtf8()
                                           << "yt-dlp_linux" << "" << "[Checksums missing]";
    QTest::newRow("empty file") << QByteArray() << "yt-dlp_linux" << "" << "[Checksums missing]";
    QTest::newRow("short hash") << QByteArray("abcd  yt-dlp_linux\n") << "yt-dlp_linux" << ""
                                << "[Checksums format]";
    // The length of 64 is right here, so only the check of the characters can refuse it.
    QTest::newRow("not hexadecimal") << (QString(64, 'z') + "  yt-dlp_linux\n").toUtf8()
                                     << "yt-dlp_linux" << "" << "[Checksums format]";
    // The line has 666 characters and does not name the asset, yet the expected code is the format
    // one: the long line itself is refused, not reported as a missing entry.
    QTest::newRow("a very long line") << (hash + "  " + QString(600, 'n') + "\n").toUtf8()
                                      << "yt-dlp_linux" << "" << "[Checksums format]";
    // The asset's valid line comes first, so only the size can cause the refusal. Each added line
    // has 72 bytes, and the loop stops at the first size above the cap.
    QByteArray large = sums;
    while (large.size() <= signed_checksums::maxChecksumsBytes)
        large += (hash + "  other\n").toUtf8();
    QTest::newRow("beyond the size cap") << large << "yt-dlp_linux" << "" << "[Checksums format]";
}

void TestSignedChecksums::checksumLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, asset);
    QFETCH(QString, expected);
    QFETCH(QString, code);
    try {
        const QString found = signed_checksums::checksumFor(file, asset);
        QCOMPARE(found, expected);
    } catch (const SupportFailure &failure) {
        // A throw is right only in rows that expect no hash; in the others the failure's own
        // message is shown.
        QVERIFY2(expected.isEmpty(), qPrintable(failure.message()));
        QVERIFY2(failure.message().endsWith(code), qPrintable(failure.message()));
    }
}

void TestSignedChecksums::versionOrder_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order"); // 2: not comparable
    QTest::newRow("nightly after its day's stable") << "2026.12.09.232724" << "2026.12.09" << 1;
    QTest::newRow("stable before that nightly") << "2026.12.09" << "2026.12.09.232724" << -1;
    // The day decides before the extra fourth part is looked at: 10 is more than 9.
    QTest::newRow("later day") << "2026.12.10" << "2026.12.09.232724" << 1;
    // As text, "10" would sort before "9"; as numbers, 10 is the later month.
    QTest::newRow("numbers, not text") << "2026.10.2" << "2026.9.30" << 1;
    QTest::newRow("equal, one with a v") << "v2026.10.26" << "2026.10.26" << 0;
    QTest::newRow("not a version") << "latest" << "2026.10.26" << 2;
    QTest::newRow("empty part") << "2026..1" << "2026.1" << 2;
    // Common integer parsers accept a leading plus, so this row keeps the parts to digits alone.
    QTest::newRow("signed part") << "2026.+1" << "2026.1" << 2;
}

void TestSignedChecksums::versionOrder()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);
    const auto compared = component_version::compare(left, right);
    // 2 lies outside the results -1, 0 and 1. Versions that cannot be compared must not count as
    // newer either.
    if (order == 2) {
        QVERIFY(!compared);
        QVERIFY(!component_version::isNewer(left, right));
        return;
    }
    QVERIFY(compared);
    QCOMPARE(*compared, order);
    // Newer is strict: the equal pair with order 0 must give false.
    QCOMPARE(component_version::isNewer(left, right), order > 0);
}

VEXLO_TEST_MAIN(TestSignedChecksums)
#include "tst_signed_checksums.moc"
