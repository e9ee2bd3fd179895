/*
 * Asks the desktop's file manager over D-Bus to reveal an item, and opens its folder through the
 * given function when the bus is absent or the call fails. The call is asynchronous, so the
 * fallback may run from the event loop after the function has returned.
 */
#include "ui/show_in_folder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace vexlo {

void showInFolder(const QString &path)
{
    showInFolder(path, [](const QUrl &folder) { QDesktopServices::openUrl(folder); });
}

void showInFolder(const QString &path, std::function<void(const QUrl &)> openFolder)
{
    const QFileInfo info(path);
    const QUrl item = QUrl::fromLocalFile(info.absoluteFilePath());
    // A folder stands for itself, a file for its parent: /tmp/a.mp4 gives /tmp.
    const QUrl folder = QUrl::fromLocalFile(info.isDir() ? info.absoluteFilePath()
                                                         : info.absolutePath());
    const auto fallBack = [openFolder, folder] {
        if (openFolder)
            openFolder(folder);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallBack();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{item.toString()} << QString();
    // A desktop without the service answers with an error: then the folder
    // opens the plain way.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // A call unanswered after 5000 ms also finishes, as an error. The watcher has no parent and
    // deletes itself here.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallBack](QDBusPendingCallWatcher *done) {
                         if (done->isError())
                             fallBack();
                         done->deleteLater();
                     });
}

} // namespace vexlo
