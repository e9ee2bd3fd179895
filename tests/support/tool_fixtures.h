#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vexlo {
class FileManagerHelper;
}

namespace vexlo::test {

// A single-file yt-dlp made from Debian's yt_dlp module with zipapp, built
// once per process (once per version). With `version` set, the program
// reports that version to --version instead of Debian's.
QString ytDlpProgram(const QString &version = {});
// The version Debian's yt-dlp reports.
QString debianYtDlpVersion();

// The real programs fetched by scripts/fetch-test-components.sh (run by the
// set-up script) into the build tree: the current yt-dlp from Debian's
// unstable archive, packed like the Debian 12 one, and Deno from its npm
// package. A test that needs them fails when the set-up did not run.
QString testComponentsFolder();
QString currentYtDlpProgram();
QString currentYtDlpVersion();
QString denoProgram();
QString denoVersion();

// The two yt-dlp releases a suite runs against. A suite registered with
// YTDLP_HALVES runs as two CTest entries side by side, each with
// VEXLO_TEST_YTDLP naming its release ("debian" or "current"); run by hand
// without it, the suite takes both.
enum class YtDlpRelease { debian, current };
bool runsAgainst(YtDlpRelease release);
// The global data rows "Debian 12 yt-dlp" and "current yt-dlp" (a column
// "ytDlp" with the program) of the releases this run takes.
void addYtDlpRows();

// One entry of a zip made at test time: its name and its bytes; a file
// entry unless `folder`.
struct ZipEntry
{
    QString name;
    QByteArray bytes;
    bool folder = false;
};
// Writes a deflated zip of the entries (made with libarchive).
void writeZip(const QString &path, const QList<ZipEntry> &entries);
// A zip holding the real Deno as "deno", made once per process.
QString denoZip();

QString systemFfmpeg();
QString systemFfprobe();

// Copies yt-dlp (Debian 12's, or `ytDlp`), ffmpeg, ffprobe and Deno into the
// helper's tools folder.
void installTools(const FileManagerHelper &helper, const QString &ytDlp = {});

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// Writes an executable file with the given content (a script, say).
void writeExecutable(const QString &path, const QByteArray &content);

} // namespace vexlo::test
