#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace vexlo::test {

class MediaServerWorker;

// A small HTTP/1.1 server on 127.0.0.1 for media files, on a thread of its
// own so that a test may block while a child process fetches from it. Files
// are served with Content-Length and byte ranges; any other path answers 404.
// A throttled route sends its body slowly, for tests that stop a download.
class MediaServer
{
public:
    MediaServer();
    ~MediaServer();

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path` (which starts with "/").
    QString url(const QString &path) const;

    // Serves the file at `filePath` under `path`.
    void serveFile(const QString &path, const QString &filePath, qint64 bytesPerSecond = 0);
    // Serves every file below `folder` under `prefix` + "/" + its relative path.
    void serveFolder(const QString &prefix, const QString &folder, qint64 bytesPerSecond = 0);

    // A server that does not know byte ranges: it answers every request to
    // `path` with the whole file.
    void ignoreRanges(const QString &path);
    bool ignoresRanges(const QString &path) const;

    // How many requests reached a path so far.
    int requestCount(const QString &path) const;
    // Every request so far, in order, as "<METHOD> <path>".
    QStringList requestLog() const;
    // The value of a request header (lower-case name) of the latest request
    // to `path`, or empty.
    QByteArray lastHeader(const QString &path, const QByteArray &name) const;

    // A site that limits requests: after `allowed` more requests, it answers
    // the next `refused` ones with 429 Too Many Requests, then serves again.
    void limitRequests(int allowed, int refused);
    // Whether the request now arriving is refused by that limit (counts it).
    bool takeLimitedRequest();
    void recordRequest(const QString &method, const QString &path,
                       const QHash<QByteArray, QByteArray> &headers);

    struct Route
    {
        QString filePath;   // a file, or for a folder route the folder
        bool isFolder = false;
        qint64 bytesPerSecond = 0;  // 0: as fast as the socket takes it
    };
    // The file and pacing for a request path; false when nothing is served there.
    bool resolve(const QString &path, QString &filePath, qint64 &bytesPerSecond) const;
    void countRequest(const QString &path);

    static QByteArray contentType(const QString &filePath);

private:
    mutable QMutex m_mutex;
    QHash<QString, Route> m_routes;
    QSet<QString> m_rangesIgnored;
    QHash<QString, int> m_requests;
    QStringList m_requestLog;
    QHash<QString, QHash<QByteArray, QByteArray>> m_lastHeaders;
    int m_allowed = -1;  // -1: no limit
    int m_refused = 0;
    std::unique_ptr<QThread> m_thread;
    MediaServerWorker *m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace vexlo::test
