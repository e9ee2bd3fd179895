/*
 * Runs yt-dlp in verbose mode on one link and keeps the readiness rows, the output and the command
 * of the last check that got through. A check is a coroutine: it loads the options, scans the
 * plugins folder while yt-dlp runs, then fills the rows and signals. Since the model can be
 * destroyed or the check stopped at each wait, a guarded pointer and a stop flag are tested
 * afterwards. The report is built later from the kept output.
 */
#include "engine/youtube_readiness_model.h"

#include "engine/browser_profiles.h"
#include "engine/plugin_folder.h"
#include "engine/readiness_run.h"
#include "engine/youtube_record.h"
#include "engine/ytdlp_manager.h"
#include "engine/ytdlp_preamble.h"
#include "platform/error.h"
#include "storage/debug_logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QtConcurrent>

#include <QCoroFuture>

namespace vexlo {

namespace {

const QString logCategory = QStringLiteral("Download");

void logReadiness(const QString &message)
{
    DebugLogger::shared().log(QStringLiteral("YouTube readiness: ") + message, logCategory);
}

// The cookies a run of these options uses, in the user's words; the
// profile stays out (it names a folder of the user's).
QString cookiesSourceOf(const DownloadOptions &options)
{
    // A source counts only when it is switched on and also filled in; the file is named first when
    // both are.
    if (options.useCookies && !options.cookiesFilePath.isEmpty())
        return QCoreApplication::translate("vexlo::YoutubeReadinessModel", "the cookies file");
    if (options.useBrowserCookies && options.browserCookies.isSet())
        return browserDisplayName(options.browserCookies.browser);
    return {};
}

} // namespace

YoutubeReadinessModel::YoutubeReadinessModel(QObject *parent)
    : QObject(parent), m_engine(new YtdlpManager(this)), m_link(youtube_record::lastLink())
{
    DownloadOptions defaults;
    defaults.format = QStringLiteral("MP4");
    defaults.videoQuality = QStringLiteral("1080p");
    defaults.audioQuality = QStringLiteral("192k");
    // With this a check can run before anyone has called setOptions.
    setOptions(defaults);
    if (const std::optional<youtube_record::Failure> failure = youtube_record::lastFailure())
        setFailure(failure->sentence, failure->advice);
}

// The engine is a child: its running yt-dlp ends with it.
YoutubeReadinessModel::~YoutubeReadinessModel() = default;

QString YoutubeReadinessModel::neutralLink()
{
    return QStringLiteral("https://www.youtube.com/watch?v=BaW_jenozKc");
}

void YoutubeReadinessModel::setLink(const QString &value)
{
    if (m_link == value.trimmed())
        return;
    // A running check is not affected, as runCheck works on its own copy of the link.
    m_link = value.trimmed();
    emit linkChanged();
}

void YoutubeReadinessModel::setOptions(const DownloadOptions &options)
{
    // The captured options live in the lambda and not in the coroutine it starts, so the lambda
    // has to outlive the task. runCheck sees to that with its copy of the source.
    m_optionsSource = [options]() -> QCoro::Task<DownloadOptions> { co_return options; };
}

void YoutubeReadinessModel::setFailure(const QString &sentence, const QString &advice)
{
    m_failure = sentence;
    m_failureAdvice = advice;
}

void YoutubeReadinessModel::check(bool thenReport)
{
    // runCheck sets m_isChecking before its first wait, so a second call is refused from then on.
    // The task it returns is not awaited; it goes on by itself.
    if (m_isChecking || m_link.isEmpty())
        return;
    runCheck(thenReport);
}

void YoutubeReadinessModel::cancel()
{
    if (!m_isChecking || !m_engine)
        return;
    // Raised before the engine is deleted, so that a run ending through the deletion finds it set.
    m_stopped = true;
    // The engine takes its running yt-dlp along, and a run still being
    // prepared ends before it starts one.
    delete m_engine;
    // Replaced at once, because runCheck still uses m_engine if the stop came while options were
    // loading. m_isChecking stays true until runCheck has wound up.
    m_engine = new YtdlpManager(this);
}

QCoro::Task<void> YoutubeReadinessModel::runCheck(bool thenReport)
{
    QElapsedTimer clock;
    clock.start();
    // After a wait `this` may be gone; until self has been tested, only locals may be touched.
    const QPointer<YoutubeReadinessModel> self(this);
    const QString link = m_link;
    m_stopped = false;
    setIsChecking(true);
    setStatus(tr("Checking with %1...").arg(link));
    logReadiness(QStringLiteral("checking"));

    // A copy held by this frame: a source set meanwhile cannot pull the
    // running one away.
    const OptionsSource source = m_optionsSource;
    QCoro::Task<DownloadOptions> loading = source();
    DownloadOptions options = co_await std::move(loading);
    if (!self)
        co_return;
    // Stopped before yt-dlp was started: the last run time, rows and output stay as they were.
    if (m_stopped) {
        m_lastCheckMs = clock.elapsed();
        setStatus(tr("The check was stopped."));
        setIsChecking(false);
        emit checkEnded();
        co_return;
    }
    // The check saves nothing: a save folder that is gone must not stop it.
    if (!QFileInfo(options.outputPath).isDir())
        options.outputPath = m_engine->fileManager.tempFolderPath;
    const QString pluginsFolder = m_engine->fileManager.pluginsFolderPath;
    // The worker gets a copy of the path and touches no object of this thread. The scan runs
    // beside yt-dlp, so it adds little to the wait.
    QFuture<PluginFolderScan> scanning = QtConcurrent::run([pluginsFolder] { return scanPluginFolder(pluginsFolder); });

    VerboseRun run;
    std::optional<Error> failure;
    QElapsedTimer runClock;
    runClock.start();
    try {
        QCoro::Task<VerboseRun> simulating = simulateVerbose(m_engine, DownloadRequest::of(link, options));
        run = co_await std::move(simulating);
    } catch (const Error &error) {
        // Kept for later, since a coroutine cannot wait inside a catch block and the scan still
        // has to be awaited.
        failure = error;
    }
    // Taken before the wait for the scan, so that it measures yt-dlp's run alone.
    const qint64 runMs = runClock.elapsed();
    const PluginFolderScan plugins = co_await scanning;
    if (!self)
        co_return;
    m_lastRunMs = runMs;
    // A stop is tested before a failure: ending the engine may also surface as an error, which the
    // user should not see as one.
    if (m_stopped || run.ending.ownerGone) {
        setStatus(tr("The check was stopped."));
        logReadiness(QStringLiteral("stopped"));
    } else if (failure) {
        setStatus(tr("The check could not run: %1").arg(failure->description()));
        logReadiness(QStringLiteral("could not run: ") + failure->description());
    } else {
        ReadinessInputs inputs;
        inputs.preamble = parseYtdlpPreamble(run.output);
        inputs.today = QDate::currentDate();
        inputs.cookiesSource = cookiesSourceOf(options);
        inputs.plugins = plugins;
        inputs.lastFailure = m_failure;
        inputs.lastFailureAdvice = m_failureAdvice;
        // Only here are the results replaced, so a stopped or failed check leaves the former ones
        // on show. The signal waits until all four members are set, so that a listener calling
        // report gets a matching set.
        m_rows = youtubeReadinessRows(inputs);
        m_output = run.output;
        m_command = run.command;
        m_checkedLink = link;
        emit rowsChanged();
        setStatus(tr("Checked with %1 in %2 s.").arg(link, QLocale().toString(clock.elapsed() / 1000.0, 'f', 1)));
        QStringList levels;
        // One entry per row, such as "Impersonation=green". An unknown row is logged as unknown,
        // though its level is amber.
        for (const ReadinessRow &row : std::as_const(m_rows))
            levels << row.name + QLatin1Char('=') + (row.unknown ? QStringLiteral("unknown") : readinessLevelName(row.level));
        logReadiness(levels.join(QStringLiteral(", ")));
    }
    m_lastCheckMs = clock.elapsed();
    setIsChecking(false);
    // m_output may still be that of an earlier check, so its presence alone does not show that
    // this one succeeded.
    if (thenReport && !m_output.isEmpty() && !failure && !m_stopped)
        emit reportReady(report());
    emit checkEnded();
}

QString YoutubeReadinessModel::report() const
{
    // Empty until a check has got through, as there is no output to report on.
    if (m_output.isEmpty())
        return {};
    const YtdlpPreamble preamble = parseYtdlpPreamble(m_output);
    QStringList lines;
    lines << QStringLiteral("Link: ") + m_checkedLink;
    lines << QStringLiteral("yt-dlp: ") + (preamble.version.isEmpty() ? QStringLiteral("unknown") : preamble.version)
                 + QStringLiteral(", channel: ") + (preamble.channel.isEmpty() ? QStringLiteral("unknown") : preamble.channel);
    lines << QStringLiteral("Run by: ") + QCoreApplication::applicationName() + QLatin1Char(' ')
                 + QCoreApplication::applicationVersion()
                 + QStringLiteral(", which installs and updates yt-dlp itself (so -U is left out)");
    // This is the failure as it stands now; one set after the check appears here before it reaches
    // the rows.
    if (!m_failure.isEmpty())
        lines << QStringLiteral("Last failure: ") + m_failure;
    lines << QString() << QStringLiteral("Command:") << QStringLiteral("```") << m_command << QStringLiteral("```");
    lines << QString() << QStringLiteral("Verbose output:") << QStringLiteral("```");
    QString output = m_output;
    // join adds the line break before the closing fence, so the output's own trailing ones would
    // only leave blank lines there.
    while (output.endsWith(QLatin1Char('\n')))
        output.chop(1);
    lines << output << QStringLiteral("```");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void YoutubeReadinessModel::setIsChecking(bool value)
{
    // The signal goes out only on a real change, after the member is set, so listeners read the
    // new value.
    if (m_isChecking == value)
        return;
    m_isChecking = value;
    emit isCheckingChanged();
}

void YoutubeReadinessModel::setStatus(const QString &value)
{
    if (m_status == value)
        return;
    m_status = value;
    emit statusChanged();
}

} // namespace vexlo
