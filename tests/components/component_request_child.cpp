// Sends one component request and prints what the user would read of its
// failure, for tests that run it where the network is set up differently.
//   component_request_child <url>
#include "components/component_request.h"
#include "storage/support_failure.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <QCoroTask>

#include <cstdio>

namespace {

QCoro::Task<QString> outcome(QNetworkAccessManager *network, QUrl url)
{
    vexlo::ComponentRequest request;
    request.url = url;
    request.timeoutSeconds = 10;
    try {
        const vexlo::ComponentResponse response = co_await vexlo::sendComponentRequest(network, request);
        co_return QStringLiteral("HTTP %1").arg(response.statusCode);
    } catch (const vexlo::Error &error) {
        co_return vexlo::SupportFailure::from(error).message();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QNetworkAccessManager network;
    const QString text = QCoro::waitFor(outcome(&network, QUrl(QString::fromLocal8Bit(argv[1]))));
    std::printf("%s\n", text.toLocal8Bit().constData());
    return 0;
}
