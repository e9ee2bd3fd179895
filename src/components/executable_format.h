#pragma once

#include <QByteArray>
#include <QString>

namespace vexlo {

// The processors a media component can be built for.
enum class MediaToolArchitecture { arm64, x86_64 };

QString rawValue(MediaToolArchitecture architecture);

namespace executable_format {

// The machine's native processor, decided afresh at each call.
MediaToolArchitecture currentArchitecture();
// The rule for a uname machine name: "aarch64" or "arm64" give arm64,
// anything else x86_64.
MediaToolArchitecture architectureForMachine(const QString &machine);

// "macos" or "linux": the folder of the media components on the hosts.
QString operatingSystemFolder();

// Whether the first 4096 bytes of `bytes` start a 64-bit Mach-O file, or a
// universal file, with an entry for `architecture`.
bool isMachOExecutable(const QByteArray &bytes, MediaToolArchitecture architecture);
// Whether the first 4096 bytes of `bytes` start a 64-bit ELF file built for
// `architecture`.
bool isElfExecutable(const QByteArray &bytes, MediaToolArchitecture architecture);
// The test that fits this system: Mach-O on macOS, ELF elsewhere.
bool isNativeExecutable(const QByteArray &bytes, MediaToolArchitecture architecture);

constexpr qsizetype examinedBytes = 4096;

} // namespace executable_format
} // namespace vexlo
