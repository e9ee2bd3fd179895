// Start-up: time from launching a process to its first paint, and its
// resident memory after a second of idling, for the program's own start
// (vexlo-startup-probe: main.cpp's path, single-instance check included,
// linked like the program) against a Qt hello world, in alternating order;
// then the program paired with itself in the pseudo-locale, what loading a
// translation adds, and the load alone timed in process. Every child runs on
// the offscreen platform in a sandboxed home, so the product reads no hook
// but the paired runs' translation folder.
#include "app/app_translations.h"
#include "first_paint_watcher.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using vexlo::bench::monotonicNanoseconds;

qint64 valueAfter(const QByteArray &output, const QByteArray &key)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1).trimmed().toLongLong();
    }
    return -1;
}

struct Start
{
    double paintMs = 0;
    double residentMiB = 0;
};

// Launches `program` once in `environment` and reads its report.
std::optional<Start> startOnce(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 launched = monotonicNanoseconds();
    process.start(program, {});
    if (!process.waitForFinished(30000)) {
        std::fprintf(stderr, "%s did not finish\n", qPrintable(program));
        process.kill();
        return std::nullopt;
    }
    const QByteArray output = process.readAllStandardOutput();
    const qint64 painted = valueAfter(output, "firstPaintMonotonicNs");
    const qint64 resident = valueAfter(output, "idleResidentKiB");
    if (painted < 0 || resident < 0) {
        std::fprintf(stderr, "no report from %s:\n%s\n%s\n", qPrintable(program), output.constData(),
                     process.readAllStandardError().constData());
        return std::nullopt;
    }
    return Start{(painted - launched) / 1e6, resident / 1024.0};
}

struct Figures
{
    QList<double> paintMs;
    QList<double> residentMiB;

    void add(const Start &start)
    {
        paintMs << start.paintMs;
        residentMiB << start.residentMiB;
    }
    void sort()
    {
        std::sort(paintMs.begin(), paintMs.end());
        std::sort(residentMiB.begin(), residentMiB.end());
    }
    double medianPaint() const { return paintMs.at(paintMs.size() / 2); }
    double medianResident() const { return residentMiB.at(residentMiB.size() / 2); }
};

} // namespace

int main(int argc, char **argv)
{
    vexlo::test::Sandbox sandbox;
    QCoreApplication app(argc, argv);
    // The start-up component check must not reach beyond this machine.
    {
        QSettings settings(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings.setValue(QLatin1String(key), QStringLiteral("https://127.0.0.1:9"));
    }
    const QString program = QStringLiteral(VEXLO_STARTUP_PROBE);
    const QString helloWorld = QStringLiteral(VEXLO_HELLO_WORLD);

    QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
    english.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    english.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    english.remove(QStringLiteral("VEXLO_TRANSLATIONS"));
    QProcessEnvironment translated = english;
    translated.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_XA"));
    translated.insert(QStringLiteral("VEXLO_TRANSLATIONS"), QStringLiteral(VEXLO_TRANSLATIONS_DIR));

    // Each round starts the program in English (no translation to load), the
    // hello world, and the program in the pseudo-locale the build makes
    // (a .qm of every text), the order turned each round.
    constexpr int runs = 20;
    Figures plain;
    Figures hello;
    Figures withTranslation;
    QList<double> ratio;
    QList<double> pairDifferenceMs;
    for (int i = 0; i < runs; ++i) {
        std::optional<Start> own;
        std::optional<Start> floor;
        std::optional<Start> other;
        if (i % 2 == 0) {
            own = startOnce(program, english);
            floor = startOnce(helloWorld, english);
            other = startOnce(program, translated);
        } else {
            other = startOnce(program, translated);
            floor = startOnce(helloWorld, english);
            own = startOnce(program, english);
        }
        if (!own || !floor || !other)
            return 1;
        plain.add(*own);
        hello.add(*floor);
        withTranslation.add(*other);
        ratio << own->paintMs / floor->paintMs;
        pairDifferenceMs << other->paintMs - own->paintMs;
    }
    plain.sort();
    hello.sort();
    withTranslation.sort();
    std::sort(ratio.begin(), ratio.end());
    std::sort(pairDifferenceMs.begin(), pairDifferenceMs.end());
    std::printf("start-up to first paint: median %.1f ms, min %.1f ms, max %.1f ms over %d runs; "
                "a Qt hello world %.1f ms; paired ratio median %.2fx, min %.2fx, max %.2fx (goal <= 2.5x)\n",
                plain.medianPaint(), plain.paintMs.first(), plain.paintMs.last(), runs, hello.medianPaint(),
                ratio.at(runs / 2), ratio.first(), ratio.last());
    std::printf("idle resident memory: median %.1f MiB, max %.1f MiB; a Qt hello world %.1f MiB "
                "(goal < 50 MiB)\n",
                plain.medianResident(), plain.residentMiB.last(), hello.medianResident());
    // The load alone: reading the .qm and installing it (and Qt's own).
    constexpr int loads = 50;
    QList<double> loadMs;
    for (int i = 0; i < loads; ++i) {
        const qint64 before = monotonicNanoseconds();
        vexlo::installTranslations(app, {QStringLiteral("en-XA")}, {QStringLiteral(VEXLO_TRANSLATIONS_DIR)});
        loadMs << (monotonicNanoseconds() - before) / 1e6;
        for (QTranslator *translator : app.findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    std::sort(loadMs.begin(), loadMs.end());
    std::printf("loading the translation alone: median %.2f ms, max %.2f ms over %d loads\n",
                loadMs.at(loads / 2), loadMs.last(), loads);
    std::printf("with a translation loaded: median %.1f ms to first paint; paired difference "
                "median %+.1f ms, min %+.1f ms, max %+.1f ms (goal < 10 ms)\n",
                withTranslation.medianPaint(), pairDifferenceMs.at(runs / 2), pairDifferenceMs.first(),
                pairDifferenceMs.last());
    return 0;
}
