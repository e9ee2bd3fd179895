/*
 * Runs yt-dlp once in verbose simulation and returns what it printed, its redacted command line
 * and how it ended. The request goes through prepareRun as a download, so the same failures are
 * thrown before a process starts. The prepared run stays held here until the child has ended.
 */
#include "engine/readiness_run.h"

#include "engine/prepared_run.h"
#include "engine/run_secrets.h"
#include "engine/ytdlp_manager.h"
#include "storage/debug_logger.h"

#include <QPointer>

namespace vexlo {

namespace {
// Counted in QString's UTF-16 units, not in bytes.
constexpr qsizetype maximumOutput = 512 * 1024;
} // namespace

QCoro::Task<VerboseRun> simulateVerbose(YtdlpManager *engine, DownloadRequest request)
{
    const QPointer<YtdlpManager> self(engine);
    const FileManagerHelper fileManager = engine->fileManager;
    const QString url = request.url.trimmed();
    // Prepared as a download is: the same checks, private files and
    // arguments.
    QCoro::Task<std::shared_ptr<PreparedRun>> preparing =
        prepareRun(fileManager, request, RunKind::download, engine, QStringLiteral("Readiness check"));
    const std::shared_ptr<PreparedRun> prepared = co_await std::move(preparing);
    if (!self)
        throw makeError(YtdlpError::downloadStopped);
    // The link follows "--", so one that begins with a dash is not read as an option.
    const QStringList arguments = prepared->arguments
        + QStringList{QStringLiteral("-v"), QStringLiteral("--simulate"), QStringLiteral("--"), url};
    VerboseRun result;
    result.command = QStringLiteral("yt-dlp ") + run_secrets::redactedArguments(arguments);
    DebugLogger::shared().log(QStringLiteral("Readiness check %1 arguments: %2").arg(prepared->id, result.command),
                              QStringLiteral("Download"));

    ChildRun run = prepared->childRun(fileManager, arguments, request.outputPath);
    run.mergeStandardError = true;
    // The preamble comes first; a playlist's thousands of lines after it are
    // no more use to a report.
    run.onStandardOutput = [&result](const QString &piece) {
        // Cuts the last piece to fit: with 524,000 of 524,288 units stored, 288 more are taken and
        // later output is dropped.
        if (result.output.size() < maximumOutput)
            result.output += piece.left(maximumOutput - result.output.size());
    };
    run.owner = engine;
    QCoro::Task<ChildEnding> running = runChild(std::move(run));
    result.ending = co_await std::move(running);
    co_return result;
}

} // namespace vexlo
