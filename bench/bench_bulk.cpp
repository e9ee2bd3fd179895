// Bulk queue figures: adding 10,000 links, loading and saving a queue of
// 10,000 entries, the longest main-thread stall while pasting, loading and
// running a queue, and the memory of the window with 10,000 entries.
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_store.h"
#include "stall_meter.h"
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <QCoroTask>

#include <cstdio>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Runs `work` from inside the event loop, so the meter sees the stall it causes.
template<typename Work>
double stallOf(vexlo::bench::StallMeter &meter, Work work)
{
    meter.start();
    QTest::qWait(50);
    QTimer::singleShot(0, work);
    QTest::qWait(200);
    return double(meter.stop());
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

QString tenThousandLinks()
{
    QStringList links;
    for (int i = 0; i < 10000; ++i)
        links << QStringLiteral("https://www.youtube.com/watch?v=bench%1xyz").arg(i, 6, 10, QLatin1Char('0'));
    return links.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char **argv)
{
    Sandbox sandbox;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vexlo::bench::StallMeter meter;
    const QString links = tenThousandLinks();

    {
        BulkDownloadViewModel model;
        model.setUrlsText(links);
        QElapsedTimer timer;
        timer.start();
        model.addURLs();
        std::printf("add 10,000 links: %.1f ms (goal < 1000 ms)\n", timer.nsecsElapsed() / 1e6);

        timer.start();
        model.saveDownloadItems();
        const double request = timer.nsecsElapsed() / 1e6;
        BulkQueueStore::flushAll();
        std::printf("save 10,000 entries: %.1f ms on the main thread, %.1f ms until on disk (goal < 100 ms)\n",
                    request, timer.nsecsElapsed() / 1e6);

        timer.start();
        const BulkQueueStore::Loaded loaded = BulkQueueStore().load();
        std::printf("load 10,000 entries: %.1f ms (%lld entries; goal < 100 ms)\n",
                    timer.nsecsElapsed() / 1e6, static_cast<long long>(loaded.items.size()));
        model.clearQueue();
        BulkQueueStore::flushAll();
    }

    {
        BulkDownloadView view;
        view.resize(840, 760);
        view.show();
        const double paste = stallOf(meter, [&view, &links] {
            view.viewModel()->setUrlsText(links);
            view.viewModel()->addURLs();
        });
        std::printf("longest stall, pasting and adding 10,000 links in the window: %.1f ms (goal < 50 ms)\n", paste);
        BulkQueueStore::flushAll();
    }

    {
        const long before = residentKilobytes();
        std::unique_ptr<BulkDownloadView> view;
        const double load = stallOf(meter, [&view] {
            view = std::make_unique<BulkDownloadView>();
            view->resize(840, 760);
            view->show();
        });
        std::printf("longest stall, opening the window on a stored queue of 10,000: %.1f ms (goal < 50 ms)\n", load);
        QTest::qWait(100);
        std::printf("window memory with 10,000 entries: %ld KB resident more than before\n",
                    residentKilobytes() - before);
        view->viewModel()->clearQueue();
        BulkQueueStore::flushAll();
    }

    {
        LoopbackComponentHosts hosts;
        hosts.publishRelease(debianYtDlpVersion(), ytDlpProgram());
        hosts.writeSettings();
        MediaServer media;
        QStringList served;
        for (int i = 0; i < 3; ++i) {
            media.serveFile(QStringLiteral("/%1.mp4").arg(i), media::progressiveMp4());
            served << media.url(QStringLiteral("/%1.mp4").arg(i));
        }
        BulkDownloadView view;
        view.show();
        UrlIntakeRules rules;
        rules.domains = {QStringLiteral("127.0.0.1")};
        view.viewModel()->setIntakeRules(rules);
        view.viewModel()->setOutputPath(sandbox.makeFolder(QStringLiteral("run")));
        view.viewModel()->setUrlsText(served.join(QLatin1Char('\n')));
        view.viewModel()->addURLs();
        meter.start();
        QElapsedTimer timer;
        timer.start();
        view.viewModel()->startAllDownloads();
        while (view.viewModel()->isRunInProgress())
            QTest::qWait(20);
        std::printf("longest stall, running a queue of 3 (installing the components first), %.1f s: %.1f ms (goal < 50 ms)\n",
                    timer.elapsed() / 1000.0, double(meter.stop()));
    }
    return 0;
}
