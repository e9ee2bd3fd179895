/*
 * Holds the queue behind a bulk download window: it takes in links from text, files and playlists,
 * runs downloads over them and keeps the queue in storage. The table model holds the entries; the
 * runner, the title probes and the progress meter work on that same table, and their signals lead
 * to saves, notices and fresh enable rules. A start goes through startRun and prepareRun to the
 * runner, and each coroutine checks that this object still exists after a wait. Two flags follow a
 * run: m_isDownloading drops as soon as the user stops or pauses, m_runInProgress only once the
 * run has ended. Saves are held back until the stored queue has arrived.
 */
#include "bulk/bulk_download_view_model.h"

#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_queue_runner.h"
#include "bulk/bulk_title_probes.h"
#include "bulk/run_progress.h"
#include "platform/settings_keys.h"
#include "components/app_updater.h"
#include "engine/connection_check.h"
#include "engine/ytdlp_manager.h"
#include "platform/app_paths.h"
#include "platform/observable.h"
#include "platform/settings_keys.h"
#include "storage/debug_logger.h"


#include <QFuture>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <cstdio>

namespace vexlo {

namespace {

void printLine(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    // Without the flush, a line written to a pipe or file could sit in the buffer until much
    // later.
    std::fflush(stdout);
}

// The states a Stop turns into cancelled. Paused counts as unfinished, so a Stop also gives up
// entries that were waiting to be resumed.
bool isUnfinished(const BulkDownloadItem &item)
{
    return item.status == DownloadStatus::pending || item.status == DownloadStatus::downloading
        || item.status == DownloadStatus::paused;
}

// A Stop, a Delete or a Clear of paused entries removes what they kept.
void discardKeptRuns(const QList<BulkDownloadItem> &items)
{
    // Folder and name are copied out first, so the worker thread never touches the table's
    // entries. Only entries still marked paused are collected, which is why callers run this
    // before they cancel or remove anything.
    QList<QPair<QString, QString>> kept;
    for (const BulkDownloadItem &item : items) {
        if (item.status == DownloadStatus::paused && !item.keptIn.isEmpty())
            kept.append({item.keptIn, item.keptName});
    }
    if (kept.isEmpty())
        return;
    QFuture<void> removing = QtConcurrent::run([kept] {
        for (const auto &[folder, name] : kept)
            YtdlpManager::discardKeptRun(folder, name);
    });
    // Nobody waits for the removal: dropping a QFuture neither cancels nor blocks the work behind
    // it.
    Q_UNUSED(removing);
}

QList<BulkDownloadItem> itemsWhere(const QList<BulkDownloadItem> &items,
                                   const std::function<bool(const BulkDownloadItem &)> &matches)
{
    QList<BulkDownloadItem> found;
    for (const BulkDownloadItem &item : items) {
        if (matches(item))
            found.append(item);
    }
    return found;
}

// Stops at the first character that is not a space, so a long paste is normally decided at once
// and no trimmed copy is made.
bool hasVisibleText(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

// What the queue says after the check for a newer yt-dlp that a site
// change set off.
QString breakageNotice(const BreakageCheck &check, int retried)
{
    // An update that gives no entry a second try falls through to the check's own line, with its
    // advice added when there is some.
    if (check.result == BreakageCheck::Result::updated && retried > 0)
        return BulkDownloadViewModel::tr("The download component %1 is now installed; %2 that failed because the "
                              "site changed will be tried again with it.")
            .arg(check.version, retried == 1 ? BulkDownloadViewModel::tr("1 entry")
                                             : BulkDownloadViewModel::tr("%1 entries").arg(retried));
    const QString advice = check.failureAdvice();
    return advice.isEmpty() ? check.line() : check.line() + QLatin1Char(' ') + advice;
}

} // namespace

// The table is created first because the progress meter and the runner take it in their
// constructors; members are initialised in the order the header declares them, so m_table has to
// stay ahead of both. m_options is only set in the body, and nothing may use it before that.
BulkDownloadViewModel::BulkDownloadViewModel(QObject *parent)
    : QObject(parent),
      m_table(new BulkDownloadTableModel(this)),
      m_runProgress(new RunProgress(m_table, this)),
      m_saveSoon(new QTimer(this)),
      m_runner(new BulkQueueRunner(m_table, this)),
      m_appUpdater(makeDeferredShared<AppUpdater>()),
      m_intakeRules(intakeRulesFromSettings())
{
    fileManager.createDirectories();
    m_saveSoon->setSingleShot(true);
    m_saveSoon->setInterval(1000);
    connect(m_saveSoon, &QTimer::timeout, this, &BulkDownloadViewModel::saveDownloadItems);
    m_options = new DownloadOptionsModel({QStringLiteral("bulk"), true}, this);
    connect(m_table, &BulkDownloadTableModel::itemsChanged, this,
            &BulkDownloadViewModel::downloadItemsChanged);
    // The same signal also refreshes the enable rules, since several of them count entries by
    // status. Progress ticks go to runProgressChanged alone, which spares the window a recheck of
    // its buttons at each tick.
    connect(m_table, &BulkDownloadTableModel::itemsChanged, this,
            &BulkDownloadViewModel::enablementChanged);
    connect(m_table, &BulkDownloadTableModel::progressChanged, this,
            &BulkDownloadViewModel::runProgressChanged);
    connect(m_table, &BulkDownloadTableModel::statusChanged, this,
            &BulkDownloadViewModel::runProgressChanged);
    connect(m_runner, &BulkQueueRunner::outcomeRecorded, this,
            &BulkDownloadViewModel::saveDownloadItems);
    // Saving at the start of an entry puts its running state into storage. If the application is
    // then killed, takeStoredQueue finds the entry as downloading and turns it into a paused one.
    connect(m_runner, &BulkQueueRunner::entryStarted, this, &BulkDownloadViewModel::saveDownloadItems);
    bindTitleProbes();
    connect(m_runner, &BulkQueueRunner::pauseChanged, this, &BulkDownloadViewModel::pauseChanged);
    connect(m_runner, &BulkQueueRunner::entryFailed, this,
            [this](const QUuid &, const Error &error) { m_options->noteFailure(error); });
    m_runner->setUpdater(m_appUpdater);
    connect(m_runner, &BulkQueueRunner::breakageChecked, this,
            [this](const BreakageCheck &check, int retried) { setNotice(breakageNotice(check, retried)); });
    // An empty text reports a write that succeeded, and clears an earlier problem.
    m_store.onWritten(this, [this](const QString &failure) { takeWriteOutcome(failure); });
    connect(m_options, &DownloadOptionsModel::saveProblemChanged, this,
            &BulkDownloadViewModel::saveProblemChanged);

    // Read off the main thread, and started from the event loop, so the
    // queue is always empty when the constructor returns and fills later.
    QTimer::singleShot(0, this, [this] { loadDownloadItems(); });
}

BulkDownloadViewModel::~BulkDownloadViewModel()
{
    // The quit: what waited for its second goes to the writer now.
    if (m_saveSoon->isActive())
        saveDownloadItems();
}

void BulkDownloadViewModel::bindTitleProbes()
{
    m_titleProbes = new BulkTitleProbes(m_table, this);
    // The options are read at each call, so probes follow later changes to the connection
    // settings.
    m_titleProbes->setConnection([this] { return m_options->options(); });
    // Only entries added now: a stored queue keeps what it had.
    connect(m_table, &QAbstractItemModel::rowsInserted, m_titleProbes,
            [this](const QModelIndex &, int first, int last) {
                QList<QUuid> untitled;
                // Both ends of the range belong to the insertion: first 3 and last 5 are three new
                // rows.
                for (int row = first; row <= last; ++row) {
                    const BulkDownloadItem &item = m_table->items().at(row);
                    // Entries that came with a title, such as those of a playlist, need no probe.
                    if (item.title.isEmpty())
                        untitled.append(item.id);
                }
                m_titleProbes->enqueue(untitled);
            });
    // A title is stored with its entry; a burst of them is one save.
    connect(m_titleProbes, &BulkTitleProbes::titleFound, this,
            &BulkDownloadViewModel::saveDownloadItemsSoon);
}

const QList<BulkDownloadItem> &BulkDownloadViewModel::downloadItems() const
{
    return m_table->items();
}

void BulkDownloadViewModel::setUrlsText(const QString &value)
{
    // Taken before the assignment so the two states can be compared. Typing a second letter
    // changes nothing for the Add button; going from blank to one letter, or back, does, and only
    // then are the enable rules announced.
    const bool couldAdd = canAddURLs();
    assignAndNotify(this, m_urlsText, value, &BulkDownloadViewModel::urlsTextChanged);
    if (couldAdd != canAddURLs())
        emit enablementChanged();
}

void BulkDownloadViewModel::setSelection(const QSet<QUuid> &value)
{
    if (assignAndNotify(this, m_selection, value, &BulkDownloadViewModel::selectionChanged))
        emit enablementChanged();
}

void BulkDownloadViewModel::setIsDownloading(bool value)
{
    if (assignAndNotify(this, m_isDownloading, value, &BulkDownloadViewModel::isDownloadingChanged))
        emit enablementChanged();
}

// The probes are told on each call, even when the flag keeps its value; the signal goes out only
// on a change.
void BulkDownloadViewModel::setRunInProgress(bool value)
{
    // Probes wait while a run downloads: see the report of bench_bulk.
    m_titleProbes->setPaused(value);
    if (m_runInProgress == value)
        return;
    m_runInProgress = value;
    emit enablementChanged();
}

void BulkDownloadViewModel::setUserPrompts(std::shared_ptr<UserPrompts> prompts)
{
    // The options model gets its copy first, because the move on the next line leaves the
    // parameter empty.
    m_options->setUserPrompts(prompts);
    m_prompts = std::move(prompts);
}

// Stored state

QCoro::Task<void> BulkDownloadViewModel::loadDownloadItems()
{
    // The window may be gone by the time the file has been read. The guarded pointer turns null
    // then, and the coroutine ends without touching the destroyed object.
    QPointer<BulkDownloadViewModel> self(this);
    QCoro::Task<BulkQueueStore::Loaded> loading = m_store.loadInBackground();
    BulkQueueStore::Loaded loaded = co_await loading;
    if (!self)
        co_return;
    self->takeStoredQueue(std::move(loaded));
}

void BulkDownloadViewModel::takeStoredQueue(BulkQueueStore::Loaded loaded)
{
    if (loaded.present && !loaded.error.isEmpty()) {
        printLine(QStringLiteral("Error decoding download items: ") + loaded.error);
        setNotice(loaded.keptAsidePath.isEmpty()
                      ? tr("The stored queue could not be read (%1), so the queue starts empty.")
                            .arg(loaded.error)
                      : tr("The stored queue could not be read (%1). It was kept as %2, and the "
                                       "queue starts empty.")
                            .arg(loaded.error, loaded.keptAsidePath));
    }
    // Has to be read before setItems below, after which the table's size no longer tells whether
    // the user added anything during the load.
    const bool addedMeanwhile = m_table->size() > 0;
    if (loaded.present && loaded.error.isEmpty() && !loaded.items.isEmpty()) {
        // Links added meanwhile go after the stored entries, unless stored.
        QList<BulkDownloadItem> items = std::move(loaded.items);
        // An entry that ran when the application ended (closed, killed)
        // waits as Paused, with the files it kept.
        for (BulkDownloadItem &item : items) {
            // No run can be under way in a queue just read, so a stored downloading state is left
            // over from an earlier session.
            if (item.status == DownloadStatus::downloading)
                item.status = DownloadStatus::paused;
            // The detail line is rebuilt from the progress for both kinds, those just turned
            // paused and those stored that way.
            if (item.status == DownloadStatus::paused)
                item.detail = BulkQueueRunner::pausedDetail(item.progress);
        }
        // Joins the two lists by link, with the stored entry winning. Stored A and B plus B and C
        // added meanwhile give A, B, C: the second B is refused by the set and dropped.
        bulk_intake::LinkSet queued;
        queued.reserve(items.size() + m_table->size());
        for (const BulkDownloadItem &item : items)
            queued.insert(item.url);
        for (const BulkDownloadItem &item : m_table->items()) {
            if (queued.insert(item.url))
                items.append(item);
        }
        m_table->setItems(std::move(items));
    }
    // Must be set before the save below, which returns at once while it is false. It is set after
    // an unreadable queue too, or the window would stay locked for the whole session.
    m_isQueueLoaded = true;
    // Links added during the load were not written then, because saves were held back; this is
    // their first write.
    if (addedMeanwhile)
        saveDownloadItems();
    emit enablementChanged();
    emit queueLoaded();
}

void BulkDownloadViewModel::saveDownloadItems()
{
    // Before the stored queue has arrived, a write would replace it with
    // what is in memory; the load writes the whole queue instead.
    if (!m_isQueueLoaded)
        return;
    // This write covers what the timer was waiting for, so a pending delayed save is dropped.
    m_saveSoon->stop();
    // The entries that changed, when the writer holds this arrangement of
    // the queue; else the whole queue.
    if (!m_store.saveChanges(m_table->shape(), m_table->takeChanged()))
        m_store.save(m_table->items(), m_table->shape());
}

void BulkDownloadViewModel::saveDownloadItemsSoon()
{
    // A running timer is left alone rather than restarted, so a steady flow of titles cannot keep
    // putting the save off. Titles found at 0, 0.4 and 0.8 seconds share one save at about 1
    // second.
    if (!m_saveSoon->isActive())
        m_saveSoon->start();
}

void BulkDownloadViewModel::takeWriteOutcome(const QString &failure)
{
    const QString line =
        failure.isEmpty() ? QString() : tr("Your queue could not be saved: %1").arg(failure);
    assignAndNotify(this, m_queueProblem, line, &BulkDownloadViewModel::saveProblemChanged);
}

// Intake

void BulkDownloadViewModel::addURLs()
{
    addURLsFromText(m_urlsText);
    setUrlsText(QString());
}

void BulkDownloadViewModel::addURLsFromText(const QString &text)
{
    const QStringList pieces = m_intakeRules.acceptedPieces(text);
    // Counts the lines that hold something, so blank lines in a paste are not reported as skipped.
    qsizetype lines = 0;
    for (const QString &piece : bulk_intake::splitAtNewlines(text))
        lines += piece.trimmed().isEmpty() ? 0 : 1;
    qsizetype addedCount = 0;
    if (!pieces.isEmpty()) {
        // Holds the links already queued and, as the loop goes on, those of this paste, so a link
        // pasted twice is added once. The set also spares a search through the whole queue for
        // each piece.
        bulk_intake::LinkSet queued;
        queued.reserve(m_table->size() + pieces.size());
        for (const BulkDownloadItem &item : m_table->items())
            queued.insert(item.url);
        QList<BulkDownloadItem> added;
        const DownloadOptions options = m_options->options();
        for (const QString &piece : pieces) {
            if (queued.insert(piece)) {
                added.append(BulkDownloadItem::make(piece, options));
            }
        }
        if (!added.isEmpty()) {
            addedCount = added.size();
            m_table->append(added);
            // One write for the whole paste.
            saveDownloadItems();
        }
    }
    // Every line is accounted for: what was added and why the rest was not.
    const qsizetype notLinks = lines - pieces.size();
    // Covers links queued before and repeats within the paste. With 5 filled lines, 4 accepted
    // links and 1 of them queued, 3 are added, notLinks is 1 and queuedAlready is 1, so the report
    // says 3 added and 2 skipped.
    const qsizetype queuedAlready = pieces.size() - addedCount;
    QStringList skipped;
    if (notLinks > 0)
        skipped << tr("%1 not a link of %2").arg(notLinks == 1 ? tr("1 line is")
                                                                              : tr("%1 lines are").arg(notLinks),
                                                             m_intakeRules.domains.join(tr(" or ")));
    if (queuedAlready > 0)
        skipped << tr("%1 in the queue already")
                       .arg(queuedAlready == 1 ? tr("1 link is")
                                               : tr("%1 links are").arg(queuedAlready));
    QString report = addedCount == 1 ? tr("Added 1 link.")
                                   : tr("Added %1 links.").arg(addedCount);
    if (!skipped.isEmpty())
        report += tr(" Skipped %1: %2.").arg(notLinks + queuedAlready).arg(skipped.join(tr(", ")));
    setNotice(report);
}

void BulkDownloadViewModel::addEntries(const QList<PlaylistEntry> &entries)
{
    bulk_intake::LinkSet queued;
    queued.reserve(m_table->size() + entries.size());
    for (const BulkDownloadItem &item : m_table->items())
        queued.insert(item.url);
    QList<BulkDownloadItem> added;
    const DownloadOptions options = m_options->options();
    for (const PlaylistEntry &entry : entries) {
        // yt-dlp named these links itself; the intake's link rules are for text.
        const QString url = entry.url.trimmed();
        // The blank test comes first, so an empty link never enters the set. Links queued before
        // and repeats within the playlist are both passed over without a notice.
        if (url.isEmpty() || !queued.insert(url))
            continue;
        BulkDownloadItem item = BulkDownloadItem::make(url, options);
        item.title = entry.title;
        // The link is kept beside the trimmed one under which the entry is queued and compared.
        item.ytDlpURL = entry.ytDlpURL;
        added.append(item);
    }
    if (added.isEmpty())
        return;
    m_table->append(added);
    saveDownloadItems();
}

void BulkDownloadViewModel::loadURLsFromFile()
{
    if (!m_prompts)
        return;
    // The file panel may answer after the window has gone.
    QPointer<BulkDownloadViewModel> self(this);
    m_prompts->chooseFile({QStringLiteral("txt")}, [self](const QString &path) {
        if (self)
            self->loadURLsFromPath(path);
    });
}

void BulkDownloadViewModel::loadURLsFromPath(const QString &path)
{
    QPointer<BulkDownloadViewModel> self(this);
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine and live through the wait; captures would belong to the temporary lambda,
    // which is destroyed as soon as this statement ends.
    [](QPointer<BulkDownloadViewModel> model, QString chosen) -> QCoro::Task<void> {
        const bulk_intake::LinksFile file =
            co_await bulk_intake::readLinksFileInBackground(chosen);
        if (!model)
            co_return;
        if (!file.error.isEmpty()) {
            printLine(QStringLiteral("Failed to read file: ") + file.error);
            model->setNotice(tr("The links file could not be read: %1").arg(file.error));
            emit model->linksFileRead(false);
            co_return;
        }
        // Replaces whatever the text box held. The links only enter the queue once addURLs runs,
        // so the user can still edit them.
        model->setUrlsText(file.text);
        emit model->linksFileRead(true);
    }(self, path);
}

// Runs

QCoro::Task<void> BulkDownloadViewModel::startAllDownloads()
{
    return startRun(RunKind::all);
}

QCoro::Task<void> BulkDownloadViewModel::startSelectedDownloads()
{
    return startRun(RunKind::selected);
}

// Runs from the start button to runEnded. Each wait may outlive the view model, so members are
// reached through the guarded pointer afterwards.
QCoro::Task<void> BulkDownloadViewModel::startRun(RunKind kind)
{
    // A stopped run must end before the next one starts; the window keeps
    // the start buttons disabled until then.
    if (!m_isQueueLoaded || m_isDownloading || m_runInProgress || m_startPending)
        co_return;
    QPointer<BulkDownloadViewModel> self(this);
    const bool ready = co_await prepareRun();
    if (!self || !ready)
        co_return;

    // The entries are picked after the checks rather than when the button was pressed, so links
    // added or selected while the checks ran are taken along.
    const QList<QUuid> order = kind == RunKind::all ? resetForStartAll() : selectedUnfinished();
    // The runner calls this when it needs a request, and the options are read at that moment
    // instead of being fixed here. If the view model is gone it returns a default request.
    BulkQueueRunner::RequestTemplate request = [self] {
        DownloadRequest values;
        if (self)
            values = DownloadRequest::of(QString(), self->m_options->options());
        return values;
    };
    // The progress meter has to know the run's entries before the runner starts to change them.
    m_runProgress->start(order);
    // The setting says the opposite of the call: one process per entry turned on means batch mode
    // off.
    m_runner->setBatchMode(!settings::get(setting_keys::bulkOneProcessPerEntry));
    m_runner->setParallelHosts(parallelEntries());
    QCoro::Task<BulkQueueRunner::Outcome> running = m_runner->run(order, request);
    const BulkQueueRunner::Outcome outcome = co_await running;
    if (!self)
        co_return;

    self->setIsDownloading(false);
    // A finished Start Selected clears the selection; Start All leaves it as the user has it.
    if (kind == RunKind::selected)
        self->setSelection({});
    // Cleared before runEnded goes out, so a handler of that signal finds the view model idle and
    // may start the next run.
    self->setRunInProgress(false);
    emit self->runEnded(outcome.completed, outcome.failed);
}

int BulkDownloadViewModel::parallelEntries() const
{
    // Clamped on reading as well as on writing, since the settings may hold a value that did not
    // come through setParallelEntries. A stored 0 reads as 1.
    return std::clamp(settings::get(setting_keys::bulkParallelEntries), 1,
                      BulkQueueRunner::maximumParallelHosts);
}

void BulkDownloadViewModel::setParallelEntries(int count)
{
    settings::set(setting_keys::bulkParallelEntries,
                  std::clamp(count, 1, BulkQueueRunner::maximumParallelHosts));
}

bool BulkDownloadViewModel::isPaused() const
{
    return m_runner->isPaused();
}

QString BulkDownloadViewModel::pauseMessage() const
{
    return m_runner->pauseMessage();
}

void BulkDownloadViewModel::resumeNow()
{
    m_runner->resumeNow();
}

QCoro::Task<bool> BulkDownloadViewModel::prepareRun()
{
    QPointer<BulkDownloadViewModel> self(this);
    // While the options wait for the proxy's passwords a second press
    // starts nothing.
    m_startPending = true;
    QCoro::Task<std::optional<DownloadOptions>> checking = m_options->optionsForStart();
    const std::optional<DownloadOptions> options = co_await std::move(checking);
    if (!self)
        co_return false;
    // Reset before the result is looked at, so a start that was given up does not block later
    // ones.
    m_startPending = false;
    if (!options)
        co_return false;
    m_options->clearBrowserCookiesSuggestion();
    m_runner->setPoliteness(QueuePoliteness::fromSettings());
    // From here on a Stop can reach the run, although no entry has started: the component check
    // below may take a while, and stopAllDownloads only has to turn this flag off again.
    setIsDownloading(true);
    setRunInProgress(true);

    // A copy of the shared pointer keeps the updater alive through the wait, even if the view
    // model is destroyed meanwhile.
    std::shared_ptr<AppUpdater> updater = m_appUpdater;
    StatusHandler toDebugLog = [](const QString &line) {
        DebugLogger::shared().log(line, QStringLiteral("BulkDownload"));
    };
    const bool ready = co_await updater->ensureRequiredComponents(toDebugLog);
    if (!self)
        co_return false;
    if (!self->m_isDownloading) {
        // Stop All Downloads during the check: the run starts nothing.
        self->setRunInProgress(false);
        // Sent with zero counts because a window waiting in closeWhenRunEnds closes on this
        // signal. A Pause All during the check ends up here too, since it turns off the same flag.
        emit self->runEnded(0, 0);
        co_return false;
    }
    if (!ready) {
        self->setIsDownloading(false);
        self->setRunInProgress(false);
        self->m_options->showSetupFailedAlert();
        co_return false;
    }
    co_return true;
}

// Puts everything but completed and paused entries back to pending with progress 0, so failed and
// cancelled ones get another try. The order returned holds the whole queue: with one completed,
// one failed and one paused at 40, only the failed one is reset, yet three ids come back.
QList<QUuid> BulkDownloadViewModel::resetForStartAll()
{
    // A paused entry goes on from where it was.
    m_table->setStatusWhere(
        [](const BulkDownloadItem &item) {
            return item.status != DownloadStatus::completed && item.status != DownloadStatus::paused;
        },
        DownloadStatus::pending, 0);
    QList<QUuid> order;
    order.reserve(m_table->size());
    for (const BulkDownloadItem &item : m_table->items())
        order.append(item.id);
    return order;
}

// Walks the table instead of the selection, because a QSet has no order and the run should follow
// the queue. Failed and cancelled entries count as well; only completed ones are left out.
QList<QUuid> BulkDownloadViewModel::selectedUnfinished() const
{
    QList<QUuid> order;
    for (const BulkDownloadItem &item : m_table->items()) {
        if (m_selection.contains(item.id) && item.status != DownloadStatus::completed)
            order.append(item.id);
    }
    return order;
}

void BulkDownloadViewModel::stopAllDownloads()
{
    if (!m_isQueueLoaded)
        return;
    // The runner is stopped before the table changes. m_runInProgress stays true until startRun
    // sees the run end, which keeps the start buttons disabled for that time.
    m_runner->stopAll();
    setIsDownloading(false);
    // Must come before the statuses change: discardKeptRuns looks for paused entries, and after
    // the next line none would be left to find.
    discardKeptRuns(m_table->items());
    m_table->setStatusWhere(isUnfinished, DownloadStatus::cancelled, 0);
    saveDownloadItems();
}

void BulkDownloadViewModel::pauseAllDownloads()
{
    if (!m_isQueueLoaded || !m_runInProgress)
        return;
    m_runner->pauseAll();
    // Only this flag drops here. The run itself ends later, in startRun, where runEnded is sent.
    setIsDownloading(false);
}

void BulkDownloadViewModel::pauseSelectedDownloads()
{
    if (!m_isQueueLoaded)
        return;
    const QSet<QUuid> selected = m_selection;
    const QUuid running = m_runner->currentId();
    if (selected.contains(running))
        m_runner->pauseEntry(running);
    // Entries the run has not reached wait, paused, at what they had.
    QList<QUuid> waiting;
    // The ids are collected first and changed in a second loop, so the table is not altered while
    // its list is being walked.
    for (const BulkDownloadItem &item : m_table->items()) {
        if (selected.contains(item.id) && item.status == DownloadStatus::pending && item.id != running)
            waiting.append(item.id);
    }
    for (const QUuid &id : std::as_const(waiting)) {
        const BulkDownloadItem *item = m_table->find(id);
        m_table->setStatus(id, DownloadStatus::paused, item->progress);
        m_table->setDetail(id, BulkQueueRunner::pausedDetail(item->progress));
    }
    // The run was given its order at the start, so it has to be told to pass over the entries that
    // have just been paused.
    m_runner->skipEntries(QSet<QUuid>(waiting.cbegin(), waiting.cend()));
    saveDownloadItems();
    setSelection({});
}

void BulkDownloadViewModel::resumeEntry(const QUuid &id)
{
    // The run finds its entry through the selection, so this replaces what the user had selected,
    // and startRun clears it at the end. The returned task can be dropped: the coroutine goes on
    // by itself.
    setSelection({id});
    startSelectedDownloads();
}

void BulkDownloadViewModel::addPausedEntry(const BulkDownloadItem &item)
{
    if (m_table->find(item.id))
        return;
    BulkDownloadItem entry = item;
    entry.status = DownloadStatus::paused;
    entry.detail = BulkQueueRunner::pausedDetail(entry.progress);
    m_table->append({entry});
    // Before the stored queue has arrived the entry only waits in memory; takeStoredQueue adds it
    // after the stored ones and writes the result.
    if (m_isQueueLoaded)
        saveDownloadItems();
}

void BulkDownloadViewModel::stopSelectedDownloads()
{
    if (!m_isQueueLoaded)
        return;
    // The running entry ends now; the run goes on with the next one.
    for (const QUuid &running : m_runner->runningIds()) {
        if (m_selection.contains(running))
            m_runner->stopEntry(running);
    }
    const QSet<QUuid> selected = m_selection;
    // Kept files go first, while the entries are still marked paused; the status change below
    // would hide them from the search.
    discardKeptRuns(itemsWhere(m_table->items(), [&selected](const BulkDownloadItem &item) {
        return selected.contains(item.id);
    }));
    const QList<QUuid> cancelled = m_table->setStatusWhere(
        [&selected](const BulkDownloadItem &item) {
            return selected.contains(item.id) && isUnfinished(item);
        },
        DownloadStatus::cancelled, 0);
    // Only the entries that really turned cancelled are passed on. A selected entry that had
    // completed keeps its status and is not in the list.
    m_runner->skipEntries(QSet<QUuid>(cancelled.cbegin(), cancelled.cend()));
    saveDownloadItems();
    setSelection({});
}

static QString entriesText(qsizetype count)
{
    return count == 1 ? BulkDownloadViewModel::tr("1 entry") : BulkDownloadViewModel::tr("%1 entries").arg(count);
}

// Has to run before the removal, since it records places in the full queue. From A, B, C, D with B
// and D removed it keeps 1 with B and 3 with D; put back in that rising order, each lands where it
// was. An earlier removal is forgotten, so only the last one can be undone.
void BulkDownloadViewModel::keepForUndo(const QSet<QUuid> &ids)
{
    m_removed.clear();
    const QList<BulkDownloadItem> &items = m_table->items();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (ids.contains(items.at(i).id))
            m_removed.append({i, items.at(i)});
    }
    emit undoAvailableChanged();
}

void BulkDownloadViewModel::deleteSelected()
{
    if (!m_isQueueLoaded)
        return;
    keepForUndo(m_selection);
    const QSet<QUuid> selected = m_selection;
    discardKeptRuns(itemsWhere(m_table->items(), [&selected](const BulkDownloadItem &item) {
        return selected.contains(item.id);
    }));
    m_table->remove(m_selection);
    setSelection({});
    saveDownloadItems();
    // A selection that matched no entry removes nothing, and then no Undo is offered.
    if (!m_removed.isEmpty())
        setNotice(tr("Deleted %1. Undo puts them back.").arg(entriesText(m_removed.size())), true);
}

void BulkDownloadViewModel::clearQueue()
{
    if (!m_isQueueLoaded)
        return;
    QSet<QUuid> all;
    for (const BulkDownloadItem &item : m_table->items())
        all.insert(item.id);
    keepForUndo(all);
    discardKeptRuns(m_table->items());
    m_table->clear();
    saveDownloadItems();
    if (!m_removed.isEmpty())
        setNotice(tr("Cleared %1 from the queue. Undo puts them back.")
                      .arg(entriesText(m_removed.size())),
                  true);
}

void BulkDownloadViewModel::undoRemoval()
{
    if (!m_isQueueLoaded || m_removed.isEmpty())
        return;
    // Taken now because the list is emptied before the notice is written.
    const qsizetype count = m_removed.size();
    m_table->insertAt(m_removed);
    m_removed.clear();
    emit undoAvailableChanged();
    saveDownloadItems();
    setNotice(tr("Put back %1.").arg(entriesText(count)));
}

bool BulkDownloadViewModel::askToClose(std::function<void()> close)
{
    if (!m_runInProgress)
        return false;
    // With nobody to ask, the run is stopped and the close goes ahead at once.
    if (!m_prompts) {
        stopAllDownloads();
        return false;
    }
    QPointer<BulkDownloadViewModel> self(this);
    // A Pause keeps the running entry's partial files for the next start.
    m_prompts->confirmEither(tr("Downloads are running."),
                             tr("Closing the window stops them. The queue keeps its entries."),
                             tr("Pause and Close"),
                             [self, close] {
                                 if (!self)
                                     return;
                                 self->pauseAllDownloads();
                                 // A pause needs the run to wind down before the window goes,
                                 // while a stop, below, closes right away because nothing has to
                                 // be kept.
                                 self->closeWhenRunEnds(close);
                             },
                             tr("Stop and Close"), [self, close] {
                                 if (!self)
                                     return;
                                 self->stopAllDownloads();
                                 close();
                             });
    return true;
}

void BulkDownloadViewModel::setNotice(const QString &text, bool offersUndo)
{
    const bool offered = m_noticeOffersUndo;
    // Set before the text is assigned, so a handler of noticeChanged already reads the matching
    // Undo state. When the text is the same and only the offer differs, the assignment sends
    // nothing and the signal is sent by hand below, so there is one signal either way.
    m_noticeOffersUndo = offersUndo;
    const bool changed = assignAndNotify(this, m_notice, text, &BulkDownloadViewModel::noticeChanged);
    if (!changed && offered != offersUndo)
        emit noticeChanged();
}

UrlIntakeRules BulkDownloadViewModel::intakeRulesFromSettings()
{
    UrlIntakeRules rules;
    const QString stored = settings::get(setting_keys::bulkAcceptedLinkDomains);
    QStringList domains;
    // Blank pieces are dropped, so a stray comma does no harm: "a, ,b" gives a and b. A setting
    // with nothing but blanks and commas leaves the default domains in place.
    for (const QString &piece : stored.split(QLatin1Char(','))) {
        if (!piece.trimmed().isEmpty())
            domains << piece.trimmed();
    }
    if (!domains.isEmpty())
        rules.domains = domains;
    return rules;
}

double BulkDownloadViewModel::runFraction() const
{
    return m_runProgress->fraction();
}

// What the window enables

bool BulkDownloadViewModel::canAddURLs() const
{
    return hasVisibleText(m_urlsText);
}

bool BulkDownloadViewModel::canStartAll() const
{
    return m_isQueueLoaded && m_table->size() > 0 && !m_isDownloading && !m_runInProgress;
}

bool BulkDownloadViewModel::canStopAll() const
{
    if (!m_isQueueLoaded)
        return false;
    // Pending entries count even when no run is on, because Stop All also cancels what is only
    // waiting.
    return m_isDownloading || m_table->count(DownloadStatus::pending) > 0
           || m_table->count(DownloadStatus::downloading) > 0;
}

bool BulkDownloadViewModel::canPauseAll() const
{
    return m_isQueueLoaded && m_isDownloading;
}

bool BulkDownloadViewModel::offersResumeAll() const
{
    // Tests m_runInProgress rather than m_isDownloading: after a Pause All the run is still
    // winding down, and a start would be refused until it has ended.
    return m_isQueueLoaded && !m_runInProgress && m_table->count(DownloadStatus::paused) > 0;
}

bool BulkDownloadViewModel::canPauseSelected() const
{
    if (!m_isQueueLoaded || !m_isDownloading)
        return false;
    for (const QUuid &id : m_selection) {
        const BulkDownloadItem *item = m_table->find(id);
        // The selection may hold an id that is no longer in the queue, for which find gives null.
        if (item && (item->status == DownloadStatus::pending || item->status == DownloadStatus::downloading))
            return true;
    }
    return false;
}

bool BulkDownloadViewModel::offersResumeSelected() const
{
    if (!m_isQueueLoaded || m_runInProgress)
        return false;
    for (const QUuid &id : m_selection) {
        const BulkDownloadItem *item = m_table->find(id);
        if (item && item->status == DownloadStatus::paused)
            return true;
    }
    return false;
}

void BulkDownloadViewModel::closeWhenRunEnds(std::function<void()> close)
{
    // The run may have ended while the question was on the screen; runEnded would then not come
    // again.
    if (!m_runInProgress) {
        close();
        return;
    }
    // The paused entry's files are in place once its run has ended.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &BulkDownloadViewModel::runEnded, this, [connection, close] {
        // Closes once only, and not again after a later run. The handle is shared because the
        // lambda is built before connect has returned it.
        QObject::disconnect(*connection);
        close();
    });
}

bool BulkDownloadViewModel::canStartSelected() const
{
    return m_isQueueLoaded && !m_selection.isEmpty() && !m_isDownloading && !m_runInProgress;
}

bool BulkDownloadViewModel::canStopSelected() const
{
    if (!m_isQueueLoaded || m_selection.isEmpty())
        return false;
    // During a run any selection will do; without one, at least one selected entry must still be
    // unfinished.
    if (m_isDownloading)
        return true;
    for (const QUuid &id : m_selection) {
        const BulkDownloadItem *item = m_table->find(id);
        if (item && isUnfinished(*item))
            return true;
    }
    return false;
}

} // namespace vexlo
