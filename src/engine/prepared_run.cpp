/*
 * Does the work that comes before a yt-dlp process starts: it checks tools, folder and options,
 * writes the private files and puts the arguments together. prepareRun goes through these steps in
 * order and throws at the first failure, so a PreparedRun it returns has passed them all. That
 * shared object holds the private files its arguments point to, so it must outlive the child
 * process. childRun then turns it into a process description, to which the caller has already
 * added the links. File work that may be slow is awaited, and the owner is checked again after
 * such waits.
 */
#include "engine/prepared_run.h"

#include "components/component_records.h"
#include "engine/browser_profiles.h"
#include "engine/connection_check.h"
#include "engine/run_secrets.h"
#include "engine/ytdlp_arguments.h"
#include "engine/ytdlp_error.h"
#include "platform/process_launcher.h"
#include "platform/user_file.h"
#include "storage/debug_logger.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlo {

namespace {

void logRun(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("Download"));
}

QString errnoText(int error)
{
    // 0 means the step failed without a system error to name.
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("no file");
}

// Creates `path` and its missing parents; 0 or the errno of the failure.
int makeFolders(const QByteArray &path)
{
    if (path.isEmpty())
        return ENOENT;
    // Tries the full path first and climbs only on ENOENT. For "/a/b/c" with only "/a" there, this
    // fails, the recursion makes "/a/b", and the mkdir at the end makes "c".
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    const int err = errno;
    // Whatever has this name may be a file; validateOutputFolder finds that out with its second
    // stat.
    if (err == EEXIST)
        return 0;
    if (err != ENOENT)
        return err;
    QByteArray parent = path;
    // Without this, the parent of "/a/b/" would come out as "/a/b" and not "/a".
    while (parent.size() > 1 && parent.endsWith('/'))
        parent.chop(1);
    const qsizetype slash = parent.lastIndexOf('/');
    // A relative name without a slash has no parent to create.
    if (slash < 0)
        return err;
    // Keeps the slash of the root: the parent of "/a" is "/", not an empty path.
    parent.truncate(slash == 0 ? 1 : slash);
    // The root is its own parent; stopping here keeps the recursion from going on forever.
    if (parent == path)
        return err;
    if (const int parentErr = makeFolders(parent))
        return parentErr;
    // EEXIST is a success here too: another process may have made the folder since the first try.
    if (::mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

// The components a run of this kind needs; throws when one is missing.
void checkComponents(const FileManagerHelper &fileManager, RunKind kind)
{
    // Each kind of run needs yt-dlp; a probe returns before the media tools are looked at.
    if (!FileManagerHelper::isToolUsable(fileManager.ytDlpPath)) {
        logRun(QStringLiteral("Download component missing at %1.").arg(fileManager.ytDlpPath));
        throw makeError(YtdlpError::ytDlpNotFound);
    }
    if (kind == RunKind::probe)
        return;
    if (!FileManagerHelper::isToolUsable(fileManager.ffmpegPath)
        || !FileManagerHelper::isToolUsable(fileManager.ffprobePath)) {
        logRun(QStringLiteral("Media components missing. ffmpeg: %1, ffprobe: %2.")
                   .arg(fileManager.ffmpegPath, fileManager.ffprobePath));
        throw makeError(YtdlpError::ffmpegNotFound);
    }
}

// A private file written on a worker thread.
template<typename Make>
QCoro::Task<CookiesCopy> madeAside(Make make)
{
    // A named future: g++ 12 mishandles temporaries inside co_await.
    QFuture<std::shared_ptr<CookiesCopy>> making =
        QtConcurrent::run([make] { return std::make_shared<CookiesCopy>(make()); });
    // Moves the result out of the shared object, so the awaiting coroutine becomes its holder.
    co_return std::move(*(co_await making));
}

} // namespace

ChildRun PreparedRun::childRun(const FileManagerHelper &fileManager, const QStringList &withLinks,
                               const QString &folder) const
{
    ChildRun run;
    run.program = fileManager.ytDlpPath;
    // The list is taken as given, without adding the member `arguments`: the caller passes those
    // arguments with its links appended.
    run.arguments = withLinks;
    run.tool = ChildTool::YtDlp;
    run.workingDirectory = folder;
    // yt-dlp finds the JavaScript runtime kept in the tools folder.
    run.environment = ProcessLauncher::environmentWithFolderFirst(fileManager.toolsFolderPath);
    run.redactions = redactions;
    return run;
}

QCoro::Task<std::shared_ptr<PreparedRun>> prepareRun(FileManagerHelper fileManager,
                                                     DownloadRequest request, RunKind kind,
                                                     QPointer<QObject> owner, QString logName)
{
    auto prepared = std::make_shared<PreparedRun>();
    prepared->id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString &id = prepared->id;
    // The QPointer turns null when the owner is destroyed, which can happen whenever this
    // coroutine is suspended. Call this after a co_await and before going on with the run.
    const auto checkOwner = [&owner] {
        if (!owner)
            throw makeError(YtdlpError::downloadFailed);
    };

    // The checks that need no private file come first, so a missing tool or a bad folder ends the
    // run before any secret is written to disk.
    checkComponents(fileManager, kind);
    if (kind == RunKind::download)
        validateOutputFolder(request.outputPath);
    if (const std::optional<YtdlpError> connection = connectionOptionsError(request))
        throw makeError(*connection);

    // The cookies pair is added only when the path exists exactly as given;
    // yt-dlp then gets a private copy that it may overwrite.
    QStringList secretCookieValues;
    // A cookies path that does not exist lets the run go on without cookies; a file that exists
    // but cannot be read ends it below.
    const bool passCookies = request.useCookies && QFileInfo::exists(request.cookiesFilePath);
    if (passCookies) {
        QCoro::Task<user_file::Read> reading =
            user_file::read(request.cookiesFilePath, maximumCookiesFileSize);
        const user_file::Read cookies = co_await std::move(reading);
        checkOwner();
        if (!cookies.ok()) {
            logRun(QStringLiteral("%1 %2 could not read the cookies file: %3")
                       .arg(logName, id, cookies.reason()));
            throw makeError(YtdlpError::cookiesFileNotFound);
        }
        // Collected from the same bytes that are copied, so that the redactions below cover the
        // values yt-dlp receives.
        secretCookieValues = run_secrets::cookieValues(cookies.data);
        QCoro::Task<CookiesCopy> copying =
            madeAside([data = cookies.data, folder = fileManager.tempFolderPath] {
                return makePrivateCookiesCopy(data, folder);
            });
        prepared->cookiesCopy = co_await std::move(copying);
        checkOwner();
        // An empty path marks a failed copy. With an errno it is reported as a storage error,
        // without one as a problem of the cookies file.
        if (prepared->cookiesCopy.path.isEmpty()) {
            const int err = prepared->cookiesCopy.errnoValue;
            logRun(QStringLiteral("%1 %2 could not copy the cookies file: %3")
                       .arg(logName, id, errnoText(err)));
            // A full or read-only data folder is no fault of the cookies file.
            if (err)
                throw Error::storageWrite(err);
            throw makeError(YtdlpError::cookiesFileNotFound);
        }
    }

    // A store that cannot be read ends the run: it would otherwise go on
    // without the cookies the user chose.
    QCoro::Task<QString> checking = checkBrowserCookies(
        request.options(), QStringLiteral("%1 %2 cannot use the browser's cookies: ").arg(logName, id));
    if (const QString problem = co_await std::move(checking); !problem.isEmpty())
        throw browserCookiesError(problem);
    checkOwner();

    // A changed copy of the options: it names the private copy in place of the user's file, and
    // turns cookies off when that file was missing.
    DownloadOptions passed = request.options();
    passed.useCookies = passCookies;
    passed.cookiesFilePath = prepared->cookiesCopy.path;
    // The picks go only into a download's arguments; the pause between requests is added to both
    // kinds.
    prepared->arguments = QStringList{ytdlp_arguments::ignoreConfig}
        + (kind == RunKind::download ? ytdlp_arguments::build(passed, request.picks)
                                    : ytdlp_arguments::probe(passed))
        + ytdlp_arguments::sleepRequests(request.sleepRequestsSeconds);
    // The proxy (and any password in it) goes into a private file.
    if (const QString proxy = ytdlp_arguments::takeProxy(prepared->arguments); !proxy.isEmpty()) {
        QCoro::Task<CookiesCopy> writing =
            madeAside([proxy, folder = fileManager.tempFolderPath] {
                return makePrivateProxyConfig(proxy, folder);
            });
        prepared->proxyConfig = co_await std::move(writing);
        checkOwner();
        // The same split as for the cookies copy, but a failure without an errno becomes
        // downloadFailed, since no file of the user is involved.
        if (prepared->proxyConfig.path.isEmpty()) {
            const int err = prepared->proxyConfig.errnoValue;
            logRun(QStringLiteral("%1 %2 could not write its proxy settings: %3")
                       .arg(logName, id, errnoText(err)));
            if (err)
                throw Error::storageWrite(err);
            throw makeError(YtdlpError::downloadFailed);
        }
        prepared->arguments << ytdlp_arguments::configLocation(prepared->proxyConfig.path);
    }
    prepared->arguments << ytdlp_arguments::runtime(fileManager);
    // The user's plugins (PO-token providers).
    prepared->arguments << ytdlp_arguments::plugins(fileManager);
    // Built last because it needs the path of the cookies copy. The list covers the connection's
    // secrets and the single cookie values, and childRun hands it to the child run.
    prepared->redactions =
        run_secrets::ofConnection(request, prepared->cookiesCopy.path) + secretCookieValues;
    co_return prepared;
}

QCoro::Task<QString> checkBrowserCookies(DownloadOptions options, QString logPrefix)
{
    // Without a chosen browser there is nothing to read, so no worker thread is used.
    if (ytdlp_arguments::browserCookies(options).isEmpty())
        co_return QString();
    const BrowserCookiesChoice choice = options.browserCookies;
    QFuture<QString> checking = QtConcurrent::run([choice] { return browserCookiesProblem(choice); });
    const QString problem = co_await checking;
    if (!problem.isEmpty()) {
        // ofConnection takes a request, so the options are wrapped in one with an empty link. Only
        // the logged line is redacted; the caller gets the problem text as it is.
        const QStringList secrets =
            run_secrets::ofConnection(DownloadRequest::of(QString(), options), QString());
        logRun(logPrefix + run_secrets::redacted(problem, secrets));
    }
    co_return problem;
}

void validateOutputFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // A folder that is not there yet is created with its parents, so a new output path is no
    // error.
    if (::stat(native.constData(), &st) != 0) {
        if (const int err = makeFolders(native))
            throw Error::storageWrite(err);
    }
    // Looks again because makeFolders also accepts EEXIST. With a broken link at the path, the
    // first stat fails and mkdir reports EEXIST, and only this check catches it.
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        logRun(QStringLiteral("Output folder is unavailable: ") + path);
        throw makeError(YtdlpError::outputFolderUnavailable);
    }
    // An existing folder may still be read-only, which would otherwise show only once yt-dlp
    // writes to it.
    if (::access(native.constData(), W_OK) != 0) {
        logRun(QStringLiteral("Output folder is not writable: ") + path);
        throw makeError(YtdlpError::outputFolderNotWritable);
    }
}

QString ytDlpDescription(const QString &ytDlpPath)
{
    const auto version = component_records::recordedVersion(ytDlpPath);
    // Without a recorded version the line reads, for example, "yt-dlp of unknown version, stable
    // channel".
    return QStringLiteral("yt-dlp %1, %2 channel")
        .arg(version.value_or(QStringLiteral("of unknown version")),
             component_records::recordedChannel(ytDlpPath));
}

} // namespace vexlo
