#pragma once

#include "bulk/bulk_download_item.h"
#include "bulk/bulk_queue_store.h"
#include "bulk/bulk_url_intake.h"
#include "options/download_options_model.h"
#include "engine/media_details.h"
#include "platform/user_prompts.h"
#include "storage/file_manager_helper.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QSet>
#include <QUuid>

#include <QCoroTask>

#include <memory>

namespace vexlo {

class AppUpdater;
class BulkDownloadTableModel;
class BulkQueueRunner;
class BulkTitleProbes;
class RunProgress;

// The Bulk Download window's state: the queue and what the user entered,
// the intake of links, and the runs over the queue. Lives on the main thread.
class BulkDownloadViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString urlsText READ urlsText WRITE setUrlsText NOTIFY urlsTextChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged)

public:
    explicit BulkDownloadViewModel(QObject *parent = nullptr);
    ~BulkDownloadViewModel() override;

    static constexpr const char *downloadItemsKey = BulkQueueStore::downloadItemsKey;
    const QList<BulkDownloadItem> &downloadItems() const;
    BulkDownloadTableModel *tableModel() const { return m_table; }
    // Fills in the titles of new entries while no run is under way.
    BulkTitleProbes *titleProbes() const { return m_titleProbes; }
    QString urlsText() const { return m_urlsText; }
    bool isDownloading() const { return m_isDownloading; }
    const QSet<QUuid> &selection() const { return m_selection; }

    void setUrlsText(const QString &value);
    void setSelection(const QSet<QUuid> &value);

    // The format, qualities, folder and connection options, shared in kind
    // with the main window; the view binds to it.
    DownloadOptionsModel *downloadOptions() const { return m_options; }

    // Where alerts and open panels go; the window installs its own.
    void setUserPrompts(std::shared_ptr<UserPrompts> prompts);
    // Which pasted lines count as links of the video service.
    void setIntakeRules(UrlIntakeRules rules) { m_intakeRules = std::move(rules); }

    // Stored state. The queue starts empty and is read off the main thread;
    // until it has arrived, links can be added (they go after the stored
    // entries, and the queue is written once it is whole) and nothing else
    // changes or writes the queue.
    QCoro::Task<void> loadDownloadItems();
    bool isQueueLoaded() const { return m_isQueueLoaded; }
    // Hands the queue's changes to the writer now: an entry's end, an edit
    // of the queue and the quit do. Such a state is kept from the moment the
    // writer reports the file written (a kill before that leaves the
    // previous whole queue).
    void saveDownloadItems();
    // Within a second, with whatever else changes meanwhile (titles).
    void saveDownloadItemsSoon();
    // The line the window shows while the queue cannot be saved ("Your
    // queue could not be saved: <reason>"); empty again once a write
    // succeeds. Each change of the queue writes it again.
    // A settings write that failed is said the same way.
    QString saveProblem() const
    {
        return m_queueProblem.isEmpty() ? m_options->saveProblem() : m_queueProblem;
    }

    // Intake.
    void addURLs();
    // The same intake for links that come from elsewhere (a drop, the
    // command line); the text box keeps what the user is typing.
    void addURLsFromText(const QString &text);
    // Entries of a playlist chosen in the main window, each with its title;
    // links already queued are left out.
    void addEntries(const QList<PlaylistEntry> &entries);
    // Opens the file panel; the chosen file is read off the main thread.
    void loadURLsFromFile();
    // What "Add URLs from File" does once a file is chosen (also a dropped one).
    void loadURLsFromPath(const QString &path);

    // Runs. The window starts them and does not wait.
    QCoro::Task<void> startAllDownloads();
    QCoro::Task<void> startSelectedDownloads();
    void stopAllDownloads();
    // Closing the window during a run asks first: false when none runs (the
    // close goes on); else true, and `close` runs once the user agreed and
    // the run was stopped.
    bool askToClose(std::function<void()> close);
    void stopSelectedDownloads();
    // Pause: the running entry keeps its partial files and turns Paused;
    // Pause All also ends the run. A Start (Resume) goes on from there.
    void pauseAllDownloads();
    void pauseSelectedDownloads();
    // Start Selected for one entry (the main window's Resume).
    void resumeEntry(const QUuid &id);
    // A download paused elsewhere (the main window) joins the queue.
    void addPausedEntry(const BulkDownloadItem &item);
    void deleteSelected();
    void clearQueue();
    // Puts back what the last Clear Queue or Delete Selected removed, at its
    // old place, and stores the queue once.
    void undoRemoval();
    bool canUndoRemoval() const { return !m_removed.isEmpty(); }

    // One line the window shows above the queue: what the last action did
    // or why it did not (links skipped, entries removed, a stored queue
    // that could not be read).
    QString notice() const { return m_notice; }
    // The notice is the one of a removal that Undo can put back (another
    // notice keeps Ctrl+Z working but offers no Undo beside its text).
    bool noticeOffersUndo() const { return m_noticeOffersUndo && canUndoRemoval(); }

    // The link domains the queue takes, from the settings.
    static UrlIntakeRules intakeRulesFromSettings();
    void showAlert(const QString &title, const QString &message)
    {
        m_options->showAlert(title, message);
    }

    // While a rate limit pauses the run: the line the window shows
    // ("Paused until HH:MM because YouTube is limiting requests").
    bool isPaused() const;
    QString pauseMessage() const;
    // Ends the pause (or a wait between entries) at once.
    void resumeNow();

    // "Download up to N entries at once": entries of different hosts run
    // side by side, those of one host (and every YouTube entry) one at a
    // time. Stored; read when a run starts.
    int parallelEntries() const;
    void setParallelEntries(int count);

    // True from a start until its run has ended, which after Stop All
    // Downloads can be a little later than isDownloading turning false.
    bool isRunInProgress() const { return m_runInProgress; }
    // How far the current run has got, from 0 to 1: its ended entries and
    // the running one's progress, over the entries it set out to download.
    double runFraction() const;

    // What the window enables.
    bool canAddURLs() const;
    bool canStartAll() const;
    bool canStopAll() const;
    bool canClearQueue() const { return m_isQueueLoaded && !m_isDownloading; }
    bool canStartSelected() const;
    bool canPauseAll() const;
    bool canPauseSelected() const;
    // Where Pause stands, Resume takes its place: no run, and paused
    // entries (in the selection) to go on with.
    bool offersResumeAll() const;
    bool offersResumeSelected() const;
    bool canStopSelected() const;
    bool canDeleteSelected() const
    {
        return m_isQueueLoaded && !m_selection.isEmpty() && !m_isDownloading;
    }

    FileManagerHelper fileManager;

signals:
    void downloadItemsChanged();
    // The stored queue has arrived (or there was none, or it was unreadable).
    void queueLoaded();
    void urlsTextChanged();
    void isDownloadingChanged();
    void selectionChanged();
    void saveProblemChanged();
    // Something an enable rule reads has changed (a progress tick is not).
    void enablementChanged();
    // runFraction() may have changed.
    void runProgressChanged();
    // A run that downloaded entries has ended, however it ended.
    void runEnded(int completed, int failed);
    // A pause of the run began or ended.
    void pauseChanged();
    // A links file was read into urlsText (true) or could not be (false).
    void linksFileRead(bool succeeded);
    void noticeChanged();
    void undoAvailableChanged();

private:
    enum class RunKind { all, selected };
    QCoro::Task<void> startRun(RunKind kind);
    // The connection check, storing the settings and the component check.
    QCoro::Task<bool> prepareRun();
    QList<QUuid> resetForStartAll();
    QList<QUuid> selectedUnfinished() const;
    void setIsDownloading(bool value);
    void closeWhenRunEnds(std::function<void()> close);
    void setRunInProgress(bool value);
    void takeStoredQueue(BulkQueueStore::Loaded loaded);
    void bindTitleProbes();
    void takeWriteOutcome(const QString &failure);
    void setNotice(const QString &text, bool offersUndo = false);
    // Keeps the removed entries, with their places, for one undo.
    void keepForUndo(const QSet<QUuid> &ids);

    BulkDownloadTableModel *m_table;
    RunProgress *m_runProgress;
    QTimer *m_saveSoon;
    BulkQueueRunner *m_runner;
    BulkTitleProbes *m_titleProbes = nullptr;
    std::shared_ptr<AppUpdater> m_appUpdater;
    BulkQueueStore m_store;
    UrlIntakeRules m_intakeRules;
    std::shared_ptr<UserPrompts> m_prompts;
    DownloadOptionsModel *m_options;

    QString m_urlsText;
    QString m_queueProblem;
    bool m_isDownloading = false;
    bool m_runInProgress = false;
    bool m_startPending = false;
    bool m_isQueueLoaded = false;
    QSet<QUuid> m_selection;
    QString m_notice;
    bool m_noticeOffersUndo = false;
    QList<QPair<qsizetype, BulkDownloadItem>> m_removed;
};

} // namespace vexlo
