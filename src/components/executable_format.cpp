/*
 * Determines the machine's processor and tells from a file's first bytes whether it is a program
 * for a given one. isNativeExecutable picks the Mach-O or ELF test at compile time; both tests cut
 * the input to examinedBytes and read it through bounds-checked helpers, so a truncated file gives
 * false. They examine headers only and do not show that the file is complete or will run.
 */
#include "components/executable_format.h"

#include <optional>

#ifdef Q_OS_MACOS
#include <sys/sysctl.h>
#else
#include <sys/utsname.h>
#endif

namespace vexlo {

QString rawValue(MediaToolArchitecture architecture)
{
    return architecture == MediaToolArchitecture::arm64 ? QStringLiteral("arm64")
                                                        : QStringLiteral("x86_64");
}

namespace executable_format {

namespace {

enum class ByteOrder { Big, Little };

// Assembles the number byte by byte, so neither the alignment of the data nor the host's own byte
// order matters. Gives nothing when fewer than four bytes remain at `offset`.
std::optional<quint32> read32(const QByteArray &data, qsizetype offset, ByteOrder order)
{
    if (offset < 0 || offset + 4 > data.size())
        return std::nullopt;
    // Unsigned bytes are needed: a plain char of 0x80 or more could be sign-extended and spoil the
    // higher bits.
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData() + offset);
    if (order == ByteOrder::Big)
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    return (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]);
}

std::optional<quint16> read16(const QByteArray &data, qsizetype offset, ByteOrder order)
{
    if (offset < 0 || offset + 2 > data.size())
        return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData() + offset);
    if (order == ByteOrder::Big)
        return quint16((quint16(p[0]) << 8) | quint16(p[1]));
    return quint16((quint16(p[1]) << 8) | quint16(p[0]));
}

// Mach-O CPU types: the 0x01000000 bit marks the 64-bit ABI, added to 12 for ARM or 7 for x86.
quint32 machCpuType(MediaToolArchitecture architecture)
{
    return architecture == MediaToolArchitecture::arm64 ? 0x0100000Cu : 0x01000007u;
}

// The ELF e_machine numbers for AArch64 and x86-64.
quint16 elfMachine(MediaToolArchitecture architecture)
{
    return architecture == MediaToolArchitecture::arm64 ? 183 : 62;
}

} // namespace

MediaToolArchitecture architectureForMachine(const QString &machine)
{
    if (machine == QLatin1String("aarch64") || machine == QLatin1String("arm64"))
        return MediaToolArchitecture::arm64;
    return MediaToolArchitecture::x86_64;
}

MediaToolArchitecture currentArchitecture()
{
#ifdef Q_OS_MACOS
    // The application is an x86_64 build, so a translated process means the
    // machine's own processor is arm64.
    int translated = 0;
    size_t size = sizeof(translated);
    // The call fails where the system does not know this name; the answer is then x86_64.
    if (::sysctlbyname("sysctl.proc_translated", &translated, &size, nullptr, 0) == 0
        && translated == 1)
        return MediaToolArchitecture::arm64;
    return MediaToolArchitecture::x86_64;
#else
    struct utsname names {};
    if (::uname(&names) != 0)
        return MediaToolArchitecture::x86_64;
    return architectureForMachine(QString::fromLatin1(names.machine));
#endif
}

QString operatingSystemFolder()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

bool isMachOExecutable(const QByteArray &bytes, MediaToolArchitecture architecture)
{
    const QByteArray data = bytes.left(examinedBytes);
    // Read as big-endian whatever the file uses, so the value itself reveals the order: a
    // little-endian 64-bit file starts CF FA ED FE and shows up as 0xCFFAEDFE.
    const auto magic = read32(data, 0, ByteOrder::Big);
    if (!magic)
        return false;

    bool universal = false;
    // Size of one processor entry in a universal file: 20 bytes in the 32-bit table, 32 in the
    // 64-bit one.
    qsizetype entrySize = 0;
    ByteOrder order = ByteOrder::Big;
    switch (*magic) {
    case 0xCAFEBABE: universal = true; entrySize = 20; order = ByteOrder::Big; break;
    case 0xCAFEBABF: universal = true; entrySize = 32; order = ByteOrder::Big; break;
    case 0xBEBAFECA: universal = true; entrySize = 20; order = ByteOrder::Little; break;
    case 0xBFBAFECA: universal = true; entrySize = 32; order = ByteOrder::Little; break;
    case 0xCFFAEDFE: order = ByteOrder::Little; break;
    case 0xFEEDFACF: order = ByteOrder::Big; break;
    default: return false;
    }

    const quint32 wanted = machCpuType(architecture);
    if (!universal) {
        // In a single-processor file the CPU type directly follows the magic number.
        const auto cpu = read32(data, 4, order);
        return cpu && *cpu == wanted;
    }

    const auto count = read32(data, 4, order);
    if (!count || *count == 0)
        return false;
    const qsizetype length = data.size();
    // The count comes from the file and must fit the bytes at hand after the 8-byte header. With
    // 48 bytes and 20-byte entries, (48 - 8) / 20 allows 2; a count of 3 is refused. This also
    // bounds the loop.
    if (qint64(*count) > (length - 8) / entrySize)
        return false;
    for (quint32 i = 0; i < *count; ++i) {
        // Each entry begins with its CPU type, so the second 20-byte entry is read at 8 + 20 = 28.
        const auto cpu = read32(data, 8 + qsizetype(i) * entrySize, order);
        if (cpu && *cpu == wanted)
            return true;
    }
    return false;
}

bool isElfExecutable(const QByteArray &bytes, MediaToolArchitecture architecture)
{
    const QByteArray data = bytes.left(examinedBytes);
    // 20 bytes reach just past the machine field at offsets 18 and 19. The literal is split
    // because "\x7fE" would take the E as another hex digit.
    if (data.size() < 20 || !data.startsWith("\x7f" "ELF"))
        return false;
    if (data.at(4) != 2) // ELFCLASS64
        return false;
    // Byte 5 states the file's byte order, which the machine field below is read in.
    ByteOrder order;
    if (data.at(5) == 1)
        order = ByteOrder::Little;
    else if (data.at(5) == 2)
        order = ByteOrder::Big;
    else
        return false;
    const auto machine = read16(data, 18, order);
    return machine && *machine == elfMachine(architecture);
}

bool isNativeExecutable(const QByteArray &bytes, MediaToolArchitecture architecture)
{
#ifdef Q_OS_MACOS
    return isMachOExecutable(bytes, architecture);
#else
    return isElfExecutable(bytes, architecture);
#endif
}

} // namespace executable_format
} // namespace vexlo
