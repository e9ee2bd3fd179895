// Media cutter figures: a cut through the model against the same ffmpeg
// command run directly, and the main thread's longest stall while the model
// reads a file's media details.
#include "components/app_updater.h"
#include "cutter/media_cut_job.h"
#include "cutter/media_cutter_view_model.h"
#include "cutter/cutter_fixtures.h"
#include "support/recording_prompts.h"
#include "stall_meter.h"
#include "support/test_sandbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSignalSpy>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vexlo;
using namespace vexlo::test;
using namespace vexlo::test::cutter;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Ten minutes of tiny video and sound: many packets, so a copy takes a
// measurable while.
QString longMedia()
{
    return makeMedia(QStringLiteral("long.mp4"),
                     lavfi(QStringLiteral("testsrc=size=64x36:rate=50:duration=600"))
                         + lavfi(QStringLiteral("sine=duration=600:sample_rate=8000"))
                         + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                       QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                       QStringLiteral("-g"), QStringLiteral("500"),
                                       QStringLiteral("-c:a"), QStringLiteral("aac"),
                                       QStringLiteral("-b:a"), QStringLiteral("8k")});
}

double modelCutMilliseconds(MediaCutterViewModel &model)
{
    // An event loop that sleeps until the cut's end: a loop of
    // processEvents with a time limit returns at once when nothing is
    // pending, and so spins and takes the cores the cut needs.
    QEventLoop loop;
    QObject::connect(&model, &MediaCutterViewModel::cutTaskEnded, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    model.cutMedia();
    if (model.isCutTaskRunning())
        loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

double jobCutMilliseconds(const FileManagerHelper &helper, const QString &input, const QString &output)
{
    MediaCut cut;
    cut.ffmpegPath = helper.ffmpegPath;
    cut.ffprobePath = helper.ffprobePath;
    cut.inputPath = input;
    cut.outputPath = output;
    cut.startTime = 10;
    cut.endTime = 590;
    cut.onErrorOutput = [](const QString &) {};
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(cutMediaWithFFmpeg(std::move(cut)));
    return timer.nsecsElapsed() / 1e6;
}

double passMilliseconds(AppUpdater &updater)
{
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(updater.ensureMediaComponents([](const QString &) {}));
    return timer.nsecsElapsed() / 1e6;
}

double directCutMilliseconds(const QString &ffmpeg, const QStringList &arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(ffmpeg, arguments);
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    Sandbox sandbox;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pointComponentsAtClosedPort();
    FileManagerHelper helper;
    installMediaTools(helper);
    const QString input = longMedia();
    const QString folder = Sandbox::current().makeFolder(QStringLiteral("bench-cuts"));

    MediaCutterViewModel model;
    model.setSelectedFilePath(input);
    model.setStartTime(QStringLiteral("00:00:10"));
    model.setEndTime(QStringLiteral("00:09:50"));
    model.setOutputFileName(QStringLiteral("model"));
    model.setOutputPath(folder);
    // The first pass proves the copied tools; later passes trust the records.
    modelCutMilliseconds(model);
    if (!model.logMessages().last().endsWith(QLatin1String("Media clip saved successfully."))) {
        std::printf("the model's cut failed: %s\n", qPrintable(model.logMessages().join(QLatin1Char('\n'))));
        return 1;
    }

    const QStringList direct =
        cutArguments(input, folder + QStringLiteral("/direct.mp4"), 10, 590);
    AppUpdater updater;
    std::vector<double> throughModel, directly, job, pass;
    for (int round = 0; round < 15; ++round) {
        throughModel.push_back(modelCutMilliseconds(model));
        directly.push_back(directCutMilliseconds(helper.ffmpegPath, direct));
        job.push_back(jobCutMilliseconds(helper, input, folder + QStringLiteral("/job.mp4")));
        pass.push_back(passMilliseconds(updater));
    }
    // The fastest of each is the figure least disturbed by other work on
    // the machine; the medians are shown beside it.
    const double modelMs = *std::min_element(throughModel.begin(), throughModel.end());
    const double directMs = *std::min_element(directly.begin(), directly.end());
    std::printf("cut of 9:40 by stream copy, fastest of 15: through the model %.1f ms, ffmpeg "
                "directly %.1f ms, ratio %.3f (goal <= 1.05)\n",
                modelMs, directMs, modelMs / directMs);
    std::printf("  medians: model %.1f ms, directly %.1f ms, ratio %.3f\n", median(throughModel),
                median(directly), median(throughModel) / median(directly));
    const double jobMs = *std::min_element(job.begin(), job.end());
    std::printf("  the media component pass %.1f ms (median); the cut job alone %.1f ms, ratio %.3f\n",
                median(pass), jobMs, jobMs / directMs);

    auto prompts = std::make_shared<RecordingPrompts>();
    MediaCutterViewModel reader;
    reader.setUserPrompts(prompts);
    bench::StallMeter meter;
    qint64 longest = 0;
    double slowestRead = 0;
    const QString files[] = {input, fiveSecondVideo(), audioWithCover(), audioOnly(), notMedia()};
    for (int round = 0; round < 4; ++round) {
        for (const QString &file : files) {
            prompts->fileAnswer = file;
            QSignalSpy loaded(&reader, &MediaCutterViewModel::mediaInfoLoaded);
            QElapsedTimer timer;
            meter.start();
            timer.start();
            reader.chooseInputFile();
            if (loaded.isEmpty())
                loaded.wait(60000);
            slowestRead = std::max(slowestRead, timer.nsecsElapsed() / 1e6);
            longest = std::max(longest, meter.stop());
            // A different path each time, so the next choice is news.
            reader.setSelectedFilePath(QString());
        }
    }
    std::printf("reading media details (slowest read %.1f ms): longest main-thread stall %lld ms "
                "(goal < 50 ms)\n",
                slowestRead, static_cast<long long>(longest));
    return 0;
}
