#pragma once

#include "components/app_updater.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QCoroTask>

namespace vexlo {

// The Components window's model: what each component is and where it came
// from, the yt-dlp channel, Check Now and Roll Back. Lives on the main thread.
class ComponentsPanelModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(QString rollbackVersion READ rollbackVersion NOTIFY rollbackVersionChanged)
    Q_PROPERTY(QString ageNotice READ ageNotice NOTIFY ageNoticeChanged)
    Q_PROPERTY(QString releaseCheckNotice READ releaseCheckNotice NOTIFY releaseCheckNoticeChanged)
    Q_PROPERTY(QStringList logMessages READ logMessages NOTIFY logMessagesChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)

public:
    explicit ComponentsPanelModel(QObject *parent = nullptr);
    // With the services given (tests, a mirror).
    ComponentsPanelModel(ComponentServices services, QObject *parent);

    QList<ComponentSummary> summaries() const { return m_summaries; }
    // "stable" or "nightly", as stored.
    QString channel() const;
    // Stored at once; the next check (any window's) asks the new channel.
    void setChannel(const QString &value);
    // The yt-dlp version Roll Back brings back; empty when there is none.
    QString rollbackVersion() const { return m_rollbackVersion; }
    // Said when the installed yt-dlp is older than 90 days by its version
    // date: downloads from YouTube tend to fail with such a one.
    QString ageNotice() const { return m_ageNotice; }
    // The release checks that failed or are still waiting, with their
    // reasons, one line per component; empty when every check found its answer.
    QString releaseCheckNotice() const { return m_releaseCheckNotice; }
    QStringList logMessages() const { return m_logMessages; }
    bool isBusy() const { return m_isBusy; }

    // Checks every component now and installs what a check finds; returns
    // at once, the lines reach the log.
    void checkNow();
    void rollBack();
    // Reads the records again (the window became active).
    void refresh();

    AppUpdater *updater() const { return m_updater; }

signals:
    void summariesChanged();
    void channelChanged();
    void rollbackVersionChanged();
    void ageNoticeChanged();
    void releaseCheckNoticeChanged();
    void logMessagesChanged();
    void isBusyChanged();

private:
    // The README's pictures show a state without a check.
    friend class ComponentsPanelModelAccess;

    QCoro::Task<void> runCheck();
    QStringList releaseCheckLines() const;
    QCoro::Task<void> runRollBack();
    void addLog(const QString &message);
    void setIsBusy(bool value);

    QPointer<AppUpdater> m_updater;
    QList<ComponentSummary> m_summaries;
    QString m_rollbackVersion;
    QString m_ageNotice;
    QString m_releaseCheckNotice;
    QStringList m_logMessages;
    bool m_isBusy = false;
};

} // namespace vexlo
