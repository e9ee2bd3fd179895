#include "components/component_request.h"

#include "platform/network_errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <QCoroNetworkReply>

#include <memory>

namespace vexlo {

QCoro::Task<ComponentResponse> sendComponentRequest(QNetworkAccessManager *network,
                                                    ComponentRequest profile)
{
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
        tls.setCaCertificates(tls.caCertificates() + QSslConfiguration::systemCaCertificates()
                              + profile.extraCertificates);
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

    co_await qCoro(raw).waitForFinished();

    const QNetworkReply::NetworkError error = raw->error();
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!context->bodyTooLarge
        && (error == QNetworkReply::NoError
            || (network_errors::isHttpStatusError(error) && status.isValid()))) {
        co_return ComponentResponse{raw->readAll(), status.isValid() ? status.toInt() : 0,
                                    raw->rawHeader("ETag")};
    }
    // We abort only for the size cap, so any other cancellation is the
    // transfer time-out.
    if (error == QNetworkReply::OperationCanceledError && !context->bodyTooLarge)
        context->transferTimedOut = true;
    throw network_errors::urlError(error, *context);
}

} // namespace vexlo
