#include "components/component_request.h"

#include "platform/network_errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroNetworkReply>

#include <memory>

namespace vexlo {

namespace {

// Reading the system's authorities parses some hundreds of files (a few
// hundred milliseconds): once per process, off the main thread.
QFuture<QList<QSslCertificate>> systemAuthorities()
{
    static const QFuture<QList<QSslCertificate>> loading =
        QtConcurrent::run([] { return QSslConfiguration::systemCaCertificates(); });
    return loading;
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
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [body, raw, cap] {
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > body->capacity() && length <= cap)
            body->reserve(length);
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [body, raw] { body->append(raw->readAll()); });

    co_await qCoro(raw).waitForFinished();

    const QNetworkReply::NetworkError error = raw->error();
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!context->bodyTooLarge
        && (error == QNetworkReply::NoError
            || (network_errors::isHttpStatusError(error) && status.isValid()))) {
        body->append(raw->readAll());
        co_return ComponentResponse{std::move(*body), status.isValid() ? status.toInt() : 0,
                                    raw->rawHeader("ETag")};
    }
    // We abort only for the size cap, so any other cancellation is the
    // transfer time-out.
    if (error == QNetworkReply::OperationCanceledError && !context->bodyTooLarge)
        context->transferTimedOut = true;
    // Qt reports ENETUNREACH and EHOSTUNREACH only through the text of its
    // generic network error.
    if (error == QNetworkReply::UnknownNetworkError
        && raw->errorString().contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
        context->networkUnreachable = true;
    throw network_errors::urlError(error, *context);
}

} // namespace vexlo
