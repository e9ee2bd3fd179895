/*
 * Presents the updater's records to the Components window and runs its two actions, a check and a
 * rollback. refresh() derives the summaries and notices from the updater, and runs at
 * construction, after a channel change, after each action and on settings writes while idle. The
 * actions are coroutines guarded by m_isBusy: the public method sets the flag, and the coroutine
 * clears it after refreshing. Messages pass through addLog, which feeds both the window and the
 * debug log.
 */
#include "components/components_panel_model.h"

#include "components/component_records.h"
#include "components/release_channel.h"
#include "platform/observable.h"
#include "platform/settings_keys.h"
#include "storage/debug_logger.h"
#include "storage/log_line.h"

namespace vexlo {

ComponentsPanelModel::ComponentsPanelModel(QObject *parent)
    : ComponentsPanelModel(ComponentServices::fromSettings(), parent)
{
}

ComponentsPanelModel::ComponentsPanelModel(ComponentServices services, QObject *parent)
    : QObject(parent), m_updater(new AppUpdater(std::move(services), this))
{
    // A check running beside a download in another window ends with a
    // write of its records.
    settings::onWritten(this, [this](const QString &) {
        // While an action runs, writes are ignored here; its coroutine refreshes once at the end.
        if (!m_isBusy)
            refresh();
    });
    refresh();
}

QString ComponentsPanelModel::channel() const
{
    return release_channel::rawValue(ComponentServices::downloadChannel());
}

void ComponentsPanelModel::setChannel(const QString &value)
{
    // The text is mapped to a channel and back before the comparison, so what gets stored is
    // always a channel's own raw value, whatever the caller passed.
    const ReleaseChannel chosen = release_channel::fromRawValue(value);
    if (release_channel::rawValue(chosen) == channel())
        return;
    settings::set(setting_keys::componentsDownloadChannel, release_channel::rawValue(chosen));
    addLog(tr("The download component now comes from the %1 channel, from its next check.")
               .arg(release_channel::rawValue(chosen)));
    emit channelChanged();
    // The source shown follows the channel chosen.
    refresh();
}

void ComponentsPanelModel::refresh()
{
    if (!m_updater)
        return;
    m_summaries = m_updater->componentSummaries();
    emit summariesChanged();
    assignAndNotify(this, m_rollbackVersion, m_updater->rollbackVersion().value_or(QString()),
                    &ComponentsPanelModel::rollbackVersionChanged);
    QString notice;
    // The first summary is taken to be the download component, so the notice depends on the
    // updater's order. With an empty list value(0) gives a default summary instead of failing.
    const QString version = m_summaries.value(0).version;
    const std::optional<int> age = release_channel::versionAgeDays(version);
    // A version without a readable age gives no notice, and neither does one of exactly 90 days;
    // 91 is the first that does.
    if (age && *age > 90)
        notice = tr("The download component is %1 days old (version %2). Downloads from YouTube "
                                "may fail until it is updated: Check Now, or choose the nightly channel.")
                     .arg(*age)
                     .arg(version);
    assignAndNotify(this, m_ageNotice, notice, &ComponentsPanelModel::ageNoticeChanged);
    assignAndNotify(this, m_releaseCheckNotice, releaseCheckLines().join(QLatin1Char('\n')),
                    &ComponentsPanelModel::releaseCheckNoticeChanged);
}

// Works on m_summaries as last read, so call refresh() first for current answers. Items without a
// reason text are left out.
QStringList ComponentsPanelModel::releaseCheckLines() const
{
    QStringList lines;
    for (const ComponentSummary &item : m_summaries) {
        if ((item.isReleaseCheckFailed || item.isReleaseCheckPending) && !item.releaseCheck.isEmpty())
            lines << item.name + QStringLiteral(": ") + item.releaseCheck;
    }
    return lines;
}

void ComponentsPanelModel::checkNow()
{
    if (m_isBusy || !m_updater)
        return;
    // Set before the coroutine starts, so a second click finds the model busy and returns.
    setIsBusy(true);
    runCheck();
}

void ComponentsPanelModel::rollBack()
{
    if (m_isBusy || !m_updater || m_rollbackVersion.isEmpty())
        return;
    setIsBusy(true);
    runRollBack();
}

QCoro::Task<void> ComponentsPanelModel::runCheck()
{
    // The window may close and delete the model while the check is suspended. After the co_await,
    // members are reached only through this pointer once it has been tested.
    QPointer<ComponentsPanelModel> self(this);
    StatusHandler lines = [self](const QString &line) {
        if (self)
            self->addLog(line);
    };
    QCoro::Task<bool> pass = m_updater->checkRequiredComponentsNow(lines);
    const bool ready = co_await std::move(pass);
    if (!self)
        co_return;
    // Must come before releaseCheckLines(), which would otherwise report the state from before the
    // check.
    self->refresh();
    // A failed release check is no completed check, though the installed
    // components stay ready.
    const QStringList failed = self->releaseCheckLines();
    for (const QString &line : failed)
        self->addLog(line);
    if (!ready)
        self->addLog(tr("Some components could not be made ready."));
    else
        self->addLog(failed.isEmpty() ? tr("Component check completed.")
                                      : tr("Component check completed; the release check failed."));
    // Cleared last, so that no new action can start until the results are shown.
    self->setIsBusy(false);
}

QCoro::Task<void> ComponentsPanelModel::runRollBack()
{
    QPointer<ComponentsPanelModel> self(this);
    QCoro::Task<RollbackOutcome> rolling = m_updater->rollBackDownloadComponent();
    const RollbackOutcome outcome = co_await std::move(rolling);
    // The model may be gone by now, as in runCheck.
    if (!self)
        co_return;
    self->addLog(outcome.line);
    self->refresh();
    self->setIsBusy(false);
}

void ComponentsPanelModel::addLog(const QString &message)
{
    m_logMessages.append(timestampedLogLine(message));
    emit logMessagesChanged();
    DebugLogger::shared().log(message, QStringLiteral("UserLog"));
}

void ComponentsPanelModel::setIsBusy(bool value)
{
    assignAndNotify(this, m_isBusy, value, &ComponentsPanelModel::isBusyChanged);
}

} // namespace vexlo
