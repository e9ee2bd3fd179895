// "Show in Folder" asks the desktop's file manager on the session bus (a
// private one here) and opens the folder the plain way without one.
#include "support/notification_service.h"
#include "support/test_sandbox.h"
#include "ui/show_in_folder.h"

#include <QDBusConnection>
#include <QFile>
#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

class ShowInFolderTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrivateSessionBus> bus;
    QString file;

private slots:
    void initTestCase()
    {
        // Must come before the first sessionBus() call, because Qt connects once and then keeps
        // that connection.
        bus = std::make_unique<PrivateSessionBus>();
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // The space and the # test the URL handling: an unescaped # would begin a fragment and cut
        // the name short.
        file = Sandbox::current().makeFolder(QStringLiteral("saved")) + QStringLiteral("/A clip #1.mp4");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void fileManagerShowsTheFile()
    {
        // Local to this test, so the next one can rely on having no such service.
        FileManagerService service(bus->address());
        QVERIFY(service.registered);
        QList<QUrl> opened;
        showInFolder(file, [&opened](const QUrl &url) { opened << url; });
        QTRY_COMPARE(service.shown, QStringList{QUrl::fromLocalFile(file).toString()});
        // Leaves time for a late fallback to show up before the list is checked for being empty.
        QTest::qWait(100);
        QVERIFY(opened.isEmpty());
    }

    void withoutAFileManagerTheFolderOpens()
    {
        QList<QUrl> opened;
        showInFolder(file, [&opened](const QUrl &url) { opened << url; });
        // Expects the containing folder, not the file, and exactly one opening.
        QTRY_COMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(file).absolutePath())});
    }
};

VEXLO_TEST_MAIN(ShowInFolderTest)
#include "tst_show_in_folder.moc"
