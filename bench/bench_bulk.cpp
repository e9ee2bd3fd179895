// Bulk queue figures: adding 10,000 links, loading and saving a queue of
// 10,000 entries, the longest main-thread stall while pasting, loading and
// running a queue, and the memory of the window with 10,000 entries.
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_store.h"
#include "loopback_services.h"
#include "stall_meter.h"
#include "support/test_sandbox.h"
#include "ui/button_styles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>

#include <QCoroTask>

#include <cstdio>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Runs `work` from inside the event loop, so the meter sees the stall it
// causes, and goes on measuring until `done` and 200 ms more.
template<typename Work, typename Done>
double stallOf(vexlo::bench::StallMeter &meter, Work work, Done done)
{
    // The meter runs from before the work is queued, so whatever the loop still has pending falls
    // inside the measured span as well.
    meter.start();
    QTest::qWait(50);
    // The work is just queued here. It runs once one of the waits below turns the event loop.
    QTimer::singleShot(0, work);
    if (!QTest::qWaitFor(done, 10000))
        std::printf("(gave up waiting after 10 s)\n");
    // The extra time catches what the work leaves behind after `done` turns true, such as a
    // repaint posted for a later turn.
    QTest::qWait(200);
    return double(meter.stop());
}

// Turns the event loop until the model reports its stored queue as loaded. Each block that makes
// its model or window directly calls this before it touches the queue.
void waitForQueue(const BulkDownloadViewModel *model)
{
    if (!QTest::qWaitFor([model] { return model->isQueueLoaded(); }, 10000))
        std::printf("(the stored queue did not arrive within 10 s)\n");
}

// Takes the number out of a line such as "VmRSS:   123456 kB": mid(6) drops the label, trimming
// drops the padding, and the part before the next space is 123456. Returns 0 when the file or the
// line is missing.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0, so the text is read whole and then split, not read
    // until atEnd().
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
    // QApplication picks its platform plugin while it is constructed, so this has to be set before
    // that. No display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vexlo::bench::StallMeter meter;
    const QString links = tenThousandLinks();

    {
        BulkDownloadViewModel model;
        waitForQueue(&model);
        // Set before the clock starts, so that the figure covers addURLs() alone.
        model.setUrlsText(links);
        QElapsedTimer timer;
        timer.start();
        model.addURLs();
        std::printf("add 10,000 links: %.1f ms (goal < 1000 ms)\n", timer.nsecsElapsed() / 1e6);

        timer.start();
        model.saveDownloadItems();
        // Time until the call returns. The clock runs on, so the second printed figure includes
        // this one: 3 ms here and 40 ms in all means 37 ms went on waiting for the file.
        const double request = timer.nsecsElapsed() / 1e6;
        BulkQueueStore::flushAll();
        std::printf("save 10,000 entries: %.1f ms on the main thread, %.1f ms until on disk (goal < 100 ms)\n",
                    request, timer.nsecsElapsed() / 1e6);

        timer.start();
        // Reads through a store of its own, without the model, so no view-model work is in the
        // figure.
        const BulkQueueStore::Loaded loaded = BulkQueueStore().load();
        std::printf("load 10,000 entries: %.1f ms (%lld entries; goal < 100 ms)\n",
                    timer.nsecsElapsed() / 1e6, static_cast<long long>(loaded.items.size()));
        // The next block waits for exactly 10,000 entries. Entries left in the stored queue would
        // push its count past that.
        model.clearQueue();
        BulkQueueStore::flushAll();
    }

    {
        BulkDownloadView view;
        view.resize(840, 760);
        view.show();
        BulkDownloadViewModel *model = view.viewModel();
        waitForQueue(model);
        const auto added = [model] { return model->downloadItems().size() == 10000; };
        const double paste = stallOf(meter, [&view, &links] {
            // As a paste does: the box takes the text and the model follows.
            // The click on Add comes in a later turn, as a user's does.
            view.linksBox()->insertPlainText(links);
            QAbstractButton *add = view.button(QStringLiteral("Add URLs to Queue"));
            // The button is the timer's context object, so the click is dropped if the button is
            // gone by then.
            QTimer::singleShot(50, add, &QAbstractButton::click);
        }, added);
        std::printf("longest stall, pasting 10,000 links into the window and adding them: %.1f ms (%lld entries; goal < 50 ms)\n",
                    paste, static_cast<long long>(model->downloadItems().size()));
        model->clearQueue();
        // Turns true as soon as the box holds text. Layout and painting that come after it fall
        // into the 200 ms that stallOf adds.
        const auto shown = [&view] { return !view.linksBox()->document()->isEmpty(); };
        // The other direction from the paste above: the model gets the text and the box has to
        // follow.
        const double fromFile = stallOf(meter, [model, &links] { model->setUrlsText(links); }, shown);
        // The next figure opens the window on these entries.
        model->addURLs();
        std::printf("longest stall, showing 10,000 links read from a file in the window: %.1f ms (goal < 50 ms)\n", fromFile);
        // The next window reads the queue from disk, so the entries must be written before it is
        // made.
        BulkQueueStore::flushAll();
    }

    {
        // Taken before the window exists. Memory the process still holds from the earlier blocks
        // is part of this base, so the printed figure is growth, not the window's whole cost.
        const long before = residentKilobytes();
        std::unique_ptr<BulkDownloadView> view;
        // The window is built inside the measured work so that its construction counts. The
        // pointer lives outside, because the window must outlast the lambda, and the condition
        // tests it for null until the work has run.
        const double load = stallOf(meter, [&view] {
            view = std::make_unique<BulkDownloadView>();
            view->resize(840, 760);
            view->show();
        }, [&view] { return view && view->viewModel()->isQueueLoaded(); });
        std::printf("longest stall, opening the window on a stored queue of 10,000: %.1f ms (%lld entries; goal < 50 ms)\n",
                    load, static_cast<long long>(view->viewModel()->downloadItems().size()));
        QTest::qWait(100);
        std::printf("window memory with 10,000 entries: %ld KB resident more than before\n",
                    residentKilobytes() - before);
        view->viewModel()->clearQueue();
        BulkQueueStore::flushAll();
    }

    {
        // Served from a process of its own: serving from this one would put
        // the servers' work (TLS over the 100 MB runtime) on the main thread.
        const QString settingsFile = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))
                                     + QStringLiteral("/Kitra/Vexlo.conf");
        vexlo::bench::LoopbackServices services(sandbox.makeFolder(QStringLiteral("services")),
                                                settingsFile, 3);
        const QStringList served = services.queue;
        BulkDownloadView view;
        view.show();
        waitForQueue(view.viewModel());
        UrlIntakeRules rules;
        // The served links point at this machine, so the rules have to name its address before
        // addURLs() takes them in.
        rules.domains = {QStringLiteral("127.0.0.1")};
        view.viewModel()->setIntakeRules(rules);
        const QString folder = sandbox.makeFolder(QStringLiteral("run"));
        view.viewModel()->downloadOptions()->edit([&](DownloadOptions &o) { o.outputPath = folder; });
        view.viewModel()->setUrlsText(served.join(QLatin1Char('\n')));
        view.viewModel()->addURLs();
        // Started by hand because stallOf stops waiting after 10 s, and a run that installs
        // components first may take longer.
        meter.start();
        QElapsedTimer timer;
        timer.start();
        view.viewModel()->startAllDownloads();
        // There is no time limit here. The loop relies on the run being marked as in progress by
        // the time startAllDownloads() returns.
        while (view.viewModel()->isRunInProgress())
            QTest::qWait(20);
        std::printf("longest stall, running a queue of 3 (installing the components first), %.1f s: %.1f ms (goal < 50 ms)\n",
                    timer.elapsed() / 1000.0, double(meter.stop()));
    }
    return 0;
}
