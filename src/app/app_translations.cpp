/*
 * Picks one language from a list of preferences by looking for its .qm file in a list of folders,
 * then installs a translator for it and Qt's own for the same language. The search goes by
 * language first, then by file name from specific to general, then by folder. Both translators are
 * children of the application object, so they live as long as it does. The result goes back to the
 * caller as a TranslationsLoad.
 */
#include "app/app_translations.h"

#include "storage/debug_logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vexlo {

namespace {

void logLine(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("App"));
}

// "de-Latn-DE" gives de_Latn_DE, de_Latn, de: the file names a translator
// may have chosen, most specific first.
QStringList fileNamesFor(const QString &language)
{
    QStringList names;
    QString name = language;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    while (!name.isEmpty()) {
        names << QStringLiteral("vexlo_%1.qm").arg(name);
        // Cuts the last part off each round. "de" has no underscore left, so the name becomes
        // empty and the loop ends.
        const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
        name = cut < 0 ? QString() : name.left(cut);
    }
    return names;
}

// The names are the outer loop, so vexlo_de_DE.qm in the last folder wins over vexlo_de.qm in the
// first.
QString firstFileFor(const QString &language, const QStringList &folders)
{
    for (const QString &name : fileNamesFor(language)) {
        for (const QString &folder : folders) {
            const QString path = QDir(folder).filePath(name);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return QString();
}

bool isEnglish(const QString &language)
{
    // The hyphen keeps other codes that begin with "en", such as "enm", from passing as English.
    return language == QLatin1String("en") || language.startsWith(QLatin1String("en-"));
}

// Qt's own texts (standard buttons, file dialogs) and its layout direction,
// in the language of ours.
QString installQtTranslation(QCoreApplication &app, const QString &language)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return QString();
    }
    app.installTranslator(translator);
    return translator->filePath();
}

} // namespace

QStringList translationFolders()
{
    QStringList folders;
    const QString named = qEnvironmentVariable("VEXLO_TRANSLATIONS");
    // Put first, so a file here hides one of the same name in the folders below.
    if (!named.isEmpty())
        folders << named;
    const QString programFolder = QCoreApplication::applicationDirPath();
    folders << programFolder + QStringLiteral("/translations")
            << programFolder + QStringLiteral("/../share/vexlo/translations");
    return folders;
}

TranslationsLoad installTranslations(QCoreApplication &app, const QStringList &languages,
                                     const QStringList &folders)
{
    TranslationsLoad load;
    QString language;
    for (const QString &candidate : languages) {
        load.file = firstFileFor(candidate, folders);
        // English is the texts' own language: it needs no file.
        if (!load.file.isEmpty() || isEnglish(candidate)) {
            // Stopping at English keeps a language the user ranks lower from being used: "en-US,
            // de" stays English even when a German file exists.
            language = candidate;
            break;
        }
    }
    if (load.file.isEmpty()) {
        // Only the first choice counts here: "de, en" without files reports a problem, "en, de" is
        // silent.
        if (!languages.isEmpty() && !isEnglish(languages.first())) {
            load.problem = QStringLiteral("No translation for %1 in %2; the windows are in English.")
                               .arg(languages.join(QLatin1Char(' ')), folders.join(QLatin1Char(' ')));
            logLine(load.problem);
        }
        return load;
    }
    auto *translator = new QTranslator(&app);
    // A file can load and still hold no texts. Returning here also leaves Qt's texts uninstalled,
    // so buttons and windows stay in one language.
    if (!translator->load(load.file) || translator->isEmpty()) {
        load.problem = QStringLiteral("The translation %1 could not be read or holds no texts; the windows are in English.")
                           .arg(load.file);
        load.file.clear();
        delete translator;
        logLine(load.problem);
        return load;
    }
    app.installTranslator(translator);
    // A missing Qt translation is no problem for the caller: qtFile stays empty and our own texts
    // remain installed.
    load.qtFile = installQtTranslation(app, language);
    logLine(QStringLiteral("Texts for %1 from %2 (Qt's own: %3).")
                .arg(language, load.file, load.qtFile.isEmpty() ? QStringLiteral("none") : load.qtFile));
    return load;
}

TranslationsLoad installTranslations(QCoreApplication &app)
{
    return installTranslations(app, QLocale::system().uiLanguages(), translationFolders());
}

} // namespace vexlo
