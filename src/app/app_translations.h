#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace vexlo {

// What loading the translations found: the files in use (none: English) and,
// when the wanted language has no usable file, why.
struct TranslationsLoad
{
    QString file;
    QString qtFile;
    QString problem;
};

// Where translations are looked for, first match wins: the folder named by
// VEXLO_TRANSLATIONS, "translations" beside the program (the build folder),
// and the installed data folder beside bin.
QStringList translationFolders();

// Installs our translation for the first of `languages` (as
// QLocale::uiLanguages gives them) that has one in `folders`, and Qt's own
// for the same language, and says in the debug log what it did. A missing,
// unreadable or empty file leaves the windows in English.
TranslationsLoad installTranslations(QCoreApplication &app, const QStringList &languages,
                                     const QStringList &folders);
// The same for the system's languages and translationFolders().
TranslationsLoad installTranslations(QCoreApplication &app);

} // namespace vexlo
