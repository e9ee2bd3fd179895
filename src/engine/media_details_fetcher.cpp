/*
 * Runs yt-dlp to read what a link holds and turns the result into an outcome. A request whose key
 * is already in m_probes waits on that probe's future; otherwise a new probe is entered and
 * runProbe prepares the run, collects the child's output and parses the JSON on a worker thread.
 * Each probe has a token object, and deleting it is how cancel, cancelAll and the fetcher's
 * destruction stop the work. After each co_await in runProbe the fetcher and the token are tested
 * again, since either may be gone by then.
 */
#include "engine/media_details_fetcher.h"

#include "engine/download_failure.h"
#include "engine/prepared_run.h"
#include "engine/run_secrets.h"
#include "engine/ytdlp_arguments.h"
#include "engine/ytdlp_error.h"
#include "engine/ytdlp_manager.h"
#include "platform/child_run.h"
#include "platform/error.h"
#include "storage/debug_logger.h"
#include "storage/process_output_collector.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace vexlo {

namespace {
// Gives the free functions and the coroutines a tr() with the translation context
// "MediaDetailsFetcher".
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(MediaDetailsFetcher)
};
} // namespace

namespace {

// Bounds only the collector of yt-dlp's messages; the JSON on standard output has its own limit,
// maxJsonBytes.
constexpr int outputBound = 60000;

void logProbe(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("Download"));
}

MediaDetailsOutcome failed(const QString &reason)
{
    MediaDetailsOutcome outcome;
    outcome.failure = reason;
    return outcome;
}

MediaDetailsOutcome cancelledOutcome()
{
    MediaDetailsOutcome outcome;
    outcome.cancelled = true;
    return outcome;
}

// Why yt-dlp could not read the link, in plain words: the failure table's
// sentence where a row matches, else yt-dlp's own last error.
QString failureReason(const QString &errorOutput)
{
    const DownloadFailure known = classifyDownloadFailure(errorOutput);
    if (known.kind != DownloadFailureKind::unknown)
        return known.userText();
    QString last;
    // Runs to the end without a break, so that the last line with "ERROR:" wins.
    for (const QString &line : errorOutput.split(u'\n')) {
        if (line.contains(QLatin1String("ERROR:")))
            last = line.trimmed();
    }
    const QString generic = Texts::tr("The link's details could not be read.");
    if (last.isEmpty())
        return generic;
    const QString sentence = YtdlpManager::errorLineMessage(last);
    // An answer equal to the one for an empty line says nothing about this error, so the line
    // itself is used below.
    if (sentence != YtdlpManager::errorLineMessage(QString()))
        return sentence;
    // "ERROR: [generic] page: Unable to download webpage: HTTP Error 404: Not Found"
    static const QRegularExpression prefix(QStringLiteral("^.*ERROR:\\s*(\\[[^\\]]*\\]\\s*)?([^:\\s]+:\\s+)?"));
    QString reason = last;
    // The example above becomes "Unable to download webpage: HTTP Error 404: Not Found": the
    // extractor in brackets and the one word before a colon go too. The generic sentence then
    // loses its full stop and takes this after a colon.
    reason.remove(prefix);
    reason = media_details::oneLine(reason).left(300);
    return reason.isEmpty() ? generic : generic.chopped(1) + QStringLiteral(": ") + reason;
}

} // namespace

// Shared by m_probes and the coroutine that runs the probe, so it outlives its removal from the
// map and even the fetcher, and can still answer the requests that joined it.
struct MediaDetailsFetcher::Probe
{
    QString url;
    // Owned by the fetcher; its deletion stops the probe's child.
    QPointer<QObject> token;
    QPromise<MediaDetailsOutcome> promise;
    QFuture<MediaDetailsOutcome> future;
    bool cancelled = false;
};

MediaDetailsFetcher::MediaDetailsFetcher(QObject *parent) : QObject(parent) {}

// The probes' tokens are children: their children end with them.
MediaDetailsFetcher::~MediaDetailsFetcher() = default;

// Two requests share a probe only when everything compared here is equal. A proxy or cookie file
// that is set but switched off counts as empty, so it does not start a second probe. The null
// character keeps neighbouring parts from running together.
QString MediaDetailsFetcher::keyOf(const QString &url, const DownloadRequest &connection)
{
    return QStringList{url,
                       connection.downloadPlaylists ? QStringLiteral("1") : QStringLiteral("0"),
                       connection.useProxy ? connection.proxyURL : QString(),
                       connection.useCookies ? connection.cookiesFilePath : QString(),
                       ytdlp_arguments::browserCookies(connection).join(QChar(0))}
        .join(QChar(0));
}

QCoro::Task<MediaDetailsOutcome> MediaDetailsFetcher::fetchMediaDetails(QString url,
                                                                        DownloadRequest connection)
{
    url = url.trimmed();
    const QString key = keyOf(url, connection);
    // The joining request gets the same outcome as the first one, a cancelled one included.
    if (const std::shared_ptr<Probe> running = m_probes.value(key)) {
        QFuture<MediaDetailsOutcome> joined = running->future;
        co_return co_await joined;
    }
    auto probe = std::make_shared<Probe>();
    probe->url = url;
    probe->token = new QObject(this);
    probe->promise.start();
    probe->future = probe->promise.future();
    // Entered before runProbe is called, so a request that arrives while the probe is under way
    // finds it. The promise is started by then and its future is ready to be joined.
    m_probes.insert(key, probe);

    const QPointer<MediaDetailsFetcher> self(this);
    QCoro::Task<MediaDetailsOutcome> running = runProbe(url, connection, probe->token);
    MediaDetailsOutcome outcome = co_await std::move(running);
    // A cancel that came too late to stop runProbe still turns its result into a cancelled one.
    if (probe->cancelled || !self)
        outcome = cancelledOutcome();
    probe->promise.addResult(outcome);
    probe->promise.finish();
    // After a cancel the same key may already belong to a newer probe, which must stay in the map;
    // hence the comparison and not just the key.
    if (self && m_probes.value(key) == probe)
        m_probes.remove(key);
    // The pointer is null when a cancel or the fetcher's end has deleted the token already, and
    // deleting null does nothing.
    delete probe->token.data();
    co_return outcome;
}

void MediaDetailsFetcher::cancel(const QString &url)
{
    const QString trimmed = url.trimmed();
    // Walks the values because the key also holds the connection: one link may have several
    // probes, say with and without a proxy, and all of them stop.
    for (auto it = m_probes.begin(); it != m_probes.end();) {
        if (it.value()->url != trimmed) {
            ++it;
            continue;
        }
        // Set before the token goes, so that whatever the deletion wakes finds the probe marked.
        it.value()->cancelled = true;
        delete it.value()->token.data();
        it = m_probes.erase(it);
    }
}

void MediaDetailsFetcher::cancelAll()
{
    for (const std::shared_ptr<Probe> &probe : std::as_const(m_probes)) {
        probe->cancelled = true;
        delete probe->token.data();
    }
    m_probes.clear();
}

QCoro::Task<MediaDetailsOutcome> MediaDetailsFetcher::runProbe(QString url,
                                                               DownloadRequest connection,
                                                               QPointer<QObject> token)
{
    const QPointer<MediaDetailsFetcher> self(this);
    const FileManagerHelper folders = fileManager;
    // Prepared as a download is: the same checks, private files and runtime.
    std::shared_ptr<PreparedRun> prepared;
    try {
        QCoro::Task<std::shared_ptr<PreparedRun>> preparing =
            prepareRun(folders, connection, RunKind::probe, token, QStringLiteral("Media details"));
        prepared = co_await std::move(preparing);
    } catch (...) {
        const Error error = caughtError();
        if (!self || !token)
            co_return cancelledOutcome();
        co_return failed(error.description());
    }
    if (!self || !token)
        co_return cancelledOutcome();
    const QString id = prepared->id;
    // "--" ends the options, so a link that starts with a dash is not read as one.
    const QStringList arguments = prepared->arguments + QStringList{QStringLiteral("--"), url};
    logProbe(QStringLiteral("Media details %1 arguments: %2")
                 .arg(id, run_secrets::redactedArguments(arguments)));

    // The JSON is kept whole up to its bound; yt-dlp's messages are bounded
    // and logged like a download's output.
    QString json;
    bool oversized = false;
    ProcessOutputCollector messages(QStringLiteral("DownloadOutput"), outputBound);
    ChildRun run = prepared->childRun(folders, arguments);
    run.timeLimit = timeLimit;
    run.owner = token;
    run.onStandardOutput = [&json, &oversized](const QString &piece) {
        // Once a piece is refused the flag stays set; a later, smaller piece would otherwise be
        // appended after a gap. The child still runs to its end, and the size is reported only if
        // it succeeds.
        if (oversized || json.size() + piece.size() > media_details::maxJsonBytes) {
            oversized = true;
            return;
        }
        json.append(piece);
    };
    int skippedCookieLines = 0;
    run.onStandardError = [&messages, &skippedCookieLines](const QString &piece) {
        messages.append(run_secrets::withoutCookieWarnings(piece, skippedCookieLines));
    };
    QCoro::Task<ChildEnding> running = runChild(std::move(run));
    const ChildEnding ending = co_await std::move(running);
    if (!self || !token || ending.ownerGone) {
        logProbe(QStringLiteral("Media details %1 stopped.").arg(id));
        co_return cancelledOutcome();
    }
    if (ending.timedOut) {
        logProbe(QStringLiteral("Media details %1 timed out.").arg(id));
        co_return failed(Texts::tr("Reading the link's details took too long."));
    }
    // Comes before the general failure because a child that never started left no messages to
    // explain it, only an errno.
    if (ending.kind == ChildEnding::Kind::FailedToStart)
        co_return failed(Error::posix(ending.startErrno).description());
    if (!ending.succeeded()) {
        logProbe(QStringLiteral("Media details %1 failed. Last output: %2")
                     .arg(id, messages.lastCharacters(4000)));
        co_return failed(failureReason(messages.output()));
    }
    if (oversized)
        co_return failed(Texts::tr("The link's details are too large to read."));

    // The text is moved into the task, which then owns it whatever becomes of this coroutine.
    QFuture<MediaDetailsParse> parsing = QtConcurrent::run([text = std::move(json)] {
        return media_details::parse(text.toUtf8());
    });
    const MediaDetailsParse parsed = co_await parsing;
    // A cancel does not interrupt the parsing; its result is dropped here.
    if (!self || !token)
        co_return cancelledOutcome();
    if (!parsed.error.isEmpty()) {
        logProbe(QStringLiteral("Media details %1 unreadable: %2").arg(id, parsed.error));
        co_return failed(Texts::tr("The link's details could not be read."));
    }
    logProbe(QStringLiteral("Media details %1 read: %2 entries, %3 formats.")
                 .arg(id)
                 .arg(parsed.details.entries.size())
                 .arg(parsed.details.formats.size()));
    MediaDetailsOutcome outcome;
    outcome.details = parsed.details;
    co_return outcome;
}

} // namespace vexlo
