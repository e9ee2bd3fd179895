#pragma once

#include "engine/download_request.h"
#include "engine/ytdlp_manager.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

namespace vexlo {

// What the queue's runner asks of a download engine: one entry's download,
// several links in one run, and a Stop of what it runs now. The runner keeps
// the outcome rules; an engine only downloads and says how it went.
class QueueEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Returns what the entry saved; throws the engine's Error otherwise.
    virtual QCoro::Task<DownloadResult> download(DownloadRequest request, ProgressHandler progress,
                                        LogHandler log) = 0;
    // As YtdlpManager::downloadBatch.
    virtual QCoro::Task<BatchEnding> downloadBatch(DownloadRequest request, QStringList links,
                                                   QStringList extraArguments,
                                                   BatchHandlers handlers) = 0;
    // Ends what this engine runs; the call throws downloadStopped or, for a
    // batch, ends as stopped.
    virtual void stop() = 0;
    // Ends what it runs as a Pause: a download with a kept run folder
    // keeps its partial files and throws downloadPaused; a batch ends as
    // paused. An engine that cannot pause stops.
    virtual void pause() { stop(); }
};

// Makes an engine owned by `parent`.
using QueueEngineMaker = std::function<QueueEngine *(QObject *parent)>;

// The application's engine: yt-dlp through YtdlpManager.
QueueEngine *makeYtdlpQueueEngine(QObject *parent);

} // namespace vexlo
