/*
 * Adapts YtdlpManager to the QueueEngine interface. Each call is forwarded with its arguments
 * moved along, and the manager's own task is returned, so results and exceptions reach the
 * awaiting caller unchanged.
 */
#include "bulk/queue_engine.h"


namespace vexlo {

namespace {

class YtdlpQueueEngine final : public QueueEngine
{
public:
    // Each engine makes a manager of its own instead of sharing one, and stop() and pause() act on
    // that manager.
    explicit YtdlpQueueEngine(QObject *parent) : QueueEngine(parent), m_engine(new YtdlpManager(this)) {}

    QCoro::Task<DownloadResult> download(DownloadRequest request, ProgressHandler progress,
                                         LogHandler log) override
    {
        return m_engine->downloadVideo(std::move(request), std::move(progress), std::move(log));
    }

    QCoro::Task<BatchEnding> downloadBatch(DownloadRequest request, QStringList links,
                                           QStringList extraArguments, BatchHandlers handlers) override
    {
        return m_engine->downloadBatch(std::move(request), std::move(links), std::move(extraArguments),
                                       std::move(handlers));
    }

    void stop() override { m_engine->cancelActiveDownloads(); }
    // Replaces the base class's fallback, which would turn a pause into a stop.
    void pause() override { m_engine->pauseActiveDownloads(); }

private:
    YtdlpManager *m_engine;
};

} // namespace

QueueEngine *makeYtdlpQueueEngine(QObject *parent)
{
    return new YtdlpQueueEngine(parent);
}

} // namespace vexlo
