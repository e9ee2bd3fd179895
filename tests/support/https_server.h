#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace vexlo::test {

class TestCa;

// What the server answers for one path.
struct HttpsResponse
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;               // wait before answering
    bool neverAnswer = false;      // read the request and stay silent
    qint64 resetAfterBytes = -1;   // send the headers and this much body, then reset
    QUrl redirectTo;               // answer 302 with this Location
    QByteArray etag;               // sent as ETag; a matching If-None-Match gets 304
    int bytesPerSecond = 0;        // trickle the whole answer, head included, at this rate

    static HttpsResponse ok(const QByteArray &body) { HttpsResponse r; r.body = body; return r; }
    static HttpsResponse withStatus(int status, const QByteArray &body = "no")
    {
        HttpsResponse r;
        r.status = status;
        r.body = body;
        return r;
    }
    static HttpsResponse redirect(const QUrl &to)
    {
        HttpsResponse r;
        r.status = 302;
        r.redirectTo = to;
        return r;
    }
};

struct HttpsRequestRecord
{
    QByteArray method;
    QString path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
};

// A loopback HTTP server on 127.0.0.1 for tests, with TLS from a TestCa
// (or plain HTTP without one). It answers a path with the response set for
// it, or else with the file of that path under the root folder, or 404.
// Lives on the thread that made it; tests drive it through the event loop.
class HttpsServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit HttpsServer(const TestCa *ca, QObject *parent = nullptr);
    ~HttpsServer() override;

    // "https://127.0.0.1:<port>" (or http for a plain server).
    QUrl url() const;
    QUrl url(const QString &path) const;

    void setRootFolder(const QString &folder) { m_root = folder; }
    QString rootFolder() const { return m_root; }
    void setResponse(const QString &path, const HttpsResponse &response);
    void removeResponse(const QString &path) { m_responses.remove(path); }
    void clearResponses() { m_responses.clear(); }

    QList<HttpsRequestRecord> requests() const { return m_requests; }
    int requestCount(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    // A loopback port on which nothing listens.
    static quint16 closedPort();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void handle(class QTcpSocket *socket, const HttpsRequestRecord &request);
    HttpsResponse responseFor(const QString &path) const;

    const TestCa *m_ca;
    QString m_root;
    QHash<QString, HttpsResponse> m_responses;
    QList<HttpsRequestRecord> m_requests;
};

} // namespace vexlo::test
