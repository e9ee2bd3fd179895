#include "engine/ytdlp_manager.h"

#include "engine/plugin_folder.h"
#include "engine/youtube_record.h"
#include "components/component_records.h"
#include "components/component_version.h"
#include "components/release_channel.h"
#include "engine/batch_output.h"
#include "engine/connection_check.h"
#include "engine/cookies_copy.h"
#include "engine/download_journal.h"
#include "platform/file_writer.h"
#include "engine/download_failure.h"
#include "engine/download_recorder.h"
#include "engine/run_folder.h"

#include "platform/child_run.h"
#include "platform/line_stream.h"
#include "platform/process_launcher.h"
#include "platform/sleep_inhibitor.h"
#include "platform/user_file.h"
#include "storage/debug_logger.h"
#include "storage/process_output_collector.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlo {

namespace {

const FileManagerHelper &processFolders()
{
    static const FileManagerHelper helper;
    return helper;
}

} // namespace

const QString &processToolsFolderPath()
{
    return processFolders().toolsFolderPath;
}

QStringList YtdlpManager::parseProxyList(const QString &text)
{
    QStringList result;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        result.append(trimmed.contains(QLatin1String("://")) ? trimmed
                                                              : QStringLiteral("http://") + trimmed);
    }
    return result;
}

std::optional<QString> YtdlpManager::pickProxy(const QString &text)
{
    const QStringList proxies = parseProxyList(text);
    if (proxies.isEmpty())
        return std::nullopt;
    return proxies.at(int(QRandomGenerator::system()->bounded(quint32(proxies.size()))));
}

static QStringList videoQualityArguments(const QString &quality)
{
    const QString sort = QStringLiteral("vcodec:h264,res,acodec:aac");
    const auto capped = [](const char *height) {
        // "<=?" keeps formats of unknown height, such as a direct file link;
        // a source offering nothing that low gives its lowest instead.
        return QStringLiteral("bestvideo[height<=?%1]+bestaudio/best[height<=?%1]/wv*+ba/w")
            .arg(QLatin1String(height));
    };
    // Most sources keep video and audio apart: a pair is merged, and a
    // source with one combined format has no pair to merge.
    if (quality == QLatin1String("Best"))
        return {QStringLiteral("-f"), QStringLiteral("bv*+ba/b")};
    const QString highest = QStringLiteral("bestvideo+bestaudio/best");
    if (quality == QLatin1String("Highest Available"))
        return {QStringLiteral("-f"), highest};
    if (quality == QLatin1String("Lowest Available"))
        return {QStringLiteral("-f"), QStringLiteral("wv*+wa/w")};
    if (quality == QLatin1String("2160p"))
        return {QStringLiteral("-f"), capped("2160")};
    if (quality == QLatin1String("1440p"))
        return {QStringLiteral("-f"), capped("1440")};
    for (const char *height : {"1080", "720", "480", "360"}) {
        if (quality == QLatin1String(height) + QLatin1Char('p'))
            return {QStringLiteral("-S"), sort, QStringLiteral("-f"), capped(height)};
    }
    return {QStringLiteral("-f"), highest};
}

QStringList YtdlpManager::buildArguments(const DownloadOptions &options)
{
    const QString &format = options.format;
    const bool audio = download_values::isAudioFormat(format);
    QStringList args{QStringLiteral("-o"), outputTemplate(options.more.fileNamePattern)};
    if (options.more.embedMetadata)
        args << QStringLiteral("--add-metadata");
    args << QStringLiteral("--newline");
    if (!options.downloadPlaylists)
        args << QStringLiteral("--no-playlist");
    if (options.useProxy) {
        if (const auto proxy = pickProxy(options.proxyURL))
            args << QStringLiteral("--proxy") << *proxy;
    }
    if (options.useCookies && QFileInfo::exists(options.cookiesFilePath))
        args << QStringLiteral("--cookies") << options.cookiesFilePath;
    // One archive for both windows: what either saved is skipped by both.
    if (options.skipAlreadyDownloaded)
        args << QStringLiteral("--download-archive") << processFolders().downloadArchivePath;
    args << browserCookiesArguments(options);
    if (audio) {
        args << QStringLiteral("--embed-thumbnail") << QStringLiteral("--extract-audio")
             << QStringLiteral("--audio-format") << format.toLower()
             << QStringLiteral("--audio-quality") << options.audioQuality
             << QStringLiteral("--convert-thumbnails") << QStringLiteral("jpg")
             << QStringLiteral("--ffmpeg-location") << processToolsFolderPath();
    } else {
        args << QStringLiteral("--merge-output-format") << QStringLiteral("mp4")
             // Named for the merger alone: unnamed, they reach every post-processor
             // (the metadata step then encodes the audio again).
             << QStringLiteral("--postprocessor-args")
             << QStringLiteral("Merger+ffmpeg:-c:v copy -c:a aac -b:a 192k")
             << QStringLiteral("--ffmpeg-location") << processToolsFolderPath();
        args << videoQualityArguments(options.videoQuality);
    }
    args << moreOptionArguments(options.more, audio);
    return args;
}

namespace {

const QString downloadCategory = QStringLiteral("Download");
constexpr int outputBound = 60000;
constexpr int failureTailLength = 4000;

void logDownload(const QString &message)
{
    DebugLogger::shared().log(message, downloadCategory);
}

// Calls `visit` with each non-empty line of `text`.
template<typename Visit>
void forEachLine(QStringView text, Visit &&visit)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        if (i == size || LineStream::isLineBreak(text[i])) {
            if (i > start)
                visit(text.mid(start, i - start));
            start = i + 1;
        }
    }
}

std::optional<double> lineProgress(QStringView line)
{
    if (!line.contains(u"[download]") || !line.contains(u'%'))
        return std::nullopt;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size) {
        while (i < size && line[i].isSpace())
            ++i;
        const qsizetype begin = i;
        while (i < size && !line[i].isSpace())
            ++i;
        const QStringView piece = line.mid(begin, i - begin);
        if (piece.size() < 2 || piece.back() != u'%')
            continue;
        bool ok = false;
        const double value = piece.chopped(1).toDouble(&ok);
        // "nan%" and "inf%" read as numbers but are no percent.
        if (ok && std::isfinite(value))
            return value;
    }
    return std::nullopt;
}

// Creates `path` and its missing parents; 0 or the errno of the failure.
int makeFolders(const QByteArray &path)
{
    if (path.isEmpty())
        return ENOENT;
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    const int err = errno;
    if (err == EEXIST)
        return 0;
    if (err != ENOENT)
        return err;
    QByteArray parent = path;
    while (parent.size() > 1 && parent.endsWith('/'))
        parent.chop(1);
    const qsizetype slash = parent.lastIndexOf('/');
    if (slash < 0)
        return err;
    parent.truncate(slash == 0 ? 1 : slash);
    if (parent == path)
        return err;
    if (const int parentErr = makeFolders(parent))
        return parentErr;
    if (::mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

// The first yt-dlp that takes its JavaScript runtime by path.
const QString firstVersionWithRuntimePaths = QStringLiteral("2025.11.12");

} // namespace

QStringList YtdlpManager::runtimeArguments(const FileManagerHelper &fileManager)
{
    // Named by path, so a system-wide runtime of another version is never
    // picked; the tools folder on PATH still serves an older yt-dlp.
    const auto version = component_records::recordedVersion(fileManager.ytDlpPath);
    if (!version || !FileManagerHelper::isToolUsable(fileManager.denoPath)
        || !component_records::isRecordedValid(fileManager.denoPath))
        return {};
    const auto order = component_version::compare(*version, firstVersionWithRuntimePaths);
    if (!order || *order < 0)
        return {};
    return {QStringLiteral("--js-runtimes"), QStringLiteral("deno:") + fileManager.denoPath};
}

QString YtdlpManager::ytDlpDescription(const QString &ytDlpPath)
{
    const auto version = component_records::recordedVersion(ytDlpPath);
    return QStringLiteral("yt-dlp %1, %2 channel")
        .arg(version.value_or(QStringLiteral("of unknown version")),
             component_records::recordedChannel(ytDlpPath));
}

namespace {

const QString cookiesCopyPrefix = QStringLiteral("cookies-");
const QString cookiesCopySuffix = QStringLiteral(".txt");
// The proxy reaches yt-dlp through a configuration file like these: other
// users can read a child's command line (ps), not this file.
const QString proxyConfigPrefix = QStringLiteral("proxy-");
const QString proxyConfigSuffix = QStringLiteral(".conf");

// The file at `path` is still the one open as `fd`.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

// Copies the user's cookies file to a fresh owner-only, locked file in
// `folder`; an empty path when it cannot be made. yt-dlp writes its cookies
// back into the file it was given, and the user's file must stay as it is.
CookiesCopy makePrivateCookiesCopy(const QByteArray &cookies, const QString &folder)
{
    return makePrivateFile(cookies, folder, cookiesCopyPrefix, cookiesCopySuffix);
}

CookiesCopy makePrivateFile(const QByteArray &cookies, const QString &folder,
                            const QString &prefix, const QString &suffix)
{
    CookiesCopy copy;
    QDir().mkpath(folder);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString target = folder + u'/' + prefix
            + QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
        const QByteArray native = QFile::encodeName(target);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            copy.errnoValue = errno;
            return copy;
        }
        // A sweep may have taken the fresh file before the lock; then the
        // name is gone and another one is tried.
        if (::flock(fd, LOCK_EX) != 0 || !stillNamed(fd, native)) {
            ::close(fd);
            continue;
        }
        copy.path = target;
        copy.fd = fd;
        // A copy cut short (a full disk) is removed with `copy`.
        if (const int err = file_writer::writeAll(fd, cookies)) {
            CookiesCopy failed;
            failed.errnoValue = err;
            return failed;
        }
        return copy;
    }
    return copy;
}

QStringList YtdlpManager::browserCookiesArguments(const DownloadOptions &options)
{
    if (!options.useBrowserCookies || options.useCookies || !options.browserCookies.isSet())
        return {};
    return {QStringLiteral("--cookies-from-browser"),
            cookiesFromBrowserValue(options.browserCookies)};
}

QCoro::Task<QString> YtdlpManager::checkBrowserCookies(DownloadOptions options, QString logPrefix)
{
    if (browserCookiesArguments(options).isEmpty())
        co_return QString();
    const BrowserCookiesChoice choice = options.browserCookies;
    QFuture<QString> checking = QtConcurrent::run([choice] { return browserCookiesProblem(choice); });
    const QString problem = co_await checking;
    if (!problem.isEmpty()) {
        QString logged = problem;
        for (const QString &secret : connectionSecrets(DownloadRequest::of(QString(), options), QString()))
            logged.replace(secret, QStringLiteral("<redacted>"));
        DebugLogger::shared().log(logPrefix + logged, QStringLiteral("Download"));
    }
    co_return problem;
}

QString withoutCookieWarnings(const QString &text, int &skipped)
{
    if (!text.contains(u"skipping cookie file entry"))
        return text;
    QString kept;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !LineStream::isLineBreak(text.at(end)))
            ++end;
        if (end < text.size())
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (line.contains(u"skipping cookie file entry"))
            ++skipped;
        else
            kept += line;
        start = end;
    }
    return kept;
}

QString takeProxyArgument(QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--proxy"));
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    const QString proxy = arguments.at(at + 1);
    arguments.remove(at, 2);
    return proxy;
}

CookiesCopy makePrivateProxyConfig(const QString &proxy, const QString &folder)
{
    // One option line of a yt-dlp configuration file, which yt-dlp splits
    // the way a POSIX shell does: inside single quotes nothing is special.
    QString quoted = proxy;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    const QByteArray text = QByteArrayLiteral("--proxy '") + quoted.toUtf8() + QByteArrayLiteral("'\n");
    return makePrivateFile(text, folder, proxyConfigPrefix, proxyConfigSuffix);
}

namespace {

// A proxy's password and its user:password pair, as written and decoded:
// yt-dlp may print either on its own.
QStringList proxyCredentials(const QString &proxy)
{
    // Taken from the text itself: a parser would write it back otherwise.
    const qsizetype scheme = proxy.indexOf(QLatin1String("://"));
    const qsizetype hostStart = proxy.indexOf(u'/', scheme < 0 ? 0 : scheme + 3);
    const QString authority = proxy.mid(scheme < 0 ? 0 : scheme + 3,
                                        hostStart < 0 ? -1 : hostStart - (scheme + 3));
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at < 0)
        return {};
    const QString userInfo = authority.left(at);
    const qsizetype colon = userInfo.indexOf(u':');
    if (colon < 0 || colon + 1 == userInfo.size())
        return {};
    const QString password = userInfo.mid(colon + 1);
    QStringList found{userInfo, password};
    for (const QString &raw : {userInfo, password})
        found << QUrl::fromPercentEncoding(raw.toUtf8());
    return found;
}

// The values of a Netscape cookies file's entries (the seventh field of a
// tab-separated line); short ones are left, they name no session.
QStringList cookieValues(const QByteArray &cookies)
{
    constexpr qsizetype shortestSecret = 8;
    constexpr qsizetype mostValues = 4000;
    QStringList values;
    for (const QByteArray &line : cookies.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() < 7 || line.startsWith('#'))
            continue;
        const QString value = QString::fromUtf8(fields.at(6));
        if (value.size() >= shortestSecret && !values.contains(value))
            values << value;
        if (values.size() >= mostValues)
            break;
    }
    return values;
}

} // namespace

// Texts of the request that must never reach the debug log.
QStringList YtdlpManager::connectionSecrets(const DownloadRequest &request,
                                             const QString &cookiesCopyPath)
{
    QStringList secrets;
    if (request.useProxy) {
        for (const QString &proxy : parseProxyList(request.proxyURL))
            secrets << proxy << proxyCredentials(proxy);
        for (const QString &piece : request.proxyURL.split(QLatin1Char(',')))
            secrets << piece.trimmed();
    }
    if (request.useCookies) {
        secrets << request.cookiesFilePath << request.cookiesFilePath.trimmed() << cookiesCopyPath;
    }
    if (const QStringList browser = browserCookiesArguments(request); !browser.isEmpty()) {
        // The value first: it holds the profile folder.
        secrets << browser.last() << request.browserCookies.profile;
    }
    secrets.removeAll(QString());
    return secrets;
}

namespace {

// The quoted or plain file name after `marker` in `line`, or empty.
QString nameAfter(QStringView line, QStringView marker)
{
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return {};
    QStringView rest = line.mid(at + marker.size()).trimmed();
    if (rest.size() >= 2 && rest.front() == u'"' && rest.back() == u'"')
        rest = rest.mid(1, rest.size() - 2);
    return rest.toString();
}

// The files a piece of yt-dlp's output says it is creating: each stream's
// download, the merger's and the extractor's targets, thumbnails. A file
// that is there already is announced as "already been downloaded" instead.
QStringList createdFileNames(QStringView text)
{
    QStringList names;
    forEachLine(text, [&names](QStringView line) {
        QString name;
        if (line.contains(u"Destination: "))
            name = nameAfter(line, u"Destination: ");
        else if (line.contains(u"Merging formats into "))
            name = nameAfter(line, u"Merging formats into ");
        else if (line.contains(u"Writing video thumbnail") && line.contains(u" to: "))
            name = nameAfter(line, u" to: ");
        if (!name.isEmpty())
            names << name;
    });
    return names;
}

} // namespace

void removePartialFiles(const QString &folder, const QStringList &names,
                        const QSet<QString> &protectedPaths)
{
    const QDir dir(folder);
    QSet<QString> done;
    for (const QString &named : names) {
        const QString file = QFileInfo(named).fileName();
        if (file.isEmpty() || file == QLatin1String("..") || done.contains(file))
            continue;
        done.insert(file);
        const QFileInfo info(file);
        const QString suffix = info.suffix();
        QStringList candidates{file, file + QStringLiteral(".part"), file + QStringLiteral(".ytdl")};
        if (!suffix.isEmpty())
            candidates << info.completeBaseName() + QStringLiteral(".temp.") + suffix;
        candidates << dir.entryList({file + QStringLiteral(".part-Frag*")}, QDir::Files | QDir::Hidden);
        for (const QString &candidate : candidates) {
            const QFileInfo target(dir.filePath(candidate));
            if (!target.isFile() || target.isSymLink()
                || protectedPaths.contains(target.absoluteFilePath())
                || protectedPaths.contains(target.canonicalFilePath()))
                continue;
            QFile::remove(target.filePath());
        }
    }
}

namespace {

// The file a download ended with, in the output folder.
struct SavedFile
{
    QString name;
    bool wasAlreadyThere = false;
};

// Says once per run that its journal could not be written: a kill would
// then leave its partial files to the user.
struct JournalFailureLog
{
    QString id;
    bool said = false;

    void note(const file_writer::Written &written)
    {
        if (written.ok() || std::exchange(said, true))
            return;
        logDownload(QStringLiteral("Download %1 could not record its files: %2")
                        .arg(id, written.reason()));
    }
};

// Ended by a signal from outside (a Stop, the quit), not by a fault of its own.
bool endedFromOutside(const ChildEnding &ending)
{
    if (ending.ownerGone && !ending.succeeded())
        return true;
    if (ending.kind != ChildEnding::Kind::Signalled || ending.timedOut)
        return false;
    return ending.signal == SIGTERM || ending.signal == SIGKILL || ending.signal == SIGINT
        || ending.signal == SIGHUP;
}

// Takes the lines that begin with `marker` out of `piece`; their rest.
QStringList takeMarkedLines(QString &piece, const QString &marker)
{
    QStringList marked;
    if (!piece.contains(marker))
        return marked;
    QString kept;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= piece.size(); ++i) {
        if (i < piece.size() && !LineStream::isLineBreak(piece[i]))
            continue;
        const QStringView line = QStringView(piece).mid(start, i - start);
        if (line.startsWith(marker))
            marked << line.mid(marker.size()).toString();
        else
            kept += piece.mid(start, std::min(i + 1, piece.size()) - start);
        start = i + 1;
    }
    piece = kept;
    return marked;
}

// yt-dlp's arguments for a run in `folder` that prints `marker` and the
// path of each file once it is final. The folder is named relative to the
// output folder, yt-dlp's working directory: yt-dlp expands "$NAME" and "~"
// in a path it is given, and the user's folder may hold them.
QStringList runFolderArguments(const RunFolder &folder, const QString &marker)
{
    return {QStringLiteral("-P"), QStringLiteral("home:") + QFileInfo(folder.path()).fileName(),
            QStringLiteral("--print-to-file"), QStringLiteral("after_move:") + marker
                + QStringLiteral("%(filepath)s"),
            QStringLiteral("/dev/stdout")};
}

QCoro::Task<void> removeRunFolder(QString path)
{
    // A named future: g++ 12 mishandles temporaries inside co_await.
    QFuture<void> removing = QtConcurrent::run([path] { RunFolder::removeFolder(path); });
    co_await removing;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

int YtdlpManager::removeUnusedCookiesCopies(const QString &folder)
{
    int removed = 0;
    const QStringList names = QDir(folder).entryList(
        {cookiesCopyPrefix + u'*' + cookiesCopySuffix, proxyConfigPrefix + u'*' + proxyConfigSuffix},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray native = QFile::encodeName(folder + u'/' + name);
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A running download holds its copy locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, native)
            && ::unlink(native.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void YtdlpManager::validateOutputFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (const int err = makeFolders(native))
            throw Error::storageWrite(err);
    }
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        logDownload(QStringLiteral("Output folder is unavailable: ") + path);
        throw makeError(YtdlpError::outputFolderUnavailable);
    }
    if (::access(native.constData(), W_OK) != 0) {
        logDownload(QStringLiteral("Output folder is not writable: ") + path);
        throw makeError(YtdlpError::outputFolderNotWritable);
    }
}

QString YtdlpManager::redactedArguments(const QStringList &arguments)
{
    QStringList shown;
    shown.reserve(arguments.size());
    bool redactNext = false;
    for (const QString &argument : arguments) {
        if (redactNext) {
            shown << QStringLiteral("<redacted>");
            redactNext = false;
            continue;
        }
        shown << argument;
        redactNext = argument == QLatin1String("--proxy") || argument == QLatin1String("--cookies")
            || argument == QLatin1String("--cookies-from-browser")
            || argument == QLatin1String("--config-locations");
    }
    return shown.join(QLatin1Char(' '));
}

QList<double> YtdlpManager::progressValues(const QString &text)
{
    QList<double> values;
    forEachLine(text, [&](QStringView line) {
        if (const auto value = lineProgress(line))
            values.append(*value);
    });
    return values;
}

QStringList YtdlpManager::statusMessages(const QString &text)
{
    QStringList messages;
    forEachLine(text, [&](QStringView line) {
        // Most lines are progress lines, which never give a status line;
        // a file found there already is news, though it carries the marker,
        // and so is an entry the download archive holds.
        if (line.contains(u"[download]", Qt::CaseInsensitive)) {
            if (line.contains(u"has already been downloaded"))
                messages.append(tr("This item is already downloaded."));
            else if (const auto archived = archivedEntry(line.trimmed().toString()))
                messages.append(alreadyDownloadedLine(*archived));
            return;
        }
        if (auto message = statusMessage(line.toString()))
            messages.append(std::move(*message));
    });
    return messages;
}

std::optional<QString> YtdlpManager::statusMessage(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = trimmed.toLower();
    const auto has = [&lower](const char *word) { return lower.contains(QLatin1String(word)); };
    if (const auto archived = archivedEntry(trimmed))
        return alreadyDownloadedLine(*archived);
    if (has("[download]"))
        return std::nullopt;
    if (has("destination:"))
        return tr("Preparing output file...");
    if (has("merging formats") || has("extracting audio") || has("post-process")
        || has("postprocess"))
        return tr("Processing media...");
    if (has("embedding") || has("thumbnail"))
        return tr("Adding media details...");
    if (has("already been downloaded"))
        return tr("This item is already downloaded.");
    // yt-dlp reading the chosen browser's store is no sign of a problem:
    // "[Cookies] Extracting cookies from firefox", "Extracted 3 cookies from chrome".
    static const QRegularExpression browserStore(QStringLiteral(
        "^(\\[cookies\\] )?extract(ing|ed \\d+) cookies from "
        "(firefox|chrome|chromium|brave|edge|opera|vivaldi|safari|whale)\\b"));
    if (browserStore.match(lower).hasMatch())
        return tr("Reading the browser's cookies...");
    if (has("sign in") || has("cookies") || has("login"))
        return tr("This item needs account access. Add a cookies.txt file and try again.");
    if (has("proxy"))
        return tr("Proxy connection failed. Please check the proxy address and try again.");
    if (has("error:") || has("unable to"))
        return errorLineMessage(trimmed);
    return std::nullopt;
}

std::optional<QString> YtdlpManager::archivedEntry(const QString &line)
{
    // "[download] <title> has already been recorded in the archive", or
    // "[<extractor>] <id>: has already ..." when the link alone names it.
    static const QLatin1String marker(" has already been recorded in the archive");
    const qsizetype at = line.indexOf(marker);
    const qsizetype close = line.indexOf(u']');
    if (at < 0 || !line.startsWith(u'[') || close < 0 || close > at)
        return std::nullopt;
    QString name = line.mid(close + 1, at - close - 1).trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

ChildRun YtdlpManager::downloadRun(const QStringList &arguments, const QString &folder,
                                   const PreparedDownload &prepared) const
{
    ChildRun run;
    run.program = fileManager.ytDlpPath;
    run.arguments = arguments;
    run.tool = ChildTool::YtDlp;
    run.workingDirectory = folder;
    // yt-dlp finds the JavaScript runtime kept in the tools folder.
    run.environment = ProcessLauncher::environmentWithFolderFirst(fileManager.toolsFolderPath);
    run.redactions = prepared.redactions;
    return run;
}

void DownloadLines::note(const QString &line)
{
    if (YtdlpManager::isAlreadyDownloadedLine(line))
        alreadyDownloaded = line;
    else if (line == YtdlpManager::tr("Preparing output file..."))
        wroteFile = true;
}

QString YtdlpManager::alreadyDownloadedLine(const QString &title)
{
    return tr("Already downloaded: %1").arg(title);
}

bool YtdlpManager::isAlreadyDownloadedLine(const QString &line)
{
    // The line as alreadyDownloadedLine makes it, in whatever language.
    const QString form = tr("Already downloaded: %1");
    const qsizetype at = form.indexOf(QLatin1String("%1"));
    if (at < 0)
        return false;
    const QString before = form.left(at);
    const QString after = form.mid(at + 2);
    return !(before + after).isEmpty() && line.size() >= before.size() + after.size()
        && line.startsWith(before) && line.endsWith(after);
}

QString YtdlpManager::errorLineMessage(const QString &line)
{
    // A full disk or a name too long is no fault of the link: said first
    // as the failure itself will say it.
    const DownloadFailure failure = classifyDownloadFailure(line);
    if (failure.kind == DownloadFailureKind::noSpaceLeft
        || failure.kind == DownloadFailureKind::fileNameTooLong)
        return failure.sentence;
    const QString lower = line.toLower();
    const auto has = [&lower](const char *word) { return lower.contains(QLatin1String(word)); };
    if (has("unsupported url"))
        return tr("This link is not supported.");
    if (has("private video") || has("unavailable"))
        return tr("This media is unavailable.");
    if (has("network") || has("timed out") || has("connection"))
        return tr("Network connection failed. Please check your connection and try again.");
    return tr("The download could not continue. Please check the link and try again.");
}

namespace {

// "[info] x: Downloading 1 format(s): 137+140" names the streams to come.
std::optional<int> announcedStreams(QStringView line)
{
    const qsizetype at = line.indexOf(u"format(s): ");
    if (at < 0 || !line.contains(u"[info]"))
        return std::nullopt;
    const QStringView formats = line.mid(at + 11).trimmed();
    if (formats.isEmpty())
        return std::nullopt;
    return int(formats.count(u'+')) + 1;
}

// A stream's percent as a part of the whole download, never lower than
// what was shown before.
double overallPercent(DownloadOutputState &state, double streamPercent)
{
    const int streams = std::max(1, state.streams);
    const int done = std::clamp(state.stream, 0, streams - 1);
    const double value = (done * 100.0 + streamPercent) / streams;
    state.overall = std::max(state.overall, std::clamp(value, 0.0, 100.0));
    return state.overall;
}

// "[download] Downloading item 2 of 3" (older releases: "video 2 of 3").
std::optional<std::pair<int, int>> playlistEntry(QStringView line)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\[download\] Downloading (?:item|video) (\d+) of (\d+))"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair{match.captured(1).toInt(), match.captured(2).toInt()};
}

// The title in a file name the output template made: without its folder,
// extension, stream suffix (".f137") and id (" [abc]").
QString titleOfFile(const QString &path)
{
    static const QRegularExpression tail(QStringLiteral(R"((\.f\d+)?( \[[^\]]+\])?$)"));
    QString title = QFileInfo(path).completeBaseName();
    title.remove(tail);
    return title;
}

// The file an entry's line names: its first destination, or the file
// yt-dlp found there already.
QString entryFile(QStringView line)
{
    if (line.contains(u"Destination: "))
        return nameAfter(line, u"Destination: ");
    if (line.contains(u"has already been downloaded")) {
        QStringView rest = line.mid(line.indexOf(u']') + 1).trimmed();
        return rest.left(rest.indexOf(u" has already been downloaded")).toString();
    }
    return {};
}

} // namespace

void YtdlpManager::handleDownloadOutput(const QString &text, DownloadOutputState &state,
                                        const ProgressHandler &progressHandler,
                                        const LogHandler &logHandler)
{
    // A handler may end the engine's owner; stop as soon as that happens.
    const QPointer<YtdlpManager> self(this);
    QList<double> values;
    QStringList entryLines;
    forEachLine(text, [&](QStringView line) {
        if (const auto entry = playlistEntry(line)) {
            // The next entry of a playlist counts from 0 again.
            std::tie(state.entry, state.entries) = *entry;
            state.entryNamed = false;
            state.stream = -1;
            state.overall = 0;
            state.lastLoggedProgress = -1;
            return;
        }
        if (state.entries > 0 && !state.entryNamed) {
            if (const QString file = entryFile(line); !file.isEmpty()) {
                state.entryNamed = true;
                ++state.namedEntries;
                entryLines << tr("Entry %1 of %2: %3").arg(state.entry).arg(state.entries).arg(titleOfFile(file));
            }
        }
        if (line.contains(u"[download]")) {
            if (line.contains(u"Destination: "))
                ++state.stream;
            if (const auto printed = lineProgress(line))
                values << overallPercent(state, std::clamp(*printed, 0.0, 100.0));
        } else if (const auto streams = announcedStreams(line)) {
            // The next item of a playlist counts from 0 again.
            if (state.stream >= 0) {
                state.stream = -1;
                state.overall = 0;
            }
            state.streams = *streams;
        }
    });
    for (const QString &line : entryLines) {
        if (logHandler)
            logHandler(line);
        if (!self)
            return;
    }
    for (const double value : values) {
        state.sawProgress = true;
        if (progressHandler)
            progressHandler(value);
        if (!self)
            return;
        const int percent = int(std::floor(value));
        if (percent == state.lastLoggedProgress)
            continue;
        if (percent <= 98 && percent % 5 != 0)
            continue;
        state.lastLoggedProgress = percent;
        if (logHandler)
            logHandler(tr("Downloading... %1%").arg(percent));
        if (!self)
            return;
    }
    for (const QString &message : statusMessages(text)) {
        // The thumbnail is fetched before anything downloads; it is added
        // to the file afterwards. A line is said once in a row.
        if (message == state.lastStatus
            || (!state.sawProgress && message == QLatin1String("Adding media details...")))
            continue;
        state.lastStatus = message;
        if (logHandler)
            logHandler(message);
        if (!self)
            return;
    }
}

YtdlpManager::YtdlpManager(QObject *parent) : QObject(parent) {}

// Running downloads name the engine as their children's owner: those
// children end with it.
YtdlpManager::~YtdlpManager() = default;

QCoro::Task<std::shared_ptr<YtdlpManager::PreparedDownload>> YtdlpManager::prepareDownload(DownloadRequest request)
{
    auto prepared = std::make_shared<PreparedDownload>();
    prepared->id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString &id = prepared->id;

    if (!FileManagerHelper::isToolUsable(fileManager.ytDlpPath)) {
        logDownload(QStringLiteral("Download component missing at %1.").arg(fileManager.ytDlpPath));
        throw makeError(YtdlpError::ytDlpNotFound);
    }
    if (!FileManagerHelper::isToolUsable(fileManager.ffmpegPath)
        || !FileManagerHelper::isToolUsable(fileManager.ffprobePath)) {
        logDownload(QStringLiteral("Media components missing. ffmpeg: %1, ffprobe: %2.")
                        .arg(fileManager.ffmpegPath, fileManager.ffprobePath));
        throw makeError(YtdlpError::ffmpegNotFound);
    }
    validateOutputFolder(request.outputPath);
    if (const std::optional<YtdlpError> connection = connectionOptionsError(request))
        throw makeError(*connection);

    const QPointer<YtdlpManager> self(this);

    // The cookies pair is added only when the path exists exactly as given;
    // yt-dlp then gets a private copy that it may overwrite.
    QStringList secretCookieValues;
    const bool passCookies = request.useCookies && QFileInfo::exists(request.cookiesFilePath);
    if (passCookies) {
        QCoro::Task<user_file::Read> reading =
            user_file::read(request.cookiesFilePath, maximumCookiesFileSize);
        const user_file::Read cookies = co_await std::move(reading);
        if (!self)
            throw makeError(YtdlpError::downloadFailed);
        if (!cookies.ok()) {
            logDownload(QStringLiteral("Download %1 could not read the cookies file: %2")
                            .arg(id, cookies.reason()));
            throw makeError(YtdlpError::cookiesFileNotFound);
        }
        secretCookieValues = cookieValues(cookies.data);
        const QString folder = fileManager.tempFolderPath;
        // A named future: g++ 12 mishandles temporaries inside co_await.
        QFuture<std::shared_ptr<CookiesCopy>> copying = QtConcurrent::run([data = cookies.data, folder] {
            return std::make_shared<CookiesCopy>(makePrivateCookiesCopy(data, folder));
        });
        prepared->cookiesCopy = std::move(*(co_await copying));
        if (!self)
            throw makeError(YtdlpError::downloadFailed);
        if (prepared->cookiesCopy.path.isEmpty()) {
            const int err = prepared->cookiesCopy.errnoValue;
            logDownload(QStringLiteral("Download %1 could not copy the cookies file: %2")
                            .arg(id, err ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("no file")));
            // A full or read-only data folder is no fault of the cookies file.
            if (err)
                throw Error::storageWrite(err);
            throw makeError(YtdlpError::cookiesFileNotFound);
        }
    }

    // A store that cannot be read ends the download: it would otherwise
    // run without the cookies the user chose.
    QCoro::Task<QString> checking = checkBrowserCookies(request.options(), QStringLiteral("Download %1 cannot use the browser's cookies: ").arg(id));
    if (const QString problem = co_await std::move(checking); !problem.isEmpty())
        throw browserCookiesError(problem);
    if (!self)
        throw makeError(YtdlpError::downloadFailed);

    DownloadOptions passed = request.options();
    passed.useCookies = passCookies;
    passed.cookiesFilePath = prepared->cookiesCopy.path;
    prepared->arguments = QStringList{ignoreConfigArgument} + buildArguments(passed);
    if (request.sleepRequestsSeconds > 0) {
        prepared->arguments << QStringLiteral("--sleep-requests")
                            << QString::number(request.sleepRequestsSeconds, 'g', 4);
    }
    // The proxy (and any password in it) goes into a private file.
    if (const QString proxy = takeProxyArgument(prepared->arguments); !proxy.isEmpty()) {
        const QString folder = fileManager.tempFolderPath;
        QFuture<std::shared_ptr<CookiesCopy>> writing = QtConcurrent::run([proxy, folder] {
            return std::make_shared<CookiesCopy>(makePrivateProxyConfig(proxy, folder));
        });
        prepared->proxyConfig = std::move(*(co_await writing));
        if (!self)
            throw makeError(YtdlpError::downloadFailed);
        if (prepared->proxyConfig.path.isEmpty()) {
            const int err = prepared->proxyConfig.errnoValue;
            logDownload(QStringLiteral("Download %1 could not write its proxy settings: %2")
                            .arg(id, err ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("no file")));
            if (err)
                throw Error::storageWrite(err);
            throw makeError(YtdlpError::downloadFailed);
        }
        prepared->arguments << QStringLiteral("--config-locations") << prepared->proxyConfig.path;
    }
    prepared->arguments << runtimeArguments(fileManager);
    // The user's plugins (PO-token providers); a folder yt-dlp cannot take
    // is left out, so the run goes on without them.
    prepared->arguments << pluginFolderArguments(fileManager);
    prepared->redactions = connectionSecrets(request, prepared->cookiesCopy.path) + secretCookieValues;
    co_return prepared;
}

QCoro::Task<void> YtdlpManager::downloadVideo(DownloadRequest request,
                                              ProgressHandler progressHandler,
                                              LogHandler logHandler)
{
    // The desktop stays awake until this call ends, however it ends.
    const SleepInhibitor::Hold awake = SleepInhibitor::hold();
    const QString url = request.url.trimmed();
    const QPointer<YtdlpManager> self(this);
    const QString ytDlpPath = fileManager.ytDlpPath;
    const QString versionText = ytDlpDescription(ytDlpPath);
    // However it ends, the download leaves its records for the history.
    const QString marker = DownloadRecorder::randomMarker();
    DownloadRecorder recorder(request, url, marker, versionText);
    const auto recordEnd = [&recorder](const Error &error) {
        recorder.finish(error == makeError(YtdlpError::downloadStopped)
                            ? DownloadRecord::Outcome::stopped
                            : DownloadRecord::Outcome::failed,
                        error.description());
        return error;
    };
    QCoro::Task<std::shared_ptr<PreparedDownload>> preparing = prepareDownload(request);
    std::shared_ptr<PreparedDownload> prepared;
    try {
        prepared = co_await std::move(preparing);
    } catch (const Error &error) {
        throw recordEnd(error);
    }
    if (!self)
        throw recordEnd(makeError(YtdlpError::downloadStopped));
    const QString id = prepared->id;
    const RunFolder runFolder(request.outputPath);
    if (runFolder.path().isEmpty()) {
        logDownload(QStringLiteral("Download %1 could not make its folder in %2: %3")
                        .arg(id, request.outputPath, errnoText(runFolder.error())));
        throw recordEnd(Error::storageWrite(runFolder.error()));
    }
    const QString savedMarker = BatchOutput::randomWord() + QStringLiteral(" saved ");
    QStringList arguments = prepared->arguments;
    arguments << runFolderArguments(runFolder, savedMarker);
    if (!request.playlistItems.isEmpty())
        arguments << QStringLiteral("--playlist-items") << request.playlistItems;
    arguments << DownloadRecorder::arguments(marker) << QStringLiteral("--") << url;

    logDownload(QStringLiteral("Starting download %1. Output folder: %2").arg(id, request.outputPath));
    youtube_record::noteLink(url);
    logDownload(QStringLiteral("Download %1 arguments: %2").arg(id, redactedArguments(arguments)));

    // This run's own state: a stopped run still reporting back touches
    // nothing of the next one.
    ProcessOutputCollector collector(QStringLiteral("DownloadOutput"), outputBound);
    DownloadOutputState state;
    SavedFile saved;
    // What this run creates outlives an application killed meanwhile.
    DownloadJournal journal(fileManager.tempFolderPath, runFolder.path());
    JournalFailureLog journalLog{id};
    int skippedCookieLines = 0;
    int moveError = 0;
    const auto fileFinished = [&runFolder, &saved, &moveError, &logHandler, &recorder,
                               id](const QString &file) {
        const RunFolder::Moved moved = runFolder.moveOut(file);
        recorder.fileMoved(moved);
        if (moved.error != 0) {
            logDownload(QStringLiteral("Download %1 could not move %2 into the output folder: %3")
                            .arg(id, file, errnoText(moved.error)));
            moveError = moved.error;
            return;
        }
        if (moved.path.isEmpty())
            return;
        saved = {QFileInfo(moved.path).fileName(), moved.wasAlreadyThere};
        // The user's file of that name stays as it was.
        if (moved.wasAlreadyThere && logHandler)
            logHandler(tr("This item is already downloaded."));
    };
    const auto deliver = [self, &collector, &state, &progressHandler, &logHandler,
                          &journal, &journalLog, &savedMarker, &fileFinished,
                          &skippedCookieLines, &recorder](const QString &output) {
        // yt-dlp quotes every cookies line it cannot read; a file chosen by
        // mistake (notes with a password) must not reach the log that way.
        QString piece = withoutCookieWarnings(output, skippedCookieLines);
        const QStringList finished = takeMarkedLines(piece, savedMarker);
        for (const QString &file : finished)
            fileFinished(file);
        piece = recorder.take(piece);
        if (piece.isEmpty())
            return;
        collector.append(piece);
        const QStringList created = createdFileNames(piece);
        if (!created.isEmpty())
            journalLog.note(journal.add(created));
        if (self)
            self->handleDownloadOutput(piece, state, progressHandler, logHandler);
    };

    ChildRun run = downloadRun(arguments, request.outputPath, *prepared);
    run.onStandardOutput = deliver;
    run.onStandardError = deliver;
    run.owner = this;
    QCoro::Task<ChildEnding> running = runChild(std::move(run));
    const ChildEnding ending = co_await std::move(running);
    // From here on the engine may be gone: only locals are used.
    if (skippedCookieLines > 0)
        logDownload(QStringLiteral("Download %1: yt-dlp skipped %2 cookie lines.")
                        .arg(id)
                        .arg(skippedCookieLines));

    // Whatever the ending, what is left in the run's folder is partial.
    QCoro::Task<void> removing = removeRunFolder(runFolder.path());
    co_await std::move(removing);

    if (ending.kind == ChildEnding::Kind::FailedToStart) {
        const Error error = Error::posix(ending.startErrno);
        logDownload(QStringLiteral("Download %1 (%2) failed to start: %3").arg(id, versionText, error.description()));
        throw recordEnd(error);
    }
    if (endedFromOutside(ending)) {
        logDownload(QStringLiteral("Download %1 was stopped. Last output: %2")
                        .arg(id, collector.lastCharacters(failureTailLength)));
        throw recordEnd(makeError(YtdlpError::downloadStopped));
    }
    if (!ending.succeeded()) {
        const int status = ending.kind == ChildEnding::Kind::Signalled ? ending.signal
                                                                       : ending.exitStatus;
        logDownload(QStringLiteral("Download %1 (%2) failed with status %3. Last output: %4")
                        .arg(id, versionText)
                        .arg(status)
                        .arg(collector.lastCharacters(failureTailLength)));
        // A stop (a signal) is no news about the link; an exit tells why.
        if (ending.kind == ChildEnding::Kind::Signalled)
            throw recordEnd(makeError(YtdlpError::downloadFailed));
        // The output reached the collector with the request's secrets redacted.
        const DownloadFailure failure = classifyDownloadFailure(collector.output());
        youtube_record::noteFailure(url, failure);
        logDownload(QStringLiteral("Download %1 failure: %2%3")
                        .arg(id, downloadFailureKindName(failure.kind),
                             failure.matchedLine.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" (") + failure.matchedLine + QLatin1Char(')')));
        // A partial file on a full disk took no more room than until the
        // run's folder went, above.
        throw recordEnd(failure.toError());
    }
    if (ending.ownerGone)
        throw recordEnd(makeError(YtdlpError::downloadStopped));
    if (moveError != 0)
        throw recordEnd(Error::storageWrite(moveError));
    logDownload(QStringLiteral("Download %1 completed successfully.").arg(id));
    recorder.finish(DownloadRecord::Outcome::saved);
    if (self && state.namedEntries > 1)
        emit self->downloadSavedEntries(QDir(request.outputPath).absolutePath(), state.namedEntries);
    else if (self && !saved.name.isEmpty())
        emit self->downloadSaved(QDir(request.outputPath).absoluteFilePath(saved.name),
                                 saved.wasAlreadyThere);
}

QCoro::Task<BatchEnding> YtdlpManager::downloadBatch(DownloadRequest request, QStringList links,
                                                     QStringList extraArguments,
                                                     BatchHandlers handlers)
{
    const SleepInhibitor::Hold awake = SleepInhibitor::hold();
    const QPointer<YtdlpManager> self(this);
    const QString ytDlpPath = fileManager.ytDlpPath;
    QCoro::Task<std::shared_ptr<PreparedDownload>> preparing = prepareDownload(request);
    const std::shared_ptr<PreparedDownload> prepared = co_await std::move(preparing);
    if (!self)
        throw makeError(YtdlpError::downloadStopped);
    const QString id = prepared->id;
    const RunFolder runFolder(request.outputPath);
    if (runFolder.path().isEmpty()) {
        logDownload(QStringLiteral("Download %1 could not make its folder in %2: %3")
                        .arg(id, request.outputPath, errnoText(runFolder.error())));
        throw Error::storageWrite(runFolder.error());
    }

    // Each item keeps its own output, so its failure is told from what
    // yt-dlp printed for it alone; the run's tail below copies every line
    // to the debug log once.
    struct Item
    {
        Item() : collector(QStringLiteral("DownloadOutput"), outputBound, false) {}
        ProcessOutputCollector collector;
        DownloadOutputState state;
        QStringList createdFiles;
        std::optional<DownloadRecorder> recorder;
    };
    std::vector<std::unique_ptr<Item>> items;
    const QString marker = DownloadRecorder::randomMarker();
    const QString versionText = ytDlpDescription(ytDlpPath);
    for (qsizetype i = 0; i < links.size(); ++i) {
        items.push_back(std::make_unique<Item>());
        items.back()->recorder.emplace(request, links.at(i), marker, versionText);
    }
    DownloadJournal journal(fileManager.tempFolderPath, runFolder.path());

    BatchOutput::Handlers mapped;
    mapped.started = [&handlers](int item) {
        if (handlers.started)
            handlers.started(item);
    };
    JournalFailureLog journalLog{id};
    mapped.line = [self, &items, &handlers, &journal, &journalLog](int item, const QString &line) {
        Item &state = *items[size_t(item)];
        if (state.recorder->takeLine(line))
            return;
        state.collector.append(line + u'\n');
        const QStringList created = createdFileNames(line);
        if (!created.isEmpty()) {
            state.createdFiles << created;
            journalLog.note(journal.add(created));
        }
        if (!self)
            return;
        const ProgressHandler progress = [&handlers, item](double value) {
            if (handlers.progress)
                handlers.progress(item, value);
        };
        const LogHandler log = [&handlers, item](const QString &text) {
            if (handlers.log)
                handlers.log(item, text);
        };
        self->handleDownloadOutput(line, state.state, progress, log);
    };
    mapped.ended = [&items, &handlers, &journal, &journalLog, &runFolder, id](int item, bool failed,
                                                                            const QString &file) {
        Item &state = *items[size_t(item)];
        BatchHandlers::ItemEnd end;
        if (failed) {
            const DownloadFailure found = classifyDownloadFailure(state.collector.output());
            logDownload(QStringLiteral("Download %1 item %2 failure: %3").arg(id).arg(item + 1)
                            .arg(downloadFailureKindName(found.kind)));
            end.failure = found.toError();
            // Its partial files stay in the run's folder until the run ends;
            // on a full disk they go at once.
            if (found.kind == DownloadFailureKind::noSpaceLeft) {
                QFuture<void> removing = QtConcurrent::run([folder = runFolder.path(), created = state.createdFiles] {
                    removePartialFiles(folder, created);
                });
                Q_UNUSED(removing);
            }
            state.recorder->finish(DownloadRecord::Outcome::failed, end.failure->description());
        } else {
            // Final now: before anyone can call the entry Completed, no
            // sweep may take its file any more.
            journalLog.note(journal.finish(state.createdFiles));
            const RunFolder::Moved moved = runFolder.moveOut(file);
            if (moved.error != 0) {
                logDownload(QStringLiteral("Download %1 item %2 could not move %3 into the output folder: %4")
                                .arg(id).arg(item + 1).arg(file, errnoText(moved.error)));
                end.failure = Error::storageWrite(moved.error);
            }
            end.file = moved.path;
            end.wasAlreadyThere = moved.wasAlreadyThere;
            // The user's file of that name stays as it was.
            if (moved.wasAlreadyThere && handlers.log)
                handlers.log(item, tr("This item is already downloaded."));
            state.recorder->fileMoved(moved);
            if (end.failure)
                state.recorder->finish(DownloadRecord::Outcome::failed, end.failure->description());
            else
                state.recorder->finish(DownloadRecord::Outcome::saved);
        }
        if (handlers.ended)
            handlers.ended(item, end);
    };
    BatchOutput output(links, std::move(mapped), BatchOutput::randomWord());

    QStringList arguments = prepared->arguments;
    // The record lines come first, so each is the item's before its end marker.
    arguments << QStringLiteral("-P") << QStringLiteral("home:") + QFileInfo(runFolder.path()).fileName()
              << DownloadRecorder::arguments(marker) << QStringLiteral("--ignore-errors")
              << output.markerArguments() << extraArguments
              << QStringLiteral("--");
    for (const QString &link : std::as_const(links))
        arguments << link.trimmed();
    logDownload(QStringLiteral("Starting download %1 of %2 links with %3. Output folder: %4")
                    .arg(id)
                    .arg(links.size())
                    .arg(ytDlpDescription(ytDlpPath), request.outputPath));
    logDownload(QStringLiteral("Download %1 arguments: %2").arg(id, redactedArguments(arguments)));

    ProcessOutputCollector tail(QStringLiteral("DownloadOutput"), failureTailLength);
    ChildRun run = downloadRun(arguments, request.outputPath, *prepared);
    // One pipe keeps yt-dlp's errors in order with its markers.
    run.mergeStandardError = true;
    run.onStandardOutput = [&output, &tail](const QString &piece) {
        tail.append(piece);
        output.feed(piece);
    };
    run.owner = this;
    output.start();
    QCoro::Task<ChildEnding> running = runChild(std::move(run));
    const ChildEnding ending = co_await std::move(running);
    // Whatever the ending, what is left in the run's folder is partial.
    QCoro::Task<void> removing = removeRunFolder(runFolder.path());
    co_await std::move(removing);

    if (ending.kind == ChildEnding::Kind::FailedToStart) {
        const Error error = Error::posix(ending.startErrno);
        logDownload(QStringLiteral("Download %1 failed to start: %2").arg(id, error.description()));
        throw error;
    }
    BatchEnding result;
    result.item = output.current();
    const bool wentThrough = ending.kind == ChildEnding::Kind::Exited
        && (ending.exitStatus == 0 || ending.exitStatus == 1) && !ending.ownerGone;
    if (wentThrough) {
        output.finishAll();
        result.item = -1;
        logDownload(QStringLiteral("Download %1 went through its links (status %2).")
                        .arg(id).arg(ending.exitStatus));
        co_return result;
    }
    logDownload(QStringLiteral("Download %1 ended at item %2. Last output: %3")
                    .arg(id).arg(result.item + 1).arg(tail.lastCharacters(failureTailLength)));
    if (endedFromOutside(ending)) {
        result.kind = BatchEnding::Kind::stopped;
        if (result.item >= 0)
            items[size_t(result.item)]->recorder->finish(DownloadRecord::Outcome::stopped,
                                                         makeError(YtdlpError::downloadStopped).description());
        co_return result;
    }
    result.kind = BatchEnding::Kind::died;
    if (ending.kind == ChildEnding::Kind::Signalled) {
        result.reason = makeError(YtdlpError::downloadFailed);
    } else {
        const QString output = result.item >= 0 ? items[size_t(result.item)]->collector.output()
                                                : tail.output();
        result.reason = classifyDownloadFailure(output).toError();
    }
    if (result.item >= 0)
        items[size_t(result.item)]->recorder->finish(DownloadRecord::Outcome::failed,
                                                     result.reason->description());
    co_return result;
}

void YtdlpManager::cancelActiveDownloads()
{
    // This engine's own downloads only (and the ffmpeg each one runs, which
    // is in its group): the other windows' work goes on.
    logDownload(QStringLiteral("Cancelling active download processes."));
    ProcessLauncher::signalGroupsOf(this, {ChildTool::YtDlp, ChildTool::Ffmpeg}, SIGTERM);
}

void YtdlpManager::cancelAllDownloads()
{
    logDownload(QStringLiteral("Cancelling every download process."));
    ProcessLauncher::signalGroups({ChildTool::YtDlp, ChildTool::Ffmpeg}, SIGTERM);
}

} // namespace vexlo
