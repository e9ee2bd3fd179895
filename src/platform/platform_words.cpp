#include "platform/platform_words.h"

#include <QCoreApplication>

namespace vexlo::platform_words {

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(PlatformWords)
};
} // namespace

#ifdef Q_OS_MACOS
constexpr bool isMac = true;
#else
constexpr bool isMac = false;
#endif

QString secureConnectionSentence()
{
    return isMac ? Texts::tr("A secure connection could not be established. Check your Mac's date and network settings.")
                 : Texts::tr("A secure connection could not be established. Check your computer's date and network settings.");
}

QString accessDeniedSentence()
{
    return isMac ? Texts::tr("macOS denied access. Check permissions for Vexlo's Application Support folder.")
                 : Texts::tr("The system denied access. Check permissions for Vexlo's data folder.");
}

QString wrongProcessorSentence()
{
    return isMac ? Texts::tr("This component does not support this Mac's processor. Please contact support.")
                 : Texts::tr("This component does not support this computer's processor. Please contact support.");
}

QString notRunnableSentence()
{
    return isMac ? Texts::tr("The downloaded component is not a runnable Mac application. Please contact support.")
                 : Texts::tr("The downloaded component is not a runnable program for this system. Please contact support.");
}

QString missingLibrariesSentence()
{
    return isMac ? Texts::tr("This component could not run with the macOS libraries on this Mac. Please contact support.")
                 : Texts::tr("This component could not run with the system libraries on this computer. Please contact support.");
}

QString stoppedUnexpectedlySentence()
{
    return isMac ? Texts::tr("The component stopped unexpectedly or was stopped by macOS. Please contact support.")
                 : Texts::tr("The component stopped unexpectedly or was stopped by the system. Please contact support.");
}

QString notExecutableForArchitecture(const QString &name, const QString &arch)
{
    return isMac ? Texts::tr("%1 is not a Mach-O executable supporting %2.").arg(name, arch)
                 : Texts::tr("%1 is not an ELF executable supporting %2.").arg(name, arch);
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
