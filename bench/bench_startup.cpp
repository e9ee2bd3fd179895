// Start-up: time from launching a process to the first paint of the real
// main window (VexloApp::openMainWindow), and the resident memory of the idle
// application a second later; paired with the same start in the pseudo-locale,
// what loading a translation adds, and the load alone timed in process. The
// bench runs itself as that process, on the offscreen platform in a sandboxed
// home, so the product reads no hook but the paired runs' translation folder.
#include "app/app_translations.h"
#include "app/vexlo_app.h"
#include "main_window/main_window_view.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr const char *childArgument = "--start-window";
constexpr int idleMilliseconds = 1000;

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Prints the clock at the window's first paint, then the resident memory
// once the application has been idle a moment, and quits.
class FirstPaintWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            std::printf("firstPaintMonotonicNs=%lld\n", static_cast<long long>(monotonicNanoseconds()));
            std::fflush(stdout);
            QTimer::singleShot(idleMilliseconds, qApp, [] {
                std::printf("idleResidentKiB=%lld\n", static_cast<long long>(residentKiB()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};

int startWindow(int argc, char **argv)
{
    vexlo::VexloApp app(argc, argv);
    vexlo::MainWindowView *window = vexlo::VexloApp::openMainWindow();
    window->installEventFilter(new FirstPaintWatcher(window));
    return app.exec();
}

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

// Launches the window once in `environment` and reads its report.
std::optional<Start> startOnce(const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 launched = monotonicNanoseconds();
    process.start(QCoreApplication::applicationFilePath(), {QLatin1String(childArgument)});
    if (!process.waitForFinished(30000)) {
        std::fprintf(stderr, "the window did not finish\n");
        process.kill();
        return std::nullopt;
    }
    const QByteArray output = process.readAllStandardOutput();
    const qint64 painted = valueAfter(output, "firstPaintMonotonicNs");
    const qint64 resident = valueAfter(output, "idleResidentKiB");
    if (painted < 0 || resident < 0) {
        std::fprintf(stderr, "no report from the window:\n%s\n%s\n", output.constData(),
                     process.readAllStandardError().constData());
        return std::nullopt;
    }
    return Start{(painted - launched) / 1e6, resident / 1024.0};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], childArgument) == 0)
        return startWindow(argc, argv);

    vexlo::test::Sandbox sandbox;
    QCoreApplication app(argc, argv);
    // The start-up component check must not reach beyond this machine.
    {
        QSettings settings(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings.setValue(QLatin1String(key), QStringLiteral("https://127.0.0.1:9"));
    }

    // Paired runs: each round starts the window once in English (no
    // translation to load) and once in the pseudo-locale the build makes,
    // which loads a .qm of every text, in alternating order.
    QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
    english.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    english.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    english.remove(QStringLiteral("VEXLO_TRANSLATIONS"));
    QProcessEnvironment translated = english;
    translated.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_XA"));
    translated.insert(QStringLiteral("VEXLO_TRANSLATIONS"), QStringLiteral(VEXLO_TRANSLATIONS_DIR));

    constexpr int runs = 20;
    QList<double> paintMs;
    QList<double> residentMiB;
    QList<double> translatedPaintMs;
    QList<double> pairDifferenceMs;
    for (int i = 0; i < runs; ++i) {
        std::optional<Start> plain;
        std::optional<Start> withTranslation;
        if (i % 2 == 0) {
            plain = startOnce(english);
            withTranslation = startOnce(translated);
        } else {
            withTranslation = startOnce(translated);
            plain = startOnce(english);
        }
        if (!plain || !withTranslation)
            return 1;
        paintMs << plain->paintMs;
        residentMiB << plain->residentMiB;
        translatedPaintMs << withTranslation->paintMs;
        pairDifferenceMs << withTranslation->paintMs - plain->paintMs;
    }
    std::sort(paintMs.begin(), paintMs.end());
    std::sort(residentMiB.begin(), residentMiB.end());
    std::sort(translatedPaintMs.begin(), translatedPaintMs.end());
    std::sort(pairDifferenceMs.begin(), pairDifferenceMs.end());
    std::printf("start-up to first paint: median %.1f ms, min %.1f ms, max %.1f ms over %d runs "
                "(goal < 300 ms)\n",
                paintMs.at(runs / 2), paintMs.first(), paintMs.last(), runs);
    std::printf("idle resident memory: median %.1f MiB, max %.1f MiB (goal < 80 MB)\n",
                residentMiB.at(runs / 2), residentMiB.last());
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
                translatedPaintMs.at(runs / 2), pairDifferenceMs.at(runs / 2), pairDifferenceMs.first(),
                pairDifferenceMs.last());
    return 0;
}
