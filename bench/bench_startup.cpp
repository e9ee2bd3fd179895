// Start-up: time from launching a process to the first paint of the real
// main window (VexloApp::openMainWindow), and the resident memory of the idle
// application a second later. The bench runs itself as that process, on the
// offscreen platform in a sandboxed home, so the product reads no hook.
#include "app/vexlo_app.h"
#include "main_window/main_window_view.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <algorithm>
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

    constexpr int runs = 10;
    QList<double> paintMs;
    QList<double> residentMiB;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        const qint64 launched = monotonicNanoseconds();
        process.start(QCoreApplication::applicationFilePath(), {QLatin1String(childArgument)});
        if (!process.waitForFinished(30000)) {
            std::fprintf(stderr, "the window did not finish\n");
            process.kill();
            return 1;
        }
        const QByteArray output = process.readAllStandardOutput();
        const qint64 painted = valueAfter(output, "firstPaintMonotonicNs");
        const qint64 resident = valueAfter(output, "idleResidentKiB");
        if (painted < 0 || resident < 0) {
            std::fprintf(stderr, "no report from the window:\n%s\n%s\n", output.constData(),
                         process.readAllStandardError().constData());
            return 1;
        }
        paintMs << (painted - launched) / 1e6;
        residentMiB << resident / 1024.0;
    }
    std::sort(paintMs.begin(), paintMs.end());
    std::sort(residentMiB.begin(), residentMiB.end());
    std::printf("start-up to first paint: median %.1f ms, min %.1f ms, max %.1f ms over %d runs "
                "(goal < 300 ms)\n",
                paintMs.at(runs / 2), paintMs.first(), paintMs.last(), runs);
    std::printf("idle resident memory: median %.1f MiB, max %.1f MiB (goal < 80 MB)\n",
                residentMiB.at(runs / 2), residentMiB.last());
    return 0;
}
