#pragma once

#include "engine/download_request.h"
#include "engine/media_details.h"
#include "storage/file_manager_helper.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace vexlo {

// How one probe ended: the details, or a plain reason, or stopped.
struct MediaDetailsOutcome
{
    std::optional<MediaDetails> details;
    QString failure; // for the user; empty with details or when cancelled
    bool cancelled = false;
};

// Asks yt-dlp what a link holds (`-J --flat-playlist`), without downloading
// media. Probes run as children of this object; a second request for a link
// whose probe still runs joins it instead of starting another.
class MediaDetailsFetcher : public QObject
{
    Q_OBJECT
public:
    explicit MediaDetailsFetcher(QObject *parent = nullptr);
    ~MediaDetailsFetcher() override;

    // The link is trimmed. Of `connection` only the playlist switch, the proxy
    // and the cookies count (they are passed and redacted as for a download).
    // Never throws.
    QCoro::Task<MediaDetailsOutcome> fetchMediaDetails(QString url, DownloadRequest connection);

    // Stops the probe of a link (every request waiting on it ends cancelled).
    void cancel(const QString &url);
    void cancelAll();
    int runningCount() const { return int(m_probes.size()); }

    // A probe that runs longer than this is stopped and fails. yt-dlp reads
    // a long playlist a page of about a hundred entries at a time, so one of
    // thousands takes minutes on a slow link; a probe never holds up
    // Download, so the limit only ends a probe that hangs.
    std::chrono::milliseconds timeLimit{300000};

    const FileManagerHelper fileManager;

private:
    struct Probe;
    QCoro::Task<MediaDetailsOutcome> runProbe(QString url, DownloadRequest connection,
                                              QPointer<QObject> token);
    static QString keyOf(const QString &url, const DownloadRequest &connection);

    QHash<QString, std::shared_ptr<Probe>> m_probes;
};

} // namespace vexlo
