// The YouTube readiness check against the same `yt-dlp -v --simulate` run
// directly, paired round by round (the order alternating): a loopback media
// link, and a YouTube link through a proxy that refuses on loopback (so the
// YouTube extractor starts and prints its providers). Also how long a Stop
// takes to end a running check. Figures: medians and the largest overhead.
#include "components/component_files.h"
#include "engine/ytdlp_arguments.h"
#include "engine/youtube_readiness_model.h"
#include "engine/ytdlp_manager.h"
#include "platform/process_launcher.h"
#include "platform/settings.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"
#include "system_interpreter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>

using namespace vexlo;

namespace {

// Takes the list by value, so sorting leaves the caller's rounds in the order they ran. The list
// must not be empty. An odd count gives the true middle (9 values: index 4 after sorting), while
// an even count gives the upper of the two middle values.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// yt-dlp as the check runs it, started directly.
double rawRun(const FileManagerHelper &helper, const QStringList &arguments)
{
    // Started before the environment is set up, so the figure covers preparing and launching the
    // process as well as its run.
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.setProcessEnvironment(ProcessLauncher::environmentWithFolderFirst(helper.toolsFolderPath));
    process.start(helper.ytDlpPath, arguments);
    // -1 waits without a time limit. The exit code plays no part in the figure, so a run that the
    // proxy makes fail is timed like any other.
    process.waitForFinished(-1);
    process.readAllStandardOutput();
    process.readAllStandardError();
    return clock.nsecsElapsed() / 1e6;
}

// Times one check from the call to its `checkEnded` signal. The wait turns the event loop and
// heeds only a signal that arrives after it begins, so check() has to return before the check
// ends. A check that outlasts the limit counts as about 120,000 ms.
double checkRun(YoutubeReadinessModel &model)
{
    QElapsedTimer clock;
    clock.start();
    QSignalSpy ended(&model, &YoutubeReadinessModel::checkEnded);
    model.check();
    ended.wait(120000);
    return clock.nsecsElapsed() / 1e6;
}

void paired(const char *name, const FileManagerHelper &helper, const QString &link, const QString &proxy)
{
    DownloadOptions options;
    options.format = QStringLiteral("MP4");
    options.videoQuality = QStringLiteral("1080p");
    options.audioQuality = QStringLiteral("192k");
    options.outputPath = helper.tempFolderPath;
    // An empty proxy string means a direct connection.
    options.useProxy = !proxy.isEmpty();
    options.proxyURL = proxy;
    // The check's own arguments, with the proxy on the command line where
    // the check gives yt-dlp a private file.
    QStringList arguments = QStringList{ytdlp_arguments::ignoreConfig} + ytdlp_arguments::build(options)
        + ytdlp_arguments::runtime(helper) + ytdlp_arguments::plugins(helper)
        + QStringList{QStringLiteral("-v"), QStringLiteral("--simulate"), QStringLiteral("--"), link};

    // One model serves all the rounds, so whatever it keeps from one check is there for the next.
    YoutubeReadinessModel model;
    model.setLink(link);
    model.setOptions(options);
    constexpr int rounds = 9;
    QList<double> raw, check, overhead;
    rawRun(helper, arguments); // warms the file cache for both sides
    for (int round = 0; round < rounds; ++round) {
        double r = 0, c = 0;
        // Even rounds run yt-dlp first and odd rounds the check first, so neither side always
        // profits from what the other has just loaded.
        if (round % 2 == 0) {
            r = rawRun(helper, arguments);
            c = checkRun(model);
        } else {
            c = checkRun(model);
            r = rawRun(helper, arguments);
        }
        raw << r;
        check << c;
        // Kept per pair, because the median of the differences is not the difference of the
        // medians: raw 100, 200, 300 against check 110, 250, 310 gives a median overhead of 10,
        // though the medians lie 50 apart.
        overhead << c - r;
    }
    // The time inside the check and the status come from the last round alone; the other figures
    // cover all nine.
    std::printf("readiness check (%s, median of %d pairs): raw yt-dlp %.0f ms, check %.0f ms, "
                "overhead median %+.0f ms, largest %+.0f ms; yt-dlp inside the check %lld ms; status: %s\n",
                name, rounds, median(raw), median(check), median(overhead),
                *std::max_element(overhead.begin(), overhead.end()), model.lastRunMilliseconds(),
                qPrintable(model.status()));
    std::fflush(stdout);
}

void stopTime(const FileManagerHelper &helper)
{
    Q_UNUSED(helper);
    QList<double> times;
    for (int round = 0; round < 5; ++round) {
        // A new model each round, so no round starts from one that was already cancelled.
        YoutubeReadinessModel model;
        model.setLink(YoutubeReadinessModel::neutralLink());
        DownloadOptions options;
        options.format = QStringLiteral("MP4");
        options.useProxy = true;
        options.proxyURL = QStringLiteral("http://127.0.0.1:9");
        model.setOptions(options);
        QSignalSpy ended(&model, &YoutubeReadinessModel::checkEnded);
        model.check();
        // Turns the event loop while waiting, so the check can get going, and stays outside the
        // measured time. The check must still be running afterwards, since the wait below heeds
        // only a later signal.
        QTest::qWait(500);
        QElapsedTimer clock;
        clock.start();
        model.cancel();
        ended.wait(10000);
        times << clock.nsecsElapsed() / 1e6;
    }
    std::printf("readiness stop: the check ends %.1f ms (median of 5) after Stop, yt-dlp running\n", median(times));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useSystemInterpreter();
    // Declared before the application and the server, so it is destroyed after both.
    test::Sandbox sandbox;
    test::sendOutsideHostsToAClosedPort();
    QCoreApplication app(argc, argv);
    FileManagerHelper helper;
    test::installTools(helper, test::currentYtDlpProgram());
    // Runs after the tools are installed, because each fingerprint is dereferenced without a test
    // and so needs its file in place. The settings key ends in the tool's bare file name, not its
    // path.
    for (const QString &tool : {helper.ytDlpPath, helper.denoPath})
        settings::setValue(QStringLiteral("componentValidation.") + QFileInfo(tool).fileName(),
                           *component_files::componentFingerprint(tool));
    settings::setValue(QStringLiteral("componentVersion.yt-dlp"), test::currentYtDlpVersion());
    test::MediaServer server;
    server.serveFile(QStringLiteral("/clip.mp4"), test::media::progressiveMp4());
    paired("loopback media link", helper, server.url(QStringLiteral("/clip.mp4")), QString());
    paired("YouTube link, refusing proxy", helper, YoutubeReadinessModel::neutralLink(),
           QStringLiteral("http://127.0.0.1:9"));
    stopTime(helper);
    return 0;
}
