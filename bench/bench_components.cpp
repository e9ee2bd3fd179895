// A component pass over three present, recorded components with the release
// service answering "up to date" on loopback: its time, the time of the one
// release request alone, and the processes it started. Then the same pass
// against a release service that accepts and never answers, with the real
// 15 s limit: how long a download waits for it, and how long it waited when
// the pass waited for its release checks (what Check Now still does), each
// followed by a real download from loopback.
#include "components/app_updater.h"
#include "components/component_installer.h"
#include "components/component_request.h"
#include "engine/ytdlp_manager.h"
#include "platform/process_launcher.h"
#include "storage/file_manager_helper.h"
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Timed
{
    double passMs = 0;
    double totalMs = 0;
    bool ok = false; // the pass answered ready and the file was saved
};

QCoro::Task<Timed> passThenDownload(vexlo::AppUpdater &updater, vexlo::YtdlpManager &engine,
                                    vexlo::DownloadRequest request, bool waitForChecks)
{
    Timed timed;
    QElapsedTimer clock;
    clock.start();
    QCoro::Task<bool> pass =
        waitForChecks ? updater.checkRequiredComponentsNow({}) : updater.ensureRequiredComponents({});
    const bool ready = co_await std::move(pass);
    timed.passMs = clock.nsecsElapsed() / 1e6;
    try {
        QCoro::Task<vexlo::DownloadResult> download = engine.downloadVideo(request, [](double) {}, [](const QString &) {});
        co_await std::move(download);
        timed.ok = ready;
    } catch (...) {
    }
    timed.totalMs = clock.nsecsElapsed() / 1e6;
    co_return timed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    vexlo::test::Sandbox sandbox;
    QCoreApplication app(argc, argv);
    using namespace vexlo;

    test::LoopbackComponentHosts hosts;
    FileManagerHelper helper;
    test::installTools(helper);
    AppUpdater updater(hosts.services());
    for (const QString &path : {helper.ytDlpPath, helper.ffmpegPath, helper.ffprobePath})
        updater.installer().markComponentValidated(path);
    updater.installer().storeComponentVersion(test::debianYtDlpVersion(), updater.downloadComponentSource);

    // Warm up the connection set-up and the settings cache.
    QCoro::waitFor(updater.ensureRequiredComponents({}));

    constexpr int rounds = 30;
    std::vector<double> passes;
    int started = 0;
    bool allReady = true;
    for (int i = 0; i < rounds; ++i) {
        const int before = ProcessLauncher::startedCount();
        QElapsedTimer timer;
        timer.start();
        allReady = QCoro::waitFor(updater.ensureRequiredComponents({})) && allReady;
        passes.push_back(timer.nsecsElapsed() / 1e6);
        started += ProcessLauncher::startedCount() - before;
    }

    QNetworkAccessManager network;
    std::vector<double> requests;
    for (int i = 0; i < rounds; ++i) {
        ComponentRequest request;
        request.url = updater.githubLatestReleaseURL;
        request.accept = "application/vnd.github+json";
        request.userAgent = "Vexlo";
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(sendComponentRequest(&network, request));
        requests.push_back(timer.nsecsElapsed() / 1e6);
    }

    const double pass = median(passes);
    const double request = median(requests);
    std::printf("component pass (3 present, recorded, up to date), median of %d: %.2f ms\n", rounds, pass);
    std::printf("  slowest pass: %.2f ms\n", *std::max_element(passes.begin(), passes.end()));
    std::printf("release request alone, median: %.2f ms\n", request);
    // The pass no longer waits for the request, which runs beside the work.
    std::printf("pass (goal: under 50 ms, without waiting for the request): %.2f ms\n", pass);
    std::printf("processes started over %d passes: %d (goal: 0)\n", rounds, started);
    std::printf("all passes ready: %s\n", allReady ? "yes" : "no");

    test::HttpsResponse silent;
    silent.neverAnswer = true;
    hosts.release->setResponse(test::LoopbackComponentHosts::releasePath(), silent);
    hosts.release->setResponse(test::LoopbackComponentHosts::runtimeReleasePath(), silent);
    ComponentServices realLimits = hosts.services();
    realLimits.releaseInfoTimeoutSeconds = ComponentServices().releaseInfoTimeoutSeconds;
    AppUpdater silentUpdater(realLimits);
    updater.installer().storeComponentVersion(test::denoVersion(), updater.javaScriptRuntimeSource);
    updater.installer().markComponentValidated(helper.denoPath);
    test::MediaServer media;
    media.serveFile(QStringLiteral("/clip.mp4"), test::media::progressiveMp4());
    YtdlpManager engine;
    const auto downloadInto = [&](const QString &folder) {
        DownloadRequest r;
        r.url = media.url(QStringLiteral("/clip.mp4"));
        r.format = QStringLiteral("MP4");
        r.outputPath = test::Sandbox::current().makeFolder(folder);
        return r;
    };
    QElapsedTimer waited;
    waited.start();
    const Timed beside = QCoro::waitFor(passThenDownload(silentUpdater, engine, downloadInto("beside"), false));
    test::releaseChecksEnded(120000);
    const double checksEnded = waited.nsecsElapsed() / 1e6;
    // As every pass did before: the download waits for both checks.
    const Timed waiting = QCoro::waitFor(passThenDownload(silentUpdater, engine, downloadInto("waiting"), true));
    const bool besideReady = beside.ok;
    std::printf("silent release service, pass then a loopback download: pass %.1f ms, whole %.2f s (saved: %s); "
                "its checks end beside it after %.1f s\n",
                beside.passMs, beside.totalMs / 1000, beside.ok ? "yes" : "no", checksEnded / 1000);
    std::printf("the same when the pass waits for its checks (before; Check Now still does): pass %.1f s, "
                "whole %.2f s (saved: %s)\n",
                waiting.passMs / 1000, waiting.totalMs / 1000, waiting.ok ? "yes" : "no");
    return allReady && started == 0 && besideReady ? 0 : 1;
}
