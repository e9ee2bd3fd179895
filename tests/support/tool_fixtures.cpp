/*
 * Supplies the external programs that tests run: yt-dlp packed on the spot from the installed
 * Python module, fetched yt-dlp and Deno files, and the system's ffmpeg and ffprobe. Results made
 * here go under one temporary folder and are remembered for the life of the process, so later
 * calls get the same path. installTools() brings the sources together by copying one of each to
 * the paths the helper names. Most failures end the process through qFatal(), so callers get a
 * usable path or never return; the ffmpeg and ffprobe lookups and readFile() return empty values
 * instead.
 */
#include "support/tool_fixtures.h"

#include "storage/file_manager_helper.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <archive.h>
#include <archive_entry.h>

namespace vexlo::test {

namespace {

const QString debianModule = QStringLiteral("/usr/lib/python3/dist-packages/yt_dlp");

// Copies depth first and stops at the first failure, leaving what was already copied in place.
// QFile::copy() refuses to overwrite, so the target must not already hold files of the same names.
bool copyTree(const QString &from, const QString &to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Cached bytecode is left out; Python can compile the sources again without it.
        if (entry.fileName() == QLatin1String("__pycache__"))
            continue;
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// The static is created on first use and removes its folder when the process exits normally, so
// paths handed out from it stay valid while tests run.
QTemporaryDir &buildRoot()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexlo-ytdlp-XXXXXX"));
    return dir;
}

} // namespace

QString debianYtDlpVersion()
{
    QFile file(debianModule + QStringLiteral("/version.py"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Captures what stands between the single quotes: a line __version__ = '1.2' gives 1.2. A
    // missing file or a line in another form gives an empty string.
    const QRegularExpression re(QStringLiteral("__version__ = '([^']+)'"));
    const auto match = re.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString ytDlpProgram(const QString &version)
{
    // Keyed by the requested version, with the empty string standing for the module's own version.
    static QHash<QString, QString> built;
    if (built.contains(version))
        return built.value(version);

    // An empty version would leave a bare suffix, so it becomes "debian": stage-debian is the
    // source tree and yt-dlp-debian the finished program. Other versions get their own pair and
    // never share a stage.
    const QString key = version.isEmpty() ? QStringLiteral("debian") : version;
    const QString stage = buildRoot().path() + QStringLiteral("/stage-") + key;
    const QString output = buildRoot().path() + QStringLiteral("/yt-dlp-") + key;
    if (!copyTree(debianModule, stage + QStringLiteral("/yt_dlp")))
        qFatal("cannot copy Debian's yt_dlp module; is the yt-dlp package installed?");
    // zipapp is called without an entry point, so the archive needs a __main__.py at its top
    // level, beside the yt_dlp package and not inside it.
    QFile main(stage + QStringLiteral("/__main__.py"));
    if (!main.open(QIODevice::WriteOnly))
        qFatal("cannot write __main__.py");
    main.write("import sys\nimport yt_dlp\n\nif __name__ == '__main__':\n    yt_dlp.main()\n");
    main.close();

    if (!version.isEmpty()) {
        QFile versionFile(stage + QStringLiteral("/yt_dlp/version.py"));
        if (!versionFile.open(QIODevice::ReadOnly))
            qFatal("cannot read version.py");
        QString text = QString::fromUtf8(versionFile.readAll());
        versionFile.close();
        // Only the staged copy is rewritten, so the installed module keeps its version. This has
        // to happen before zipapp packs the stage.
        text.replace(QRegularExpression(QStringLiteral("__version__ = '[^']+'")),
                     QStringLiteral("__version__ = '%1'").arg(version));
        if (!versionFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write version.py");
        versionFile.write(text.toUtf8());
    }

    QProcess zipapp;
    zipapp.start(QStringLiteral("python3"),
                 {QStringLiteral("-m"), QStringLiteral("zipapp"), stage, QStringLiteral("-p"),
                  QStringLiteral("/usr/bin/env python3"), QStringLiteral("-o"), output});
    // waitForFinished() also returns false when python3 could not be started, so that case ends
    // here too. The limit is 120000 ms, two minutes.
    if (!zipapp.waitForFinished(120000) || zipapp.exitCode() != 0)
        qFatal("zipapp failed: %s", zipapp.readAllStandardError().constData());
    QFile::setPermissions(output, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                      | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::ExeOther);
    // Remembered only after the build has succeeded and the mode is set, so a cached path always
    // names a finished program.
    built.insert(version, output);
    return output;
}

QString testComponentsFolder()
{
    return QStringLiteral(VEXLO_TEST_COMPONENTS_DIR);
}

namespace {

// Ends the process with the set-up command to run when the file is absent, so callers need no
// check of their own.
QString fetched(const QString &relative)
{
    const QString path = testComponentsFolder() + QLatin1Char('/') + relative;
    if (!QFileInfo(path).isFile())
        qFatal("%s is missing: run scripts/setup-debian.sh --tests (or scripts/fetch-test-components.sh %s) first",
               qPrintable(path), qPrintable(testComponentsFolder()));
    return path;
}

// The trim drops the newline at the end of the file, which would otherwise spoil comparisons with
// a reported version.
QString fetchedText(const QString &relative)
{
    return QString::fromUtf8(readFile(fetched(relative))).trimmed();
}

} // namespace

QString currentYtDlpProgram() { return fetched(QStringLiteral("yt-dlp/yt-dlp")); }

bool runsAgainst(YtDlpRelease release)
{
    // Unset and empty both select the two releases. A value other than "debian" or "current"
    // matches neither, and addYtDlpRows() then adds no row.
    const QByteArray chosen = qgetenv("VEXLO_TEST_YTDLP");
    if (chosen.isEmpty())
        return true;
    return chosen == (release == YtDlpRelease::debian ? "debian" : "current");
}

void addYtDlpRows()
{
    QTest::addColumn<QString>("ytDlp");
    // The release is checked before its program is asked for, because ytDlpProgram() runs a whole
    // build and currentYtDlpProgram() ends the process if the file was not fetched. A run limited
    // to one release needs only that one.
    if (runsAgainst(YtDlpRelease::debian))
        QTest::newRow("Debian 12 yt-dlp") << ytDlpProgram();
    if (runsAgainst(YtDlpRelease::current))
        QTest::newRow("current yt-dlp") << currentYtDlpProgram();
}
QString currentYtDlpVersion() { return fetchedText(QStringLiteral("yt-dlp/version")); }
QString denoProgram() { return fetched(QStringLiteral("deno/deno")); }
QString denoVersion() { return fetchedText(QStringLiteral("deno/version")); }

void writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    struct archive *zip = archive_write_new();
    archive_write_set_format_zip(zip);
    if (archive_write_open_filename(zip, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        qFatal("cannot write %s", qPrintable(path));
    for (const ZipEntry &item : entries) {
        struct archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.toUtf8().constData());
        archive_entry_set_filetype(entry, item.folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, 0755);
        // The size belongs to the header, so it must be known before archive_write_header(); a
        // folder has no data and gets 0.
        archive_entry_set_size(entry, item.folder ? 0 : item.bytes.size());
        if (archive_write_header(zip, entry) != ARCHIVE_OK)
            qFatal("zip header: %s", archive_error_string(zip));
        if (!item.folder && archive_write_data(zip, item.bytes.constData(), size_t(item.bytes.size())) < 0)
            qFatal("zip data: %s", archive_error_string(zip));
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, without which the file is not a complete
    // archive.
    archive_write_close(zip);
    archive_write_free(zip);
}

QString denoZip()
{
    static QString made;
    if (made.isEmpty()) {
        const QString path = buildRoot().path() + QStringLiteral("/deno.zip");
        writeZip(path, {{QStringLiteral("deno"), readFile(denoProgram())}});
        // Set only after writeZip() returns, so a non-empty path means the zip is complete.
        made = path;
    }
    return made;
}

QString systemFfmpeg()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QString systemFfprobe()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeExecutable(const QString &path, const QByteArray &content)
{
    // Removing the old file first means a symbolic link at this path is replaced, not written
    // through to its target.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void installTools(const FileManagerHelper &helper, const QString &ytDlp)
{
    // Each pair is source, then destination. An empty ytDlp builds or reuses the Debian one.
    const QPair<QString, QString> copies[] = {
        {ytDlp.isEmpty() ? ytDlpProgram() : ytDlp, helper.ytDlpPath},
        {systemFfmpeg(), helper.ffmpegPath},
        {systemFfprobe(), helper.ffprobePath},
        {denoProgram(), helper.denoPath},
    };
    for (const auto &[from, to] : copies) {
        // QFile::copy() fails on an existing destination, so an earlier install has to go first.
        QFile::remove(to);
        // A source is empty when findExecutable() did not find ffmpeg or ffprobe on the PATH.
        if (from.isEmpty() || !QFile::copy(from, to))
            qFatal("cannot install %s", qPrintable(to));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

} // namespace vexlo::test
