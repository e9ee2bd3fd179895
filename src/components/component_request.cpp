#include "components/component_request.h"

#include "platform/network_errors.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QSslConfiguration>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroNetworkReply>

#include <algorithm>
#include <chrono>
#include <memory>

namespace vexlo {

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ComponentRequest)
};
} // namespace

namespace {

// Reading the system's authorities parses some hundreds of files (a few
// hundred milliseconds): once per process, off the main thread.
QFuture<QList<QSslCertificate>> systemAuthorities()
{
    static const QFuture<QList<QSslCertificate>> loading =
        QtConcurrent::run([] { return QSslConfiguration::systemCaCertificates(); });
    return loading;
}

// Seconds the whole answer may take once `bytes` are known to be coming.
qint64 deadlineFor(qint64 baseSeconds, qint64 bytesPerSecond, qint64 bytes)
{
    if (bytesPerSecond <= 0)
        return baseSeconds;
    return baseSeconds + std::max<qint64>(bytes, 0) / bytesPerSecond;
}

// Names the request, so that the user sees which one timed out.
Error timedOut(const ComponentRequest &profile, qint64 seconds)
{
    const QString what = profile.what.isEmpty() ? profile.url.toString() : profile.what;
    return Error::urlLoading(UrlError::timedOut,
                             Texts::tr("The server took too long to send %1 (limit: %2 s).")
                                 .arg(what)
                                 .arg(seconds));
}

} // namespace

QCoro::Task<ComponentResponse> sendComponentRequest(QNetworkAccessManager *network,
                                                    ComponentRequest profile)
{
    QPointer<QNetworkAccessManager> guard(network);
    QList<QSslCertificate> authorities;
    if (!profile.extraCertificates.isEmpty()) {
        QFuture<QList<QSslCertificate>> loading = systemAuthorities();
        authorities = co_await loading;
        if (!guard)
            throw network_errors::urlError(QNetworkReply::OperationCanceledError);
    }

    QNetworkRequest request(profile.url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(profile.timeoutSeconds * 1000);
    if (!profile.accept.isEmpty())
        request.setRawHeader("Accept", profile.accept);
    if (!profile.userAgent.isEmpty())
        request.setRawHeader("User-Agent", profile.userAgent);
    if (!profile.ifNoneMatch.isEmpty())
        request.setRawHeader("If-None-Match", profile.ifNoneMatch);
    if (!profile.extraCertificates.isEmpty()) {
        // Listing authorities turns off the system's on-demand lookup, so the
        // system's own are listed as well.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(tls.caCertificates() + authorities + profile.extraCertificates);
        request.setSslConfiguration(tls);
    }

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        network->get(request), [](QNetworkReply *r) { r->deleteLater(); });

    auto context = std::make_shared<network_errors::ReplyContext>();
    // The deadline counts from here, whatever arrives meanwhile.
    QElapsedTimer sent;
    sent.start();
    const qint64 baseSeconds = profile.deadlineSeconds > 0 ? profile.deadlineSeconds : profile.timeoutSeconds;
    const qint64 rate = profile.minimumBytesPerSecond;
    auto deadline = std::make_shared<qint64>(
        deadlineFor(baseSeconds, rate, profile.expectedBytes >= 0 ? profile.expectedBytes : profile.maxBodyBytes));
    auto deadlinePassed = std::make_shared<bool>(false);
    auto *clock = new QTimer(reply.get());
    clock->setSingleShot(true);
    QObject::connect(clock, &QTimer::timeout, reply.get(), [raw = reply.get(), deadlinePassed] {
        *deadlinePassed = true;
        raw->abort();
    });
    clock->start(std::chrono::milliseconds(*deadline * 1000));
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
                     [context](const QList<QSslError> &) { context->certificateRejected = true; });
    QNetworkReply *raw = reply.get();
    const qint64 cap = profile.maxBodyBytes;
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [context, raw, cap](qint64 received, qint64 total) {
                         if (!context->bodyTooLarge && (received > cap || total > cap)) {
                             context->bodyTooLarge = true;
                             raw->abort();
                         }
                     });

    // The body is taken as it arrives, into room made once for its announced
    // length: gathering 100 MB in one read at the end, or growing a buffer
    // by copies, would hold the main thread for a tenth of a second or more.
    auto body = std::make_shared<QByteArray>();
    const bool lengthDecides = rate > 0 && profile.expectedBytes < 0;
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw,
                     [body, raw, cap, clock, deadline, sent, lengthDecides, baseSeconds, rate] {
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > body->capacity() && length <= cap)
            body->reserve(length);
        // An announced length, rather than the cap, sets the deadline.
        if (lengthDecides && length > 0 && length <= cap) {
            *deadline = deadlineFor(baseSeconds, rate, length);
            clock->start(std::chrono::milliseconds(std::max<qint64>(*deadline * 1000 - sent.elapsed(), 0)));
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [body, raw] { body->append(raw->readAll()); });

    co_await qCoro(raw).waitForFinished();
    clock->stop();

    const QNetworkReply::NetworkError error = raw->error();
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!context->bodyTooLarge
        && (error == QNetworkReply::NoError
            || (network_errors::isHttpStatusError(error) && status.isValid()))) {
        body->append(raw->readAll());
        co_return ComponentResponse{std::move(*body), status.isValid() ? status.toInt() : 0,
                                    raw->rawHeader("ETag")};
    }
    if (*deadlinePassed && !context->bodyTooLarge)
        throw timedOut(profile, *deadline);
    // We abort only for the size cap and the deadline, so any other
    // cancellation is the transfer time-out.
    if (error == QNetworkReply::OperationCanceledError && !context->bodyTooLarge)
        throw timedOut(profile, profile.timeoutSeconds);
    // Qt reports ENETUNREACH and EHOSTUNREACH only through the text of its
    // generic network error.
    if (error == QNetworkReply::UnknownNetworkError
        && raw->errorString().contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
        context->networkUnreachable = true;
    throw network_errors::urlError(error, *context);
}

} // namespace vexlo
