// The main thread's longest stall during each long job of the application,
// driven through the real windows: the component pass with installs (an
// empty tools folder: yt-dlp and Deno from the release service, ffmpeg and
// ffprobe linked from the system), a single download and a playlist of 5,000
// entries listed in the picker in the main window, the stream table of a
// link of 200 formats, a queue run in the Bulk
// Download window, a cut in the Media Cutter window, and opening every window. The media and the release service are served by
// vexlo-stall-services, a process of its own, so none of their work counts.
//   bench_stalls [ROUNDS]   (default 3; each round is a fresh process and home)
// One more round starts with a settings file padded to 100 MB.
#include "app/auxiliary_windows.h"
#include "app/vexlo_app.h"
#include "app/window_opener.h"
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_store.h"
#include "bulk/bulk_url_intake.h"
#include "cutter/media_cutter_view.h"
#include "cutter/media_cutter_view_model.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "engine/media_details_fetcher.h"
#include "main_window/media_details_model.h"
#include "main_window/format_table_model.h"
#include "main_window/playlist_entries_model.h"
#include "support/recording_prompts.h"
#include "platform/process_launcher.h"
#include "loopback_services.h"
#include "stall_meter.h"
#include "platform/settings.h"
#include "system_interpreter.h"
#include "storage/debug_logger.h"
#include "storage/file_manager_helper.h"
#include "support/test_sandbox.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QUrl>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

using namespace vexlo;
using namespace vexlo::test;

namespace {

constexpr const char *roundArgument = "--round";
constexpr const char *bigSettingsArgument = "--big-settings";
constexpr qint64 bigSettingsBytes = 100ll * 1024 * 1024;

// A settings file an older version, or another program, padded: one key
// whose value is 100 MB.
void padSettingsFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("[padding]\nblob=");
    const QByteArray chunk(1024 * 1024, 'x');
    for (qint64 written = 0; written < bigSettingsBytes; written += chunk.size())
        file.write(chunk);
    file.write("\n");
}
// VEXLO_BENCH_QUEUE sets another queue length, for a quicker look.
int queueLength()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("VEXLO_BENCH_QUEUE", &ok);
    return ok && value > 0 ? value : 100;
}

// With VEXLO_STALL_TRACE set, prints every gap of 20 ms or more with the
// clock time it ended, to set beside the debug log's time stamps.
class StallTrace
{
public:
    StallTrace()
    {
        if (!qEnvironmentVariableIsSet("VEXLO_STALL_TRACE"))
            return;
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.restart();
            const double cpu = threadCpuMs();
            if (gap >= 20)
                std::fprintf(stderr, "    | gap %lld ms (%.0f ms of it on the processor) until %s\n",
                            static_cast<long long>(gap), cpu - m_cpuMs,
                            qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))));
            m_cpuMs = cpu;
        });
        m_cpuMs = threadCpuMs();
        m_clock.start();
        m_timer.start();
    }

private:
    // The processor time this thread has used: a gap that used little of it
    // was the system's (another process or thread ran), not ours.
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_cpuMs = 0;
};

struct Figure
{
    QString job;
    qint64 longestGapMs = 0;
    double seconds = 0;
    bool succeeded = true;
};

// Turns the event loop until `done` holds or the time is up; no sleeping in
// between, so the loop's own turns are the only gaps.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void settle(int ms)
{
    runUntil([] { return false; }, ms);
}

// Starts `work` from inside the event loop and measures until `done`, and
// 200 ms more for what the end leaves behind.
Figure measure(bench::StallMeter &meter, const QString &job, const std::function<void()> &work,
               const std::function<bool()> &done, int timeoutMs)
{
    Figure figure;
    figure.job = job;
    meter.start();
    settle(50);
    QElapsedTimer clock;
    clock.start();
    bool started = false;
    QTimer::singleShot(0, [&] {
        work();
        started = true;
    });
    figure.succeeded = runUntil([&] { return started && done(); }, timeoutMs);
    figure.seconds = clock.elapsed() / 1000.0;
    settle(200);
    figure.longestGapMs = meter.stop();
    return figure;
}

QAbstractButton *buttonIn(QWidget *window, const QString &text)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->text() == text)
            return button;
    }
    qFatal("no button \"%s\" in %s", qPrintable(text), window->metaObject()->className());
}

// Opens a window and notes the time of its first paint.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(std::function<void()> onPaint = {}) : m_onPaint(std::move(onPaint)) {}

    void watch(const std::function<void()> &open)
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        clock.start();
        open();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!before.contains(window))
                window->installEventFilter(this);
        }
    }
    // -1 until the window has painted.
    qint64 sinceOpenMs() const { return m_paintedAt; }

    QElapsedTimer clock;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_paintedAt < 0) {
            m_paintedAt = clock.elapsed();
            if (m_onPaint)
                m_onPaint();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onPaint;
    qint64 m_paintedAt = -1;
};

template<typename View>
View *openedWindow()
{
    const QList<QWidget *> windows = openWindowControllers();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto *view = qobject_cast<View *>(*it))
            return view;
    }
    return nullptr;
}

// Log lines carry a time stamp before the message.
bool logHas(const QStringList &log, const QString &text)
{
    return std::any_of(log.begin(), log.end(), [&text](const QString &line) { return line.endsWith(text); });
}

bool logEndsWith(const QStringList &log, const QString &text)
{
    return !log.isEmpty() && log.last().endsWith(text);
}

void printLog(const QStringList &log)
{
    for (const QString &line : log)
        std::printf("    | %s\n", qPrintable(line));
}

// Ten minutes of tiny video and sound: many packets, so the cut takes a while.
QString longMedia(const QString &folder)
{
    const QString path = folder + QStringLiteral("/long.mp4");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc=size=64x36:rate=50:duration=600"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=duration=600:sample_rate=8000"), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                  QStringLiteral("-g"), QStringLiteral("500"), QStringLiteral("-c:a"),
                  QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("8k"), path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        qFatal("ffmpeg could not make the long media: %s", ffmpeg.readAllStandardError().constData());
    return path;
}

int runRound(int argc, char **argv)
{
    Sandbox sandbox;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VexloApp app(argc, argv);
    const QString settingsFile =
        QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Kitra/Vexlo.conf");
    const bool bigSettings = argc > 2 && std::strcmp(argv[2], bigSettingsArgument) == 0;
    if (bigSettings)
        padSettingsFile(settingsFile);
    bench::LoopbackServices services(sandbox.makeFolder(QStringLiteral("services")), settingsFile,
                                     queueLength());
    if (bigSettings) {
        // The one read of the file, at start, before any window.
        QElapsedTimer reading;
        reading.start();
        settings::contains(QStringLiteral("padding/blob"));
        std::printf("    | settings file of %lld MB read once at start in %lld ms\n",
                    static_cast<long long>(QFileInfo(settingsFile).size() >> 20),
                    static_cast<long long>(reading.elapsed()));
    }
    StallTrace trace;
    const QString input = longMedia(sandbox.makeFolder(QStringLiteral("media")));
    const QString downloads = sandbox.makeFolder(QStringLiteral("downloads"));
    const QString queueFolder = sandbox.makeFolder(QStringLiteral("queue"));
    const QString cuts = sandbox.makeFolder(QStringLiteral("cuts"));
    bench::StallMeter meter;
    std::vector<Figure> figures;

    // The component pass starts when the first main window appears. The
    // window's first paint counts to its opening, the rest to the pass.
    QPointer<MainWindowView> main;
    Figure firstWindow{QStringLiteral("first main window")};
    Figure pass{QStringLiteral("component pass with installs")};
    bench::StallMeter passMeter;
    bool painted = false;
    FirstPaint firstPaint([&] {
        // After the paint itself, which is the window's.
        QTimer::singleShot(0, [&] {
            firstWindow.longestGapMs = meter.stop();
            passMeter.start();
            painted = true;
        });
    });
    meter.start();
    settle(50);
    QElapsedTimer passClock;
    passClock.start();
    QTimer::singleShot(0, [&] { firstPaint.watch([&main] { main = VexloApp::openMainWindow(); }); });
    pass.succeeded = runUntil(
        [&] {
            return painted && main
                   && logHas(main->viewModel()->logMessages(), QStringLiteral("Component check completed."));
        },
        600000);
    pass.seconds = passClock.elapsed() / 1000.0;
    settle(200);
    pass.longestGapMs = passMeter.stop();
    figures.push_back(pass);
    const FileManagerHelper tools;
    for (const QString &path : {tools.ytDlpPath, tools.ffmpegPath, tools.ffprobePath})
        figures.back().succeeded = figures.back().succeeded && QFileInfo(path).isExecutable();
    if (!figures.back().succeeded)
        printLog(main->viewModel()->logMessages());

    MainWindowViewModel *single = main->viewModel();
    single->setUrlText(services.clip);
    single->downloadOptions()->edit([&](DownloadOptions &o) {
        o.format = QStringLiteral("MP4");
        o.outputPath = downloads;
    });
    figures.push_back(measure(
        meter, QStringLiteral("single download (main window)"),
        [&main] { buttonIn(main, QStringLiteral("Download"))->click(); },
        [single] { return !single->isDownloadTaskRunning(); }, 300000));
    figures.back().succeeded = logEndsWith(single->logMessages(), QStringLiteral("Download completed successfully."));
    if (!figures.back().succeeded)
        printLog(single->logMessages());

    // A playlist of 5,000 entries: probed, read off the main thread and
    // listed in the picker, which the window shows (and paints) at once.
    const QString playlist =
        QUrl(services.clip).resolved(QUrl(QStringLiteral("/playlist.rss"))).toString();
    MediaDetailsModel *details = single->mediaDetails();
    const auto *entriesList = main->findChild<QWidget *>(QStringLiteral("playlistEntries"));
    figures.push_back(measure(
        meter, QStringLiteral("playlist of 5,000 in the picker (main window)"),
        // What typing or pasting into the link field sets.
        [single, &playlist] { single->setUrlText(playlist); },
        [details, entriesList] {
            return details->state() == MediaDetailsModel::State::failed
                || (details->entries()->rowCount() == 5000 && entriesList->isVisible());
        },
        int(details->fetcher()->timeLimit.count()) + 10000));
    figures.back().succeeded = details->entries()->rowCount() == 5000 && entriesList->isVisible();
    if (!figures.back().succeeded)
        std::printf("    | the probe failed (state %d): %s\n", int(details->state()),
                    qPrintable(details->failure()));
    single->setUrlText(QString());
    settle(200);

    // A link of 200 formats: its details come in, and Formats... opens the
    // stream table on them (no second probe).
    const QString manyFormats =
        QUrl(services.clip).resolved(QUrl(QStringLiteral("/formats.mpd"))).toString();
    auto *formatsButton = main->findChild<QAbstractButton *>(QStringLiteral("formatsButton"));
    QPointer<QWidget> table;
    QElapsedTimer tableShown;
    figures.push_back(measure(
        meter, QStringLiteral("stream table of 200 formats (main window)"),
        [single, &manyFormats] { single->setUrlText(manyFormats); },
        [&] {
            if (details->state() == MediaDetailsModel::State::failed)
                return true;
            if (!table && details->state() == MediaDetailsModel::State::shown
                && formatsButton->isVisible()) {
                formatsButton->click();
                table = main->findChild<QWidget *>(QStringLiteral("formatTable"));
                tableShown.start();
            }
            // Watched a while after it opened: its first paints count.
            return table && table->isVisible() && tableShown.elapsed() >= 500;
        },
        int(details->fetcher()->timeLimit.count()) + 10000));
    figures.back().succeeded = table && details->formatTable()->rowCount() == 200;
    if (!figures.back().succeeded)
        std::printf("    | the table has %d rows (state %d): %s\n", details->formatTable()->rowCount(),
                    int(details->state()), qPrintable(details->failure()));
    if (table)
        table->close();
    single->setUrlText(QString());

    buttonIn(main, QStringLiteral("Bulk Download"))->click();
    QPointer<BulkDownloadView> bulk = openedWindow<BulkDownloadView>();
    BulkDownloadViewModel *queue = bulk->viewModel();
    runUntil([queue] { return queue->isQueueLoaded(); }, 30000);
    UrlIntakeRules rules;
    rules.domains = {QStringLiteral("127.0.0.1")};
    queue->setIntakeRules(rules);
    queue->downloadOptions()->edit([&](DownloadOptions &o) {
        o.format = QStringLiteral("MP4");
        o.outputPath = queueFolder;
    });
    bulk->linksBox()->setPlainText(services.queue.join(QLatin1Char('\n')));
    buttonIn(bulk, QStringLiteral("Add URLs to Queue"))->click();
    settle(100);
    QSignalSpy ended(queue, &BulkDownloadViewModel::runEnded);
    figures.push_back(measure(
        meter, QStringLiteral("queue run of %1 (Bulk Download)").arg(queueLength()),
        [&bulk] { buttonIn(bulk, QStringLiteral("Start All Downloads"))->click(); },
        [&ended] { return !ended.isEmpty(); }, 1800000));
    figures.back().succeeded = !ended.isEmpty() && ended.first().at(0).toInt() == queueLength();
    if (!ended.isEmpty() && ended.first().at(0).toInt() != queueLength())
        std::printf("    | the run completed %d and failed %d\n", ended.first().at(0).toInt(),
                    ended.first().at(1).toInt());
    bulk->close();

    buttonIn(main, QStringLiteral("Media Cutter"))->click();
    QPointer<MediaCutterView> cutter = openedWindow<MediaCutterView>();
    MediaCutterViewModel *cut = cutter->viewModel();
    auto prompts = std::make_shared<RecordingPrompts>();
    prompts->fileAnswer = input;
    cut->setUserPrompts(prompts);
    QSignalSpy loaded(cut, &MediaCutterViewModel::mediaInfoLoaded);
    bool cutStarted = false;
    figures.push_back(measure(
        meter, QStringLiteral("cut (Media Cutter)"),
        [&] {
            // Choosing the file reads its details; the cut starts once they are in.
            cutter->findChild<QAbstractButton *>(QStringLiteral("browseFileButton"))->click();
        },
        [&] {
            if (!cutStarted && !loaded.isEmpty()) {
                cut->setStartTime(QStringLiteral("00:00:10"));
                cut->setEndTime(QStringLiteral("00:09:50"));
                cut->setOutputFileName(QStringLiteral("clip"));
                cut->setOutputPath(cuts);
                buttonIn(cutter, QStringLiteral("Cut Media"))->click();
                cutStarted = true;
            }
            return cutStarted && !cut->isCutTaskRunning();
        },
        300000));
    figures.back().succeeded = logEndsWith(cut->logMessages(), QStringLiteral("Media clip saved successfully."));
    if (!figures.back().succeeded)
        printLog(cut->logMessages());
    cutter->close();
    settle(200);

    // Each window opened on its own, the slowest of them as the figure; a
    // window counts as open at its first paint, and is watched 500 ms more.
    Figure opening;
    opening.job = QStringLiteral("opening every window");
    opening.longestGapMs = firstWindow.longestGapMs;
    opening.seconds = firstPaint.sinceOpenMs() / 1000.0;
    QStringList each{QStringLiteral("first main window %1 ms (painted after %2 ms)")
                         .arg(firstWindow.longestGapMs)
                         .arg(firstPaint.sinceOpenMs())};
    const std::pair<QString, std::function<void()>> openers[] = {
        {QStringLiteral("another main window"), [] { VexloApp::openMainWindow(); }},
        {QStringLiteral("Bulk Download"), [&main] { buttonIn(main, QStringLiteral("Bulk Download"))->click(); }},
        {QStringLiteral("Media Cutter"), [&main] { buttonIn(main, QStringLiteral("Media Cutter"))->click(); }},
        {QStringLiteral("About"), [&main] { buttonIn(main, QStringLiteral("About"))->click(); }},
    };
    for (const auto &opener : openers) {
        // Named, not bound: clang 14 cannot capture a structured binding.
        const QString &name = opener.first;
        const std::function<void()> &open = opener.second;
        FirstPaint watcher;
        const Figure one = measure(
            meter, name, [&] { watcher.watch(open); },
            [&] { return watcher.sinceOpenMs() >= 0 && watcher.clock.elapsed() >= watcher.sinceOpenMs() + 500; },
            10000);
        opening.longestGapMs = std::max(opening.longestGapMs, one.longestGapMs);
        opening.seconds += watcher.sinceOpenMs() / 1000.0;
        opening.succeeded = opening.succeeded && one.succeeded;
        each << QStringLiteral("%1 %2 ms (painted after %3 ms)")
                    .arg(name)
                    .arg(one.longestGapMs)
                    .arg(watcher.sinceOpenMs());
    }
    figures.push_back(opening);
    std::printf("    | opening: %s\n", qPrintable(each.join(QStringLiteral(", "))));

    // Let the second main window's pass end before everything goes.
    settle(2000);
    for (const Figure &figure : figures)
        std::printf("figure\t%s\t%lld\t%.2f\t%d\n", qPrintable(figure.job),
                    static_cast<long long>(figure.longestGapMs), figure.seconds, figure.succeeded ? 1 : 0);
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("VEXLO_STALL_TRACE")) {
        QFile log(DebugLogger::shared().logFilePath());
        if (log.open(QIODevice::ReadOnly))
            std::printf("    | the debug log:\n%s", log.readAll().constData());
    }
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    ProcessLauncher::endAllChildren(std::chrono::milliseconds(1500));
    BulkQueueStore::flushAll();
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], roundArgument) == 0)
        return runRound(argc, argv);

    const int plainRounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    const int rounds = plainRounds + 1;
    // Each round is a child of this process and inherits this PATH.
    bench::useSystemInterpreter();
    QCoreApplication app(argc, argv);
    std::vector<QString> order;
    std::map<QString, std::vector<double>> gaps, seconds;
    std::map<QString, int> failures;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const bool big = round == plainRounds;
        QStringList arguments{QLatin1String(roundArgument)};
        if (big)
            arguments << QLatin1String(bigSettingsArgument);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(3600000) || child.exitCode() != 0) {
            std::printf("round %d failed:\n%s\n", round + 1, child.readAllStandardOutput().constData());
            return 1;
        }
        std::printf("round %d%s:\n", round + 1, big ? " (a 100 MB settings file)" : "");
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() != 5 || fields[0] != "figure") {
                if (!line.isEmpty())
                    std::printf("%s\n", line.constData());
                continue;
            }
            const QString job = QString::fromUtf8(fields[1])
                + (big ? QStringLiteral(", 100 MB settings") : QString());
            if (std::find(order.begin(), order.end(), job) == order.end())
                order.push_back(job);
            gaps[job].push_back(fields[2].toDouble());
            seconds[job].push_back(fields[3].toDouble());
            if (fields[4] != "1")
                ++failures[job];
            std::printf("    %-34s longest gap %5lld ms, took %7.2f s%s\n", fields[1].constData(),
                        fields[2].toLongLong(), fields[3].toDouble(), fields[4] == "1" ? "" : "  (FAILED)");
        }
        std::fflush(stdout);
    }
    std::printf("(the time of \"opening every window\" is the sum of each window's time to its first paint)\n");
    std::printf("medians of %d rounds, and the round with a 100 MB settings file (goal: longest gap "
                "< 50 ms for each):\n",
                plainRounds);
    for (const QString &job : order) {
        std::printf("  %-34s longest gap %6.1f ms, took %7.2f s%s\n", qPrintable(job), median(gaps[job]),
                    median(seconds[job]),
                    failures[job] ? qPrintable(QStringLiteral("  (%1 failed)").arg(failures[job])) : "");
    }
    return 0;
}
