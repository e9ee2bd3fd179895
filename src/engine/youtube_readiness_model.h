#pragma once

#include "engine/download_options.h"
#include "engine/youtube_readiness.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>

namespace vexlo {

class YtdlpManager;

// The YouTube readiness view's model: one verbose simulated yt-dlp run of a
// link with the options a download would use, read into rows; and the
// report a user can file with yt-dlp. Lives on the main thread; the run is
// a child process and the reading is cheap, so nothing here waits.
class YoutubeReadinessModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY linkChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    // The link is the latest YouTube download's, else none (the neutral one
    // waits for the user); the options a download's defaults until set.
    explicit YoutubeReadinessModel(QObject *parent = nullptr);
    ~YoutubeReadinessModel() override;

    // yt-dlp's own test video, offered when there is no link of the user's.
    static QString neutralLink();

    QString link() const { return m_link; }
    void setLink(const QString &value);
    // The options the check runs with: a failing download's, or those a
    // window would use now (loaded when the check starts, so a proxy's
    // password back from the secret store is in them).
    using OptionsSource = std::function<QCoro::Task<DownloadOptions>()>;
    void setOptions(const DownloadOptions &options);
    void setOptionsSource(OptionsSource source) { m_optionsSource = std::move(source); }
    // The failure the check was opened from, shown in its row until a check
    // finds another.
    void setFailure(const QString &sentence, const QString &advice);

    bool isChecking() const { return m_isChecking; }
    // What the last check did: "Checking with <link>...", how long it took,
    // that it was stopped, or why it could not run.
    QString status() const { return m_status; }
    QList<ReadinessRow> rows() const { return m_rows; }
    // yt-dlp's verbose output of the last check, secrets redacted.
    QString output() const { return m_output; }

    // Runs the check with the link (none: nothing happens); returns at once.
    // With `thenReport`, reportReady follows the rows.
    void check(bool thenReport = false);
    // Ends the running check's yt-dlp; its rows stay as they were.
    void cancel();

    // What yt-dlp's issue template asks for: the link, the versions and
    // channel, the command and its verbose output. Empty before a check.
    QString report() const;

    // How long the last check took from check() to its rows, and how much
    // of that was yt-dlp itself (for the benchmark).
    qint64 lastCheckMilliseconds() const { return m_lastCheckMs; }
    qint64 lastRunMilliseconds() const { return m_lastRunMs; }

signals:
    void linkChanged();
    void isCheckingChanged();
    void statusChanged();
    void rowsChanged();
    void reportReady(const QString &report);
    // A check ended (done, stopped or failed).
    void checkEnded();

private:
    QCoro::Task<void> runCheck(bool thenReport);
    void setIsChecking(bool value);
    void setStatus(const QString &value);

    QPointer<YtdlpManager> m_engine;
    OptionsSource m_optionsSource;
    QString m_failure;
    QString m_failureAdvice;
    QString m_link;
    bool m_isChecking = false;
    bool m_stopped = false;
    QString m_status;
    QList<ReadinessRow> m_rows;
    QString m_output;
    QString m_command;
    QString m_checkedLink;
    qint64 m_lastCheckMs = 0;
    qint64 m_lastRunMs = 0;
};

} // namespace vexlo
