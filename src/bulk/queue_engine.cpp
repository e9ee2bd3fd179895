#include "bulk/queue_engine.h"

#include <QPointer>
#include <QScopeGuard>

namespace vexlo {

namespace {

class YtdlpQueueEngine final : public QueueEngine
{
public:
    explicit YtdlpQueueEngine(QObject *parent) : QueueEngine(parent), m_engine(new YtdlpManager(this)) {}

    QCoro::Task<Saved> download(DownloadRequest request, ProgressHandler progress,
                                LogHandler log) override
    {
        QPointer<YtdlpManager> engine(m_engine);
        // A file that was there already is no fresh download.
        auto saved = std::make_shared<Saved>();
        const QMetaObject::Connection watch =
            connect(m_engine, &YtdlpManager::downloadSaved, this,
                    [saved](const QString &, bool wasAlreadyThere) { saved->wasAlreadyThere = wasAlreadyThere; });
        const auto unwatch = qScopeGuard([watch] { QObject::disconnect(watch); });
        QCoro::Task<void> downloading = engine->downloadVideo(std::move(request), std::move(progress),
                                                              std::move(log));
        co_await std::move(downloading);
        co_return *saved;
    }

    QCoro::Task<BatchEnding> downloadBatch(DownloadRequest request, QStringList links,
                                           QStringList extraArguments, BatchHandlers handlers) override
    {
        return m_engine->downloadBatch(std::move(request), std::move(links), std::move(extraArguments),
                                       std::move(handlers));
    }

    void stop() override { m_engine->cancelActiveDownloads(); }

private:
    YtdlpManager *m_engine;
};

} // namespace

QueueEngine *makeYtdlpQueueEngine(QObject *parent)
{
    return new YtdlpQueueEngine(parent);
}

} // namespace vexlo
