#pragma once

// An engine for the queue's runner that plays a script per link instead of
// running yt-dlp, so the runner's outcome rules are tested in milliseconds.
// The loopback suites run the real engine.
#include "bulk/bulk_queue_runner.h"
#include "bulk/queue_engine.h"
#include "engine/download_failure.h"
#include "engine/ytdlp_error.h"

#include <QHash>
#include <QTimer>

#include <QCoroSignal>
#include <QCoroTimer>

#include <chrono>
#include <memory>

namespace vexlo::test {

// One attempt at a link, as yt-dlp would end it.
enum class Attempt { save, alreadyThere, fail, rateLimit, siteChange, hang, die };

struct EngineScript
{
    // The attempts at each link in turn; a link past its script is saved.
    QHash<QString, QList<Attempt>> attempts;
    // The links of each call, in call order, and each link as it began.
    QList<QStringList> calls;
    // The codec preference and audio language each call was given.
    QList<QStringList> trackChoices;
    QStringList begun;
    int stops = 0;
    // Links running now, across every engine of the script.
    int running = 0;
    int mostRunning = 0;
    // Links of one host running at once, at most.
    QHash<QString, int> runningOfHost;
    int mostOfOneHost = 0;

    Attempt next(const QString &link)
    {
        QList<Attempt> &left = attempts[link];
        return left.isEmpty() ? Attempt::save : left.takeFirst();
    }
};

class FakeQueueEngine final : public QueueEngine
{
    Q_OBJECT
public:
    FakeQueueEngine(std::shared_ptr<EngineScript> script, QObject *parent)
        : QueueEngine(parent), m_script(std::move(script))
    {
    }

    static QueueEngineMaker maker(std::shared_ptr<EngineScript> script)
    {
        return [script](QObject *parent) { return new FakeQueueEngine(script, parent); };
    }

    // What the real engine throws for each failing attempt.
    static Error failureOf(Attempt attempt)
    {
        switch (attempt) {
        case Attempt::rateLimit:
            return classifyDownloadFailure(QStringLiteral("ERROR: [generic] HTTP Error 429: Too Many Requests\n")).toError();
        case Attempt::siteChange:
            return classifyDownloadFailure(QStringLiteral("ERROR: [generic] Unable to extract title\n")).toError();
        default:
            return classifyDownloadFailure(QStringLiteral("ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found\n")).toError();
        }
    }

    QCoro::Task<DownloadResult> download(DownloadRequest request, ProgressHandler progress, LogHandler log) override
    {
        m_stopped = false;
        m_script->calls.append({request.url});
        m_script->trackChoices.append({request.codecPreference, request.preferredAudioLanguage});
        const Attempt attempt = m_script->next(request.url);
        m_script->begun << request.url;
        Running counted(*m_script, request.url);
        QPointer<FakeQueueEngine> self(this);
        progress(50);
        log(QStringLiteral("Downloading... 50%"));
        co_await turn(attempt);
        if (!self || self->m_stopped)
            throw makeError(YtdlpError::downloadStopped);
        if (attempt == Attempt::save || attempt == Attempt::alreadyThere) {
            progress(100);
            DownloadResult result;
            result.alreadyThere = attempt == Attempt::alreadyThere;
            co_return result;
        }
        throw failureOf(attempt);
    }

    QCoro::Task<BatchEnding> downloadBatch(DownloadRequest request, QStringList links, QStringList,
                                           BatchHandlers handlers) override
    {
        m_stopped = false;
        m_script->calls.append(links);
        m_script->trackChoices.append({request.codecPreference, request.preferredAudioLanguage});
        QPointer<FakeQueueEngine> self(this);
        for (int item = 0; item < links.size(); ++item) {
            const Attempt attempt = m_script->next(links.at(item));
            Running counted(*m_script, links.at(item));
            handlers.started(item);
            if (!self || self->m_stopped)
                co_return BatchEnding{BatchEnding::Kind::stopped, item, {}};
            m_script->begun << links.at(item);
            handlers.progress(item, 50);
            handlers.log(item, QStringLiteral("Downloading... 50%"));
            co_await turn(attempt);
            if (!self || self->m_stopped)
                co_return BatchEnding{BatchEnding::Kind::stopped, item, {}};
            if (attempt == Attempt::die)
                co_return BatchEnding{BatchEnding::Kind::died, item, makeError(YtdlpError::downloadFailed)};
            BatchHandlers::ItemEnd end;
            end.result.alreadyThere = attempt == Attempt::alreadyThere;
            if (attempt != Attempt::save && attempt != Attempt::alreadyThere)
                end.failure = failureOf(attempt);
            handlers.ended(item, end);
            if (!self || self->m_stopped)
                co_return BatchEnding{BatchEnding::Kind::stopped, item, {}};
        }
        co_return BatchEnding{};
    }

    void stop() override
    {
        ++m_script->stops;
        m_stopped = true;
        emit stopped();
    }

signals:
    void stopped();

private:
    struct Running
    {
        Running(EngineScript &script, const QString &link)
            : script(script), host(BulkQueueRunner::hostKey(link))
        {
            script.mostRunning = std::max(script.mostRunning, ++script.running);
            script.mostOfOneHost = std::max(script.mostOfOneHost, ++script.runningOfHost[host]);
        }
        ~Running()
        {
            --script.running;
            --script.runningOfHost[host];
        }
        EngineScript &script;
        QString host;
    };

    // One turn of the event loop, or until stop() for an attempt that hangs.
    QCoro::Task<void> turn(Attempt attempt)
    {
        if (attempt == Attempt::hang) {
            if (!m_stopped)
                co_await qCoro(this, &FakeQueueEngine::stopped);
            co_return;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }

    std::shared_ptr<EngineScript> m_script;
    bool m_stopped = false;
};

} // namespace vexlo::test
