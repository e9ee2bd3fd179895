/*
 * Serves registered files and folders over HTTP on the loopback interface, from a thread of its
 * own, so that a test can block while clients download. The worker object lives on that thread and
 * does all the socket work: it gathers a request's header, has the MediaServer note it, checks the
 * request limit, resolves the path and sends the file, whole, in part or at a limited rate.
 * Routes, counters, logs and limits belong to MediaServer and are shared between the threads under
 * m_mutex. Each connection gets one answer and is then closed.
 */
#include "support/media_server.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace vexlo::test {

class MediaServerWorker : public QObject
{
public:
    explicit MediaServerWorker(MediaServer &owner) : m_owner(owner) {}

    quint16 listen()
    {
        // Created here and not in the constructor, because listen() runs on the worker thread and
        // the server and its sockets have to belong to that thread.
        m_server = new QTcpServer(this);
        // Port 0 lets the system pick a free port, so servers in parallel test runs do not
        // collide.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            qFatal("media server cannot listen: %s", qPrintable(m_server->errorString()));
        connect(m_server, &QTcpServer::newConnection, this, &MediaServerWorker::accept);
        return m_server->serverPort();
    }

    void stop()
    {
        if (m_server)
            m_server->close();
        for (QTcpSocket *socket : findChildren<QTcpSocket *>())
            socket->abort();
    }

private:
    // Kept per socket between readyRead signals, since a request header can arrive in several
    // pieces.
    struct Connection
    {
        QByteArray request;
        bool answered = false;
    };

    void accept()
    {
        // One newConnection signal may stand for several waiting clients, hence the loop until
        // none is left.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Makes the socket a direct child of the worker, where stop() finds it.
            socket->setParent(this);
            auto state = std::make_shared<Connection>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state] {
                if (state->answered)
                    return;
                state->request += socket->readAll();
                // Bounds the memory a request can take; the check comes before the search for the
                // header's end, so an oversized read is dropped even if it is complete.
                if (state->request.size() > 65536) {
                    socket->abort();
                    return;
                }
                // A blank line ends the header. Request bodies are not read, as only GET and HEAD
                // are served.
                const qsizetype end = state->request.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                state->answered = true;
                answer(socket, state->request.left(end));
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Adds the closing blank line itself, so a body may follow at once. Callers must give the
    // Content-Length.
    static void writeHead(QTcpSocket *socket, int status, const char *reason,
                          const QList<QPair<QByteArray, QByteArray>> &headers)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        for (const auto &[name, value] : headers)
            head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
    }

    void notFound(QTcpSocket *socket, bool head)
    {
        const QByteArray body = "Not found\n";
        writeHead(socket, 404, "Not Found",
                  {{"Content-Type", "text/plain"}, {"Content-Length", QByteArray::number(body.size())}});
        if (!head)
            socket->write(body);
        // Bytes still queued are sent before the socket closes, which abort() would not do.
        socket->disconnectFromHost();
    }

    void answer(QTcpSocket *socket, const QByteArray &request)
    {
        const QList<QByteArray> lines = request.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        const QByteArray method = first.value(0);
        QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(first.value(1)));
        // Routes are matched without the query and in decoded form: "/a%20b.mp4?x=1" asks for "/a
        // b.mp4".
        if (const qsizetype query = path.indexOf(QLatin1Char('?')); query >= 0)
            path.truncate(query);
        // The absolute form a client sends to a proxy: this server is one.
        if (path.startsWith(QLatin1String("http://"))) {
            const qsizetype slash = path.indexOf(QLatin1Char('/'), 7);
            path = slash < 0 ? QStringLiteral("/") : path.mid(slash);
        }
        QByteArray range;
        QHash<QByteArray, QByteArray> requestHeaders;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            // Names are stored in lower case, so lastHeader() has to be asked in lower case; of a
            // repeated header the last value stays.
            requestHeaders.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            if (line.left(colon).trimmed().toLower() == "range")
                range = line.mid(colon + 1).trimmed();
        }
        // Noted before the limit and the route are checked, so refused and unknown requests appear
        // in the counts and the log too.
        m_owner.countRequest(path);
        m_owner.recordRequest(QString::fromLatin1(method), path, requestHeaders);
        const bool ranges = !m_owner.ignoresRanges(path);
        if (!ranges)
            range.clear();
        const bool head = method == "HEAD";
        // This call uses up one place of the limit, so it must be made exactly once per request.
        if (m_owner.takeLimitedRequest()) {
            const QByteArray body = "Too Many Requests\n";
            writeHead(socket, 429, "Too Many Requests",
                      {{"Content-Type", "text/plain"}, {"Retry-After", "1"},
                       {"Content-Length", QByteArray::number(body.size())}});
            if (!head)
                socket->write(body);
            socket->disconnectFromHost();
            return;
        }

        QString filePath;
        qint64 rate = 0;
        if ((method != "GET" && !head) || !m_owner.resolve(path, filePath, rate)) {
            notFound(socket, head);
            return;
        }
        // Shared, because the throttled timer goes on reading after this method has returned.
        auto file = std::make_shared<QFile>(filePath);
        if (!file->open(QIODevice::ReadOnly)) {
            notFound(socket, head);
            return;
        }
        const qint64 size = file->size();
        qint64 from = 0;
        qint64 to = size - 1;
        bool partial = false;
        // Several ranges at once, or another unit, fall through to a plain 200 with the whole
        // file. For 1000 bytes, "bytes=200-299" gives 200 to 299, "bytes=200-" gives 200 to 999
        // and "bytes=-100" gives 900 to 999.
        if (range.startsWith("bytes=") && !range.contains(',')) {
            const QByteArray spec = range.mid(6);
            const qsizetype dash = spec.indexOf('-');
            bool okFrom = true;
            bool okTo = true;
            const QByteArray a = spec.left(dash);
            const QByteArray b = dash >= 0 ? spec.mid(dash + 1) : QByteArray();
            if (a.isEmpty()) {
                const qint64 suffix = b.toLongLong(&okTo);
                from = qMax<qint64>(0, size - suffix);
            } else {
                from = a.toLongLong(&okFrom);
                if (!b.isEmpty())
                    to = qMin(size - 1, b.toLongLong(&okTo));
            }
            // An empty file ends here for every single range, since from is never below a size of
            // 0.
            if (!okFrom || !okTo || dash < 0 || from >= size || from > to) {
                writeHead(socket, 416, "Range Not Satisfiable",
                          {{"Content-Range", "bytes */" + QByteArray::number(size)},
                           {"Content-Length", "0"}});
                socket->disconnectFromHost();
                return;
            }
            partial = true;
        }
        const qint64 length = size > 0 ? to - from + 1 : 0;
        QList<QPair<QByteArray, QByteArray>> headers{
            {"Content-Type", MediaServer::contentType(filePath)},
            {"Content-Length", QByteArray::number(length)}};
        if (ranges)
            headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
        if (partial) {
            headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-'
                                                 + QByteArray::number(to) + '/'
                                                 + QByteArray::number(size)});
        }
        writeHead(socket, partial ? 206 : 200, partial ? "Partial Content" : "OK", headers);
        if (head || length == 0) {
            socket->disconnectFromHost();
            return;
        }
        file->seek(from);
        auto remaining = std::make_shared<qint64>(length);
        if (rate <= 0) {
            // Without a rate the file goes into the socket's buffer in one go, 64 KiB at a time;
            // the event loop sends it later. An empty read ends the loop if the file has become
            // shorter.
            while (*remaining > 0) {
                const QByteArray block = file->read(qMin<qint64>(*remaining, 1 << 16));
                if (block.isEmpty())
                    break;
                socket->write(block);
                *remaining -= block.size();
            }
            socket->disconnectFromHost();
            return;
        }
        // Throttled: a slice every 50 ms.
        const qint64 slice = qMax<qint64>(1, rate / 20);
        // As a child of the socket, the timer goes when the socket does, and with it the lambda's
        // hold on the file.
        auto *timer = new QTimer(socket);
        QPointer<QTcpSocket> guard(socket);
        connect(timer, &QTimer::timeout, socket, [guard, timer, file, remaining, slice] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            const QByteArray block = file->read(qMin(*remaining, slice));
            guard->write(block);
            *remaining -= block.size();
            if (*remaining <= 0 || block.isEmpty()) {
                timer->stop();
                guard->disconnectFromHost();
            }
        });
        timer->start(50);
    }

    MediaServer &m_owner;
    QTcpServer *m_server = nullptr;
};

MediaServer::MediaServer() : m_thread(std::make_unique<QThread>())
{
    m_worker = new MediaServerWorker(*this);
    // Works only because the worker has no parent; an object with one cannot change threads.
    m_worker->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    // Blocks until the worker has the port, so url() can read m_port without a lock as soon as the
    // constructor is done.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

MediaServer::~MediaServer()
{
    // Sockets may be touched only on their own thread, so the stop runs there. It must come before
    // quit(), as a queued call needs the event loop, and wait() keeps the members alive until the
    // worker no longer uses them.
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QString MediaServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void MediaServer::ignoreRanges(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_rangesIgnored.insert(path);
}

bool MediaServer::ignoresRanges(const QString &path) const
{
    QMutexLocker locker(&m_mutex);
    return m_rangesIgnored.contains(path);
}

void MediaServer::serveFile(const QString &path, const QString &filePath, qint64 bytesPerSecond)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, Route{filePath, false, bytesPerSecond});
}

void MediaServer::serveFolder(const QString &prefix, const QString &folder, qint64 bytesPerSecond)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(prefix, Route{folder, true, bytesPerSecond});
}

int MediaServer::requestCount(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.value(path);
}

QStringList MediaServer::requestLog() const
{
    QMutexLocker lock(&m_mutex);
    return m_requestLog;
}

QByteArray MediaServer::lastHeader(const QString &path, const QByteArray &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_lastHeaders.value(path).value(name);
}

// With allowed 2 and refused 1, two requests pass, the third gets a 429 and later ones pass again.
void MediaServer::limitRequests(int allowed, int refused)
{
    QMutexLocker lock(&m_mutex);
    m_allowed = allowed;
    m_refused = refused;
}

bool MediaServer::takeLimitedRequest()
{
    QMutexLocker lock(&m_mutex);
    // A negative m_allowed means no limit. The refusals start once it has counted down to 0, and
    // when they are used up it is set to -1.
    if (m_allowed < 0)
        return false;
    if (m_allowed > 0) {
        --m_allowed;
        return false;
    }
    if (m_refused > 0) {
        --m_refused;
        return true;
    }
    m_allowed = -1;
    return false;
}

void MediaServer::recordRequest(const QString &method, const QString &path,
                                const QHash<QByteArray, QByteArray> &headers)
{
    QMutexLocker lock(&m_mutex);
    m_requestLog << method + QLatin1Char(' ') + path;
    m_lastHeaders.insert(path, headers);
}

void MediaServer::countRequest(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    ++m_requests[path];
}

bool MediaServer::resolve(const QString &path, QString &filePath, qint64 &bytesPerSecond) const
{
    QMutexLocker lock(&m_mutex);
    // An exact file route wins over a folder whose prefix also fits.
    if (const auto it = m_routes.constFind(path); it != m_routes.cend() && !it->isFolder) {
        filePath = it->filePath;
        bytesPerSecond = it->bytesPerSecond;
        return true;
    }
    for (auto it = m_routes.cbegin(); it != m_routes.cend(); ++it) {
        // The added slash keeps a folder at "/live" from answering for "/liveness/a.ts".
        if (!it->isFolder || !path.startsWith(it.key() + QLatin1Char('/')))
            continue;
        const QString relative = path.mid(it.key().size() + 1);
        // Refuses any name with two dots in a row, so a request cannot climb out of the folder.
        // The first folder that fits decides: a miss there is final and no other folder is tried.
        if (relative.isEmpty() || relative.contains(QLatin1String("..")))
            return false;
        const QString candidate = it->filePath + QLatin1Char('/') + relative;
        if (!QFileInfo(candidate).isFile())
            return false;
        filePath = candidate;
        bytesPerSecond = it->bytesPerSecond;
        return true;
    }
    return false;
}

QByteArray MediaServer::contentType(const QString &filePath)
{
    // Takes what follows the last dot, in lower case, so "CLIP.MP4" counts as mp4; a suffix not
    // listed below gets the generic binary type.
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    if (suffix == QLatin1String("mp4") || suffix == QLatin1String("m4v"))
        return "video/mp4";
    if (suffix == QLatin1String("m4a"))
        return "audio/mp4";
    if (suffix == QLatin1String("m4s"))
        return "video/iso.segment";
    if (suffix == QLatin1String("mpd"))
        return "application/dash+xml";
    if (suffix == QLatin1String("m3u8"))
        return "application/vnd.apple.mpegurl";
    if (suffix == QLatin1String("ts"))
        return "video/mp2t";
    if (suffix == QLatin1String("mp3"))
        return "audio/mpeg";
    if (suffix == QLatin1String("html"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("rss"))
        return "application/rss+xml";
    if (suffix == QLatin1String("vtt"))
        return "text/vtt; charset=utf-8";
    if (suffix == QLatin1String("json"))
        return "application/json";
    if (suffix == QLatin1String("jpg"))
        return "image/jpeg";
    if (suffix == QLatin1String("png"))
        return "image/png";
    return "application/octet-stream";
}

} // namespace vexlo::test
