#pragma once

#include <QObject>

class QSocketNotifier;

namespace vexlo {

// SIGTERM, SIGINT and SIGHUP become a signal on the main thread, so they run
// the application's ordinary quit and its clean-up. The handler only writes
// the signal's number to a pipe (nothing else is safe there); a socket
// notifier reads it in the event loop. One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up.
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void received(int signal);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace vexlo
