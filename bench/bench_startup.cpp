// Start-up: time from launching build/vexlo to its main window's first paint,
// and the resident memory of the idle application a second later. Runs the
// real executable on the offscreen platform in a sandboxed home.
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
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
    vexlo::test::Sandbox sandbox;
    QCoreApplication app(argc, argv);
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../vexlo"));
    if (!QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "vexlo not found at %s\n", qPrintable(program));
        return 1;
    }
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
        environment.insert(QStringLiteral("VEXLO_STARTUP_REPORT"), QStringLiteral("1000"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        const qint64 launched = monotonicNanoseconds();
        process.start(program, {});
        if (!process.waitForFinished(30000)) {
            std::fprintf(stderr, "vexlo did not finish\n");
            process.kill();
            return 1;
        }
        const QByteArray output = process.readAllStandardOutput();
        const qint64 painted = valueAfter(output, "firstPaintMonotonicNs");
        const qint64 resident = valueAfter(output, "idleResidentKiB");
        if (painted < 0 || resident < 0) {
            std::fprintf(stderr, "no report from vexlo:\n%s\n", output.constData());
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
