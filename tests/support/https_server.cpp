/*
 * Answers each connection with one prepared HTTP response and then closes it or cuts it. A new
 * connection gets a TLS or plain socket, whose bytes are gathered until the request's header block
 * is complete. The request is then recorded and matched to a response, and handle() sends it with
 * the delay, slow rate, reset or silence that the response asks for. Sockets and timers run on the
 * event loop, so a test that blocks the server's thread gets no answer.
 */
#include "support/https_server.h"

#include "support/test_ca.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>
#include <memory>

namespace vexlo::test {

namespace {

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Makes close() send a reset instead of an orderly end.
void resetOnClose(QTcpSocket *socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return;
    // With linger on and a time of zero, closing drops unsent data and resets the connection, so
    // this must be set before the socket is closed.
    struct linger option {1, 0};
    ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &option, sizeof(option));
}

// Sends `bytes` a slice at a time, so that something arrives well within any
// silence time-out while the whole takes as long as the rate says.
void trickle(const QPointer<QTcpSocket> &socket, const QByteArray &bytes, int bytesPerSecond)
{
    // Aims at ten slices a second: a rate of 1000 gives 100 bytes every 100 ms. Below 10 a slice
    // is one byte and the interval grows instead, so a rate of 5 sends a byte every 200 ms. The
    // rate must be above zero, which handle() checks.
    const qsizetype slice = std::max(1, bytesPerSecond / 10);
    const int intervalMs = int(slice * 1000 / bytesPerSecond);
    auto sent = std::make_shared<qsizetype>(0);
    // As a child of the socket the timer ends with it, even in the middle of an answer.
    auto *timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, bytes, slice, sent, timer] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        socket->write(bytes.mid(*sent, slice));
        *sent += slice;
        if (*sent >= bytes.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(intervalMs);
}

} // namespace

HttpsServer::HttpsServer(const TestCa *ca, QObject *parent) : QTcpServer(parent), m_ca(ca)
{
    // Port 0 lets the system pick a free port, so several servers can run side by side; url()
    // reports the one chosen.
    if (!listen(QHostAddress::LocalHost, 0))
        qFatal("the test server cannot listen: %s", qPrintable(errorString()));
}

HttpsServer::~HttpsServer() = default;

QUrl HttpsServer::url() const
{
    QUrl url;
    url.setScheme(m_ca ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(serverPort());
    return url;
}

QUrl HttpsServer::url(const QString &path) const
{
    QUrl result = url();
    result.setPath(path);
    return result;
}

void HttpsServer::setResponse(const QString &path, const HttpsResponse &response)
{
    m_responses.insert(path, response);
}

int HttpsServer::requestCount(const QString &path) const
{
    int count = 0;
    for (const auto &request : m_requests)
        count += request.path == path ? 1 : 0;
    return count;
}

// Lets the system pick a free port and gives it up again, so the number was unused a moment ago.
quint16 HttpsServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void HttpsServer::incomingConnection(qintptr socketDescriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_ca) {
        auto *ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(socketDescriptor)) {
            delete ssl;
            return;
        }
        ssl->setLocalCertificate(m_ca->serverCertificate);
        ssl->setPrivateKey(m_ca->serverKey);
        // The client is not asked for a certificate; it still checks the server's.
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(socketDescriptor)) {
            delete socket;
            return;
        }
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    // Shared with the slot, which runs once per arriving piece: the buffer joins a split header,
    // and this flag keeps later bytes from starting a second answer.
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
        buffer->append(socket->readAll());
        if (*answered)
            return;
        // The blank line ends the header. A request body is not waited for, nor kept in the
        // record.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        *answered = true;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        HttpsRequestRecord request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        // Drops the query and then decodes, so "/a%20b?x=1" is recorded and looked up as "/a b". A
        // missing target gives an empty path.
        request.path = QUrl::fromPercentEncoding(first.value(1).split('?').value(0));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // Recorded before answering, so requests that are left in silence count too.
        m_requests.append(request);
        handle(socket, request);
    });
}

HttpsResponse HttpsServer::responseFor(const QString &path) const
{
    const auto it = m_responses.constFind(path);
    if (it != m_responses.constEnd())
        return *it;
    // A path with ".." anywhere in it is not looked up under the root and ends in the 404 below.
    if (!m_root.isEmpty() && !path.contains(QLatin1String(".."))) {
        QFile file(m_root + path);
        if (file.open(QIODevice::ReadOnly))
            return HttpsResponse::ok(file.readAll());
    }
    return HttpsResponse::withStatus(404, "not found");
}

void HttpsServer::handle(QTcpSocket *socket, const HttpsRequestRecord &request)
{
    HttpsResponse response = responseFor(request.path);
    // The socket stays open, so the client has to run into its own time-out.
    if (response.neverAnswer)
        return;
    if (!response.etag.isEmpty()) {
        response.headers.append({QByteArrayLiteral("ETag"), response.etag});
        // Compares the whole header value byte for byte; a list of tags or a weak form of the tag
        // does not match.
        if (request.headers.value("if-none-match") == response.etag) {
            response.status = 304;
            response.body.clear();
        }
    }
    // The client may leave during the delay, which deletes the socket before the answer runs.
    QPointer<QTcpSocket> guard(socket);
    auto answer = [guard, response] {
        if (!guard)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                          + reasonFor(response.status) + "\r\n";
        // Gives the full length even when a reset will cut the body short, so the client can tell
        // that bytes are missing.
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Connection: close\r\n";
        if (response.redirectTo.isValid())
            head += "Location: " + response.redirectTo.toEncoded() + "\r\n";
        for (const auto &[name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        // A set rate takes precedence: resetAfterBytes is then ignored.
        if (response.bytesPerSecond > 0) {
            trickle(guard, head + response.body, response.bytesPerSecond);
            return;
        }
        guard->write(head);
        if (response.resetAfterBytes >= 0) {
            guard->write(response.body.left(response.resetAfterBytes));
            guard->flush();
            // Give the partial body time to leave, then cut the connection.
            QTimer::singleShot(200, guard, [guard] {
                if (!guard)
                    return;
                resetOnClose(guard);
                guard->abort();
                guard->deleteLater();
            });
            return;
        }
        guard->write(response.body);
        // Closes only after the pending bytes are written, so the body is not cut.
        guard->disconnectFromHost();
    };
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket, answer);
    else
        answer();
}

} // namespace vexlo::test
