#include "platform/platform_words.h"

namespace vexlo::platform_words {

#ifdef Q_OS_MACOS
constexpr bool isMac = true;
#else
constexpr bool isMac = false;
#endif

QString secureConnectionSentence()
{
    return isMac ? QStringLiteral("A secure connection could not be established. Check your Mac's date and network settings.")
                 : QStringLiteral("A secure connection could not be established. Check your computer's date and network settings.");
}

QString accessDeniedSentence()
{
    return isMac ? QStringLiteral("macOS denied access. Check permissions for Vexlo's Application Support folder.")
                 : QStringLiteral("The system denied access. Check permissions for Vexlo's data folder.");
}

QString wrongProcessorSentence()
{
    return isMac ? QStringLiteral("This component does not support this Mac's processor. Please contact support.")
                 : QStringLiteral("This component does not support this computer's processor. Please contact support.");
}

QString notRunnableSentence()
{
    return isMac ? QStringLiteral("The downloaded component is not a runnable Mac application. Please contact support.")
                 : QStringLiteral("The downloaded component is not a runnable program for this system. Please contact support.");
}

QString missingLibrariesSentence()
{
    return isMac ? QStringLiteral("This component could not run with the macOS libraries on this Mac. Please contact support.")
                 : QStringLiteral("This component could not run with the system libraries on this computer. Please contact support.");
}

QString stoppedUnexpectedlySentence()
{
    return isMac ? QStringLiteral("The component stopped unexpectedly or was stopped by macOS. Please contact support.")
                 : QStringLiteral("The component stopped unexpectedly or was stopped by the system. Please contact support.");
}

QString notExecutableForArchitecture(const QString &name, const QString &arch)
{
    return isMac ? QStringLiteral("%1 is not a Mach-O executable supporting %2.").arg(name, arch)
                 : QStringLiteral("%1 is not an ELF executable supporting %2.").arg(name, arch);
}

QStringList loaderPhrases()
{
    if (isMac)
        return {QStringLiteral("Library not loaded"), QStringLiteral("Symbol not found"),
                QStringLiteral("requires macOS")};
    return {QStringLiteral("error while loading shared libraries"),
            QStringLiteral("symbol lookup error"), QStringLiteral("version `GLIBC_")};
}

} // namespace vexlo::platform_words
