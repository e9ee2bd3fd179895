#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>

namespace vexlo {

// Receives one status line at a time on the main thread; the installer goes
// on only after it has returned.
using StatusHandler = std::function<void(const QString &)>;

// Where the components come from and how long requests may take. The default
// reads the hosts and the signing key from the settings.
struct ComponentServices
{
    QUrl primaryHostURL;
    QUrl backupHostURL;
    QUrl releaseServiceURL;
    QByteArray signingPublicKey; // 32 raw bytes of an Ed25519 key
    int primaryTimeoutSeconds = 20;
    int backupTimeoutSeconds = 40;
    int releaseAssetTimeoutSeconds = 120;
    int releaseInfoTimeoutSeconds = 15;
    int validationTimeLimitSeconds = 60;

    static ComponentServices fromSettings();
};

// Fetches, proves, installs and updates yt-dlp, ffmpeg and ffprobe.
class AppUpdater : public QObject
{
    Q_OBJECT
public:
    explicit AppUpdater(ComponentServices services = ComponentServices::fromSettings(),
                        QObject *parent = nullptr);
    ~AppUpdater() override;

    // True when all three components ended ready. Never throws.
    QCoro::Task<bool> ensureRequiredComponents(StatusHandler statusHandler);
    // True when ffmpeg and ffprobe ended ready. Never throws.
    QCoro::Task<bool> ensureMediaComponents(StatusHandler statusHandler);

    const ComponentServices services;
};

} // namespace vexlo
