#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

namespace vexlo {

class BulkDownloadTableModel;

// How far a run has got, kept as running totals so each status change or
// progress tick costs the same however long the queue is: every entry of
// the run counts whole once it has ended (or left the queue), and its
// progress share while it downloads.
class RunProgress : public QObject
{
    Q_OBJECT
public:
    explicit RunProgress(const BulkDownloadTableModel *table, QObject *parent = nullptr);

    // A run over these entries begins; an empty list ends the counting.
    void start(const QList<QUuid> &order);
    // From 0 to 1: the ended entries and the running ones' progress, over
    // the entries the run set out to download.
    double fraction() const;
    int endedCount() const { return m_ended; }

private:
    enum class State { waiting, downloading, ended };
    State stateOf(const QUuid &id) const;
    void entryChanged(const QUuid &id);
    void recount();

    QPointer<const BulkDownloadTableModel> m_table;
    QHash<QUuid, State> m_states;     // every entry of the run
    QHash<QUuid, double> m_running;   // the downloading ones' shares, 0 to 1
    int m_ended = 0;
};

} // namespace vexlo
