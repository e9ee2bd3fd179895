#pragma once

#include <QString>
#include <QStringList>

// Texts whose wording depends on the operating system. Everything that names
// the system, its libraries or its executable format comes from here.
namespace vexlo::platform_words {

QString secureConnectionSentence();
QString accessDeniedSentence();
QString wrongProcessorSentence();
QString notRunnableSentence();
QString missingLibrariesSentence();
QString stoppedUnexpectedlySentence();
// "<name> is not a Mach-O executable supporting <arch>." or its ELF form.
QString notExecutableForArchitecture(const QString &name, const QString &arch);
// Phrases the system's loader prints when a program cannot load its libraries.
QStringList loaderPhrases();

} // namespace vexlo::platform_words
