// A component pass over three present, recorded components with the release
// service answering "up to date" on loopback: its time, the time of the one
// release request alone, and the processes it started. Then the same pass
// against a release service that accepts and never answers, with the real
// 15 s limit: how long a download waits for it, and how long it waited when
// the pass waited for its release checks (what Check Now still does).
#include "components/app_updater.h"
#include "components/component_installer.h"
#include "components/component_request.h"
#include "platform/process_launcher.h"
#include "storage/file_manager_helper.h"
#include "support/component_hosts.h"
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
    QElapsedTimer waited;
    waited.start();
    const bool besideReady = QCoro::waitFor(silentUpdater.ensureRequiredComponents({}));
    const double beside = waited.nsecsElapsed() / 1e6;
    test::releaseChecksEnded(120000);
    const double checksEnded = waited.nsecsElapsed() / 1e6;
    waited.restart();
    const bool waitingReady = QCoro::waitFor(silentUpdater.checkRequiredComponentsNow({}));
    const double waiting = waited.nsecsElapsed() / 1e6;
    std::printf("silent release service: the pass before a download answers in %.1f ms (ready: %s); "
                "its checks end beside it after %.1f s\n",
                beside, besideReady ? "yes" : "no", checksEnded / 1000);
    std::printf("silent release service: a pass that waits for its checks (before): %.1f s (ready: %s)\n",
                waiting / 1000, waitingReady ? "yes" : "no");
    return allReady && started == 0 && besideReady ? 0 : 1;
}
