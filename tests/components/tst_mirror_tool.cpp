/*
 * Runs the mirror tool as a separate process and judges it by its exit code, its output and the
 * files it leaves. Each test makes its own folder and a new key with genkey, whose standard output
 * is the public key in base64. That public key then serves to verify the signatures which the tool
 * made with the secret one.
 */
#include "components/component_signature.h"
#include "support/component_hosts.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

using namespace vexlo;
using vexlo::test::readFile;

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run mirror(const QStringList &arguments)
{
    QProcess process;
    process.start(test::ComponentSigner::toolPath(), arguments);
    process.waitForFinished(60000);
    // A crash is reported as -1, so it can never pass for the exit code 0 of a success.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestMirrorTool : public QObject
{
    Q_OBJECT
private slots:
    void keyFileIsOwnerOnly();
    void layoutSignsEveryFile();
    void refusesAKeyOthersCanRead();
};

void TestMirrorTool::keyFileIsOwnerOnly()
{
    const QString folder = test::Sandbox::current().makeFolder("key");
    const QString key = folder + "/secret.key";
    const Run made = mirror({"genkey", "--secret-key", key});
    QCOMPARE(made.exitCode, 0);
    QCOMPARE(QByteArray::fromBase64(made.out.trimmed()).size(), 32);
    // Qt reports the rights of the current user (ReadUser, WriteUser) beside those of the owner,
    // so both pairs are expected. Any group or other right would break the equality.
    QCOMPARE(QFile::permissions(key), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // The secret key appears nowhere but in its file.
    const QByteArray secret = readFile(key).trimmed();
    QVERIFY(!made.out.contains(secret) && !made.err.contains(secret));
    // No second file, such as a temporary copy of the key, may stay behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"secret.key"});

    // A second genkey on the same path must fail and keep the old key; replacing it would orphan
    // signatures already made with it.
    const Run again = mirror({"genkey", "--secret-key", key});
    QVERIFY(again.exitCode != 0);
    QCOMPARE(readFile(key).trimmed(), secret);

    // The public key can be derived again from the secret file, byte for byte as genkey printed
    // it.
    const Run pub = mirror({"public-key", "--secret-key", key});
    QCOMPARE(pub.exitCode, 0);
    QCOMPARE(pub.out, made.out);
}

void TestMirrorTool::layoutSignsEveryFile()
{
    const QString folder = test::Sandbox::current().makeFolder("layout");
    const QString key = folder + "/secret.key";
    const QByteArray publicKey = QByteArray::fromBase64(mirror({"genkey", "--secret-key", key}).out.trimmed());
    const QString host = folder + "/host";
    const Run laid = mirror({"layout", "--secret-key", key, "--output", host, "--os", "linux", "--arch", "arm64",
                             "--yt-dlp", test::ytDlpProgram(), "--ffmpeg", test::systemFfmpeg(),
                             "--ffprobe", test::systemFfprobe()});
    QCOMPARE(laid.exitCode, 0);
    // Both lists run in parallel: files[i] must be a copy of sources[i]. yt-dlp lies at the root,
    // while the other two lie under system and architecture.
    const QStringList files{"yt-dlp", "linux/arm64/ffmpeg", "linux/arm64/ffprobe"};
    const QStringList sources{test::ytDlpProgram(), test::systemFfmpeg(), test::systemFfprobe()};
    for (int i = 0; i < files.size(); ++i) {
        const QByteArray content = readFile(host + "/" + files[i]);
        QCOMPARE(content, readFile(sources[i]));
        QVERIFY(component_signature::verify(content, readFile(host + "/" + files[i] + ".sig"), publicKey));
        // One added byte must spoil the signature; without this, a verify that accepted everything
        // would pass.
        QVERIFY(!component_signature::verify(content + "x", readFile(host + "/" + files[i] + ".sig"), publicKey));
    }
    // The key lies one folder above the output and must not be copied into what a host serves.
    QVERIFY(!QFile::exists(host + "/secret.key"));
}

void TestMirrorTool::refusesAKeyOthersCanRead()
{
    const QString folder = test::Sandbox::current().makeFolder("open-key");
    const QString key = folder + "/secret.key";
    QCOMPARE(mirror({"genkey", "--secret-key", key}).exitCode, 0);
    // The key itself is valid and the owner can still read it. The added read right for others is
    // all that can make sign refuse.
    QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QString file = folder + "/program";
    test::writeExecutable(file, QByteArray(2000, 'p'));
    QVERIFY(mirror({"sign", "--secret-key", key, file}).exitCode != 0);
    QVERIFY(!QFile::exists(file + ".sig"));
}

VEXLO_TEST_MAIN(TestMirrorTool)
#include "tst_mirror_tool.moc"
