#pragma once

// vexlo-stall-services run as a child process: the loopback media site and
// release service the window benches download from. Out of this process, so
// that serving (TLS over a 100 MB runtime, say) never shows up as a stall of
// the main thread being measured.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>

namespace vexlo::bench {

class LoopbackServices
{
public:
    // Starts the services with `queueLength` queue links and waits for them;
    // they write the component settings into `settingsFile` (this process's
    // own settings file) before they answer.
    LoopbackServices(const QString &folder, const QString &settingsFile, int queueLength)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VEXLO_STALL_SERVICES),
                        {folder, settingsFile, QString::number(queueLength)});
        const QString linksFile = folder + QStringLiteral("/links");
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(linksFile)) {
            if (m_process.state() == QProcess::NotRunning || waited.elapsed() > 300000)
                qFatal("the loopback services did not start");
            m_process.waitForFinished(100);
        }
        QFile file(linksFile);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the services' links");
        const QStringList links =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (links.size() != queueLength + 1)
            qFatal("the services gave %lld links", static_cast<long long>(links.size()));
        clip = links.first();
        queue = links.mid(1);
    }

    ~LoopbackServices()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString clip;      // a few seconds of MP4
    QStringList queue; // as many names for the same clip

private:
    QProcess m_process;
};

} // namespace vexlo::bench
