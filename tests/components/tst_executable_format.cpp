/*
 * Builds small Mach-O, universal and ELF headers in memory and checks which of them the format
 * checks accept for a given architecture, so no real program of a foreign platform is needed. Data
 * methods fill rows of bytes, architecture and expected verdict; the method of the same name
 * without "_data" runs once per row. The byte builders above the class are shared by the rows. The
 * last pair of methods covers the step from a machine name to an architecture and back to text.
 */
#include "components/executable_format.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>

using namespace vexlo;
using namespace vexlo::executable_format;

// Lets the enum be stored in a QVariant, which addColumn and QFETCH need. The macro specialises a
// Qt template, so it has to stand outside any namespace and before the first use as a column type.
Q_DECLARE_METATYPE(vexlo::MediaToolArchitecture)

namespace {

// Writes the highest byte first whatever the byte order of the host: 0xCAFEBABE becomes CA FE BA
// BE.
QByteArray be32(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// The mirror image of be32, lowest byte first: 0x01000007 becomes 07 00 00 01.
QByteArray le32(quint32 v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(b, 4);
}

constexpr quint32 cpuX86 = 0x01000007;
constexpr quint32 cpuArm = 0x0100000C;

// A universal header with one entry per CPU type, entries of `entrySize` bytes.
QByteArray fat(quint32 magic, bool bigEndian, int entrySize, const QList<quint32> &cpus, int count = -1)
{
    auto field = [&](quint32 v) { return bigEndian ? be32(v) : le32(v); };
    // The magic is written big-endian in both cases, so a little-endian header needs a magic that
    // is already swapped, such as 0xBEBAFECA. Only the count and the entries follow `bigEndian`. A
    // count of -1 means the true number of entries; any value from 0 up is written as it is, which
    // lets a header claim entries it does not hold.
    QByteArray bytes = be32(magic) + field(count < 0 ? quint32(cpus.size()) : quint32(count));
    for (quint32 cpu : cpus) {
        QByteArray entry = field(cpu);
        // Only the CPU type is filled in; the rest of the entry, offset and size included, stays
        // zero.
        entry.resize(entrySize, '\0');
        bytes += entry;
    }
    return bytes;
}

// Makes a header of 64 zero bytes with just the magic, the class (byte 4), the byte order (byte 5)
// and the machine (bytes 18 and 19) set. Rows can therefore spoil one field at a time.
QByteArray elf(char elfClass, char order, quint16 machine)
{
    QByteArray bytes(64, '\0');
    // The literal is split because a hex escape takes in as many hex digits as follow: in
    // "\x7fELF" the E would become part of the number.
    bytes.replace(0, 4, "\x7f" "ELF");
    bytes[4] = elfClass;
    bytes[5] = order;
    // Only order 2 writes the machine big-endian, so 183 (0x00B7) becomes 00 B7. All other values,
    // the invalid 0 included, give B7 00.
    if (order == 2) {
        bytes[18] = char(machine >> 8);
        bytes[19] = char(machine);
    } else {
        bytes[18] = char(machine);
        bytes[19] = char(machine >> 8);
    }
    return bytes;
}

} // namespace

class TestExecutableFormat : public QObject
{
    Q_OBJECT
private slots:
    void machO_data();
    void machO();
    void elfTest_data();
    void elfTest();
    void machineNames_data();
    void machineNames();
};

void TestExecutableFormat::machO_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<MediaToolArchitecture>("architecture");
    QTest::addColumn<bool>("accepted");
    const auto x86 = MediaToolArchitecture::x86_64;
    const auto arm = MediaToolArchitecture::arm64;

    // CFFAEDFE is the magic 0xFEEDFACF with its lowest byte first, and 07000001 is cpuX86 in the
    // same order.
    const QByteArray thin = QByteArray::fromHex("CFFAEDFE07000001") + QByteArray(32, '\0');
    QTest::newRow("thin x86_64 for x86_64") << thin << x86 << true;
    QTest::newRow("thin x86_64 for arm64") << thin << arm << false;
    // Exactly eight bytes, magic and CPU type, must be enough for a thin file.
    QTest::newRow("thin big-endian arm64") << (be32(0xFEEDFACF) + be32(cpuArm)) << arm << true;
    // The six bytes hold the whole magic but only half of the CPU type.
    QTest::newRow("thin shorter than 8 bytes") << QByteArray::fromHex("CFFAEDFE0700") << x86 << false;
    const QByteArray both = fat(0xCAFEBABE, true, 20, {cpuX86, cpuArm});
    QTest::newRow("universal with both, x86_64") << both << x86 << true;
    QTest::newRow("universal with both, arm64") << both << arm << true;
    QTest::newRow("universal 64-bit entries") << fat(0xCAFEBABF, true, 32, {cpuArm}) << arm << true;
    QTest::newRow("universal little-endian") << fat(0xBEBAFECA, false, 20, {cpuX86}) << x86 << true;
    QTest::newRow("universal little-endian 64") << fat(0xBFBAFECA, false, 32, {cpuArm}) << x86 << false;
    QTest::newRow("universal with zero entries") << fat(0xCAFEBABE, true, 20, {}) << x86 << false;
    // 300 entries of 20 bytes after the 8-byte header would end at 6008, beyond 4096. The first
    // entry matches and the buffer is 8000 bytes long, so neither a missing CPU type nor a short
    // buffer explains the refusal.
    QByteArray claimsTooMany = fat(0xCAFEBABE, true, 20, {cpuX86}, 300);
    claimsTooMany.resize(8000, '\0');
    QTest::newRow("universal claiming more than fits in 4096") << claimsTooMany << x86 << false;
    // The other side of that limit: 8 + 204 * 20 = 4088 bytes. The matching entry is the last one,
    // so the search must go through the whole table.
    QByteArray lateEntry = fat(0xCAFEBABE, true, 20, QList<quint32>(203, 0) + QList<quint32>{cpuX86});
    QTest::newRow("universal with 204 entries fits") << lateEntry << x86 << true;
    QTest::newRow("32-bit Mach-O") << (be32(0xFEEDFACE) + be32(7)) << x86 << false;
    QTest::newRow("text") << QByteArray("#!/bin/sh\necho hello\n") << x86 << false;
    QTest::newRow("archive") << QByteArray("!<arch>\nfoo") << x86 << false;
    QTest::newRow("three bytes") << QByteArray::fromHex("CAFEBA") << x86 << false;
    QTest::newRow("ELF") << elf(2, 1, 62) << x86 << false;
}

void TestExecutableFormat::machO()
{
    QFETCH(QByteArray, bytes);
    QFETCH(MediaToolArchitecture, architecture);
    QFETCH(bool, accepted);
    QCOMPARE(isMachOExecutable(bytes, architecture), accepted);
}

void TestExecutableFormat::elfTest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<MediaToolArchitecture>("architecture");
    QTest::addColumn<bool>("accepted");
    const auto x86 = MediaToolArchitecture::x86_64;
    const auto arm = MediaToolArchitecture::arm64;
    QTest::newRow("x86_64 for x86_64") << elf(2, 1, 62) << x86 << true;
    QTest::newRow("x86_64 for arm64") << elf(2, 1, 62) << arm << false;
    QTest::newRow("aarch64 for arm64") << elf(2, 1, 183) << arm << true;
    QTest::newRow("big-endian aarch64") << elf(2, 2, 183) << arm << true;
    QTest::newRow("32-bit ELF") << elf(1, 1, 62) << x86 << false;
    // With order 0 the machine is still written as 62 in little-endian form, so the order byte
    // alone must cause the refusal.
    QTest::newRow("unknown byte order") << elf(2, 0, 62) << x86 << false;
    // 19 bytes end in the middle of the two-byte machine field. Its low byte, 62, is still there,
    // so a check that read just that byte would wrongly accept.
    QTest::newRow("cut short") << elf(2, 1, 62).left(19) << x86 << false;
    QTest::newRow("Mach-O") << (QByteArray::fromHex("CFFAEDFE07000001") + QByteArray(32, '\0')) << x86 << false;
    QTest::newRow("script") << QByteArray("#!/bin/sh\nexit 0\n").leftJustified(2000, '#') << x86 << false;
}

void TestExecutableFormat::elfTest()
{
    QFETCH(QByteArray, bytes);
    QFETCH(MediaToolArchitecture, architecture);
    QFETCH(bool, accepted);
    QCOMPARE(isElfExecutable(bytes, architecture), accepted);
#ifndef Q_OS_MACOS
    // Outside macOS the native check must agree with the ELF check on all rows, the Mach-O one
    // included.
    QCOMPARE(isNativeExecutable(bytes, architecture), accepted);
#endif
}

void TestExecutableFormat::machineNames_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<MediaToolArchitecture>("architecture");
    QTest::newRow("x86_64") << "x86_64" << MediaToolArchitecture::x86_64;
    QTest::newRow("aarch64") << "aarch64" << MediaToolArchitecture::arm64;
    QTest::newRow("arm64") << "arm64" << MediaToolArchitecture::arm64;
    // A name that is neither of the two architectures falls back to x86_64.
    QTest::newRow("other") << "riscv64" << MediaToolArchitecture::x86_64;
}

void TestExecutableFormat::machineNames()
{
    QFETCH(QString, machine);
    QFETCH(MediaToolArchitecture, architecture);
    QCOMPARE(architectureForMachine(machine), architecture);
    // The text form is not always the name that went in: "aarch64" comes back as "arm64".
    QCOMPARE(rawValue(architecture), architecture == MediaToolArchitecture::arm64 ? "arm64" : "x86_64");
}

// The moc output is included after the class because Q_OBJECT is used in a .cpp file, and the
// generated code needs the full class definition.
VEXLO_TEST_MAIN(TestExecutableFormat)
#include "tst_executable_format.moc"
