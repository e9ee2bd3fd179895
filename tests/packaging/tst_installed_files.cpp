/*
 * Checks an installation with the tools a Debian desktop uses: validators, GLib and XDG commands
 * and the packager run as child processes through run(), which hands back exit code and output
 * together. initTestCase fills a staged root once, and the tests reach the installed files through
 * installed(). The link test starts the real application and follows it through its socket and
 * debug log. cleanup runs after each test and removes the process, its files and the handler
 * registration, so that the next one starts alike. The package test packs the build folder into a
 * folder of its own.
 */
#include "app/single_instance.h"
#include "app/vexlo_app.h"
#include "support/https_server.h"
#include "support/test_sandbox.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QXmlStreamReader>
#include <QtTest/QtTest>

using namespace vexlo;

namespace {
// An exit code of -1 stands for a program that did not start or that crashed, so comparing with 0
// covers these cases too.
struct Run
{
    int exitCode = -1;
    QString output;
};

// Blocks until the program ends, for up to two minutes. The environment applies to the child only,
// which lets each caller change PATH or the XDG folders without touching the test process.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Errors and normal output arrive in one text, so the failure messages and the search for
    // warnings need to look in one place only.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {-1, program + QStringLiteral(" did not start; scripts/setup-debian.sh installs it")};
    process.waitForFinished(120000);
    // After a crash the exit code has no meaning, so it is replaced by -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// The "key=value" lines of a desktop entry's main group.
QHash<QString, QString> desktopEntry(const QString &path)
{
    // A file that cannot be opened gives an empty hash. Lookups then return empty strings and the
    // comparisons fail there.
    QFile file(path);
    QHash<QString, QString> entry;
    if (!file.open(QIODevice::ReadOnly))
        return entry;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        // Splits at the first equals sign, so a value may hold others. Headings, blank lines and
        // lines without a key are passed over. Groups are not kept apart: a key that comes twice
        // keeps its last value.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            entry.insert(line.left(equals), line.mid(equals + 1));
    }
    return entry;
}

const QString appId = QLatin1String(VexloApp::desktopFileId);
const QString schemeType = QStringLiteral("x-scheme-handler/vexlo");
// Handed over in the link test and then looked for in the debug log word for word.
const QString watchLink = QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ");

QString runtimeFile(const char *name)
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + QLatin1String(name);
}

// Reads the log afresh on each call. Before the application has made one the result is empty, so a
// test that polls simply goes on waiting.
QString debugLog()
{
    QFile file(test::Sandbox::current().productFolder() + QStringLiteral("/Logs/debug.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

// Installs the build into a throw-away root the way `cmake --install` and the
// Debian package do, and checks what lands there.
class InstalledFilesTest : public QObject
{
    Q_OBJECT

private:
    QString m_root;
    // A member rather than a local, so that cleanup can still stop the application when a failed
    // check has left the test early.
    QProcess m_running;

    // The fixed usr part matches the prefix given to the install command. With an empty argument
    // this is the root of the installed tree.
    QString installed(const QString &relative) const { return m_root + QStringLiteral("/usr/") + relative; }
    QString desktopFile() const { return installed(QStringLiteral("share/applications/") + appId + QStringLiteral(".desktop")); }
    QString metainfoFile() const { return installed(QStringLiteral("share/metainfo/") + appId + QStringLiteral(".metainfo.xml")); }

private slots:
    // Runs once, before the first test. If it fails, Qt Test skips the others, so they can count
    // on a complete installation.
    void initTestCase()
    {
        // Every path below it holds a space and non-ASCII letters.
        m_root = test::Sandbox::current().makeFolder(QStringLiteral("staged root \u00FC\u00DF \u65E5\u672C"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // CMake puts DESTDIR in front of the prefix, so files meant for /usr land in the usr
        // folder of the staged root and the system's own stay untouched.
        environment.insert(QStringLiteral("DESTDIR"), m_root);
        const Run install = run(QStringLiteral(VEXLO_CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(VEXLO_BUILD_DIR),
                                 QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                environment);
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));

        // The instance a link is handed to stays offline.
        QSettings settings(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
        QUrl closed(QStringLiteral("https://127.0.0.1"));
        closed.setPort(test::HttpsServer::closedPort());
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings.setValue(QLatin1String(key), closed.toString());
        // The application is another process and reads these settings from the file, so they must
        // be written out before it starts.
        settings.sync();
    }

    // Runs after each data row as well, and after failed tests. The process goes first, so that it
    // cannot write to the files again while they are being removed.
    void cleanup()
    {
        if (m_running.state() != QProcess::NotRunning) {
            m_running.kill();
            m_running.waitForFinished(10000);
        }
        // Both rows of the link test wait for the same sentences. A log kept from the first would
        // satisfy the second at once.
        QFile::remove(test::Sandbox::current().productFolder() + QStringLiteral("/Logs/debug.log"));
        // A killed process has no chance to remove its lock and socket. A leftover socket file
        // would look like an instance that is ready.
        QFile::remove(runtimeFile(SingleInstance::lockFileName));
        QFile::remove(runtimeFile(SingleInstance::socketFileName));
        // Takes back what the built row registered: the default handler, and then the copied
        // entry. Otherwise the installed row could find its handler there instead of through its
        // own cache.
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"));
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications")).removeRecursively();
    }

    void everyFileIsInItsPlace_data()
    {
        QTest::addColumn<QString>("path");
        // Zero means that the file is no picture with a fixed size, so only its presence is
        // checked.
        QTest::addColumn<int>("pixels");
        QTest::newRow("application") << "bin/vexlo" << 0;
        QTest::newRow("mirror tool") << "bin/vexlo-component-mirror" << 0;
        QTest::newRow("child guard") << "libexec/vexlo/vexlo-child-guard" << 0;
        // The name is spelled out here, while desktopFile() builds it from appId. A changed id
        // therefore shows up as a missing file.
        QTest::newRow("launcher entry") << "share/applications/app.vexlo.Vexlo.desktop" << 0;
        QTest::newRow("metainfo") << "share/metainfo/app.vexlo.Vexlo.metainfo.xml" << 0;
        QTest::newRow("svg icon") << "share/icons/hicolor/scalable/apps/vexlo.svg" << 0;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QByteArray name = QByteArray::number(size) + "px icon";
            // The size fills both places of the pattern: 48 gives
            // share/icons/hicolor/48x48/apps/vexlo.png.
            QTest::newRow(name.constData())
                << QStringLiteral("share/icons/hicolor/%1x%1/apps/vexlo.png").arg(size) << size;
        }
    }

    void everyFileIsInItsPlace()
    {
        QFETCH(QString, path);
        QFETCH(int, pixels);
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile(), qPrintable(file.filePath()));
        if (path.startsWith(QStringLiteral("bin/")) || path.startsWith(QStringLiteral("libexec/")))
            QVERIFY(file.isExecutable());
        // A picture that cannot be read has the size 0 by 0, so it fails here as well.
        if (pixels > 0)
            QCOMPARE(QImage(file.filePath()).size(), QSize(pixels, pixels));
    }

    // The paths depend on m_root. That works because Qt Test asks for the rows only after
    // initTestCase has run.
    void validatorsAcceptTheFiles_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{desktopFile()};
        // The no-net option keeps the result independent of the network: links in the file are not
        // looked up.
        QTest::newRow("metainfo")
            << "appstreamcli" << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"), metainfoFile()};
        QTest::newRow("metainfo with its entry and icons")
            << "appstreamcli" << QStringList{QStringLiteral("validate-tree"), QStringLiteral("--no-net"), installed(QString())};
    }

    void validatorsAcceptTheFiles()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const Run check = run(program, arguments);
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
        // desktop-file-validate passes warnings with status 0.
        QVERIFY2(!check.output.contains(QStringLiteral("error:"))
                     && !check.output.contains(QStringLiteral("warning:")),
                 qPrintable(check.output));
    }

    void launcherEntryMatchesTheApplication()
    {
        // Sets the names on the running test application, so it has to come before they are read
        // and compared with the entry.
        VexloApp::applyIdentity(*qApp);
        const QHash<QString, QString> entry = desktopEntry(desktopFile());
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"),
                 QFileInfo(desktopFile()).fileName());
        // Qt names X11 windows with the application name as their class.
        QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QGuiApplication::applicationName());
        QCOMPARE(entry.value(QStringLiteral("Icon")), QLatin1String(VexloApp::iconName));
        QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("AudioVideo;Network;"));
        // Links and "vexlo:" links from the browser are handed over as arguments.
        const QStringList exec = entry.value(QStringLiteral("Exec")).split(u' ');
        // Exactly two parts are allowed: the program and %U, which the launcher replaces with the
        // links. Another option in the entry's Exec line would fail here.
        QCOMPARE(exec.size(), 2);
        QCOMPARE(exec.at(1), QStringLiteral("%U"));
        // GLib drops an entry whose TryExec names no program.
        QCOMPARE(entry.value(QStringLiteral("TryExec")), exec.first());
        // The entry names the program without a folder, so it is looked up in the staged bin
        // folder.
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + exec.first())).isExecutable());
        QCOMPARE(entry.value(QStringLiteral("MimeType")), QStringLiteral("x-scheme-handler/vexlo;"));
    }

    // What GNOME, GLib-based menus and browsers do with a "vexlo:" link: GLib
    // reads the entry, finds it as the scheme's handler and starts it, and
    // the new process hands the link to the running one. The built entry is
    // registered the way a user does it (in their own data folder, as the
    // default), the installed one the way the Debian package does (a data
    // folder with its handler cache); that one lives where paths hold
    // spaces and non-ASCII letters.
    void glibHandsALinkToTheRunningInstance_data()
    {
        QTest::addColumn<bool>("installedEntry");
        QTest::newRow("built") << false;
        QTest::newRow("installed") << true;
    }

    // The steps build on each other: register the entry, ask GLib for the handler, start the first
    // instance, and only then open a link. Changes to the environment reach the child processes
    // alone.
    void glibHandsALinkToTheRunningInstance()
    {
        QFETCH(bool, installedEntry);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QString programs;
        if (installedEntry) {
            const QString data = installed(QStringLiteral("share"));
            // Writes the cache that maps types to entries. It is needed because this row sets no
            // default handler, so GLib can find the entry only through it.
            const Run cache = run(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
            QVERIFY2(cache.exitCode == 0, qPrintable(cache.output));
            // Replaces the list of system data folders instead of adding to it, so no entry
            // installed on the machine can answer for the scheme.
            environment.insert(QStringLiteral("XDG_DATA_DIRS"), data);
            programs = installed(QStringLiteral("bin"));
        } else {
            const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
            QVERIFY(QDir().mkpath(applications));
            QVERIFY(QFile::copy(QStringLiteral(VEXLO_BUILT_DESKTOP_ENTRY),
                                applications + u'/' + appId + QStringLiteral(".desktop")));
            programs = QFileInfo(QStringLiteral(VEXLO_APP_EXECUTABLE)).path();
        }
        // The entry holds a bare program name, so the folder under test goes to the front of PATH.
        // This precedes the registration and the query, as GLib also looks up TryExec along PATH.
        environment.insert(QStringLiteral("PATH"), programs + u':' + environment.value(QStringLiteral("PATH")));
        if (!installedEntry) {
            const Run registering = run(QStringLiteral("xdg-mime"),
                                        {QStringLiteral("default"), appId + QStringLiteral(".desktop"), schemeType},
                                        environment);
            QVERIFY2(registering.exitCode == 0, qPrintable(registering.output));
        }

        // The output of gio is translated, and the check below reads it. Only this query gets the
        // fixed language; the application starts with the environment as it was.
        QProcessEnvironment english = environment;
        english.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        english.remove(QStringLiteral("LANGUAGE"));
        const Run handler = run(QStringLiteral("gio"), {QStringLiteral("mime"), schemeType}, english);
        QVERIFY2(handler.exitCode == 0, qPrintable(handler.output));
        // The colon and the line break pin the match to the line naming the default handler. The
        // list of registered applications below it shows the same id without a colon in front.
        QVERIFY2(handler.output.contains(QStringLiteral(": %1.desktop\n").arg(appId)), qPrintable(handler.output));

        m_running.setProcessEnvironment(environment);
        // The application writes straight to the test's own output, where its messages can be read
        // next to a failure.
        m_running.setProcessChannelMode(QProcess::ForwardedChannels);
        m_running.start(programs + QStringLiteral("/vexlo"), {});
        // The socket is the sign that the first instance can take a link. Opened any earlier, the
        // second process might find nobody to hand it to.
        QVERIFY(QTest::qWaitFor([] { return QFile::exists(runtimeFile(SingleInstance::socketFileName)); }, 30000));

        // xdg-open picks its opener by the desktop's name, and with GNOME it goes through GLib.
        // The application was started before this, so it does not see the value.
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        const Run opening = run(QStringLiteral("xdg-open"), {QStringLiteral("vexlo:") + watchLink}, environment);
        QVERIFY2(opening.exitCode == 0, qPrintable(opening.output));
        // xdg-open can return before the new process has passed the link on, so the log is polled
        // for up to 30 seconds. The logged link no longer has the scheme in front.
        QTRY_VERIFY_WITH_TIMEOUT(
            debugLog().contains(QStringLiteral("A handed-over link went into the link field: ") + watchLink), 30000);
        QVERIFY(debugLog().contains(QStringLiteral("A second launch brought the running window to the front.")));
        // The first process has to be the one that took the link, so it must still be running at
        // the end.
        QCOMPARE(m_running.state(), QProcess::Running);
    }

    void metainfoNamesTheScreenshotsAndTheRelease()
    {
        QFile file(metainfoFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList images;
        QString id, launchable, release;
        // Only start elements matter. A later element of the same name replaces the earlier text,
        // while the images are collected in the order of the document.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"id")
                id = xml.readElementText();
            else if (xml.name() == u"launchable")
                launchable = xml.readElementText();
            else if (xml.name() == u"image")
                images << QUrl(xml.readElementText()).fileName();
            else if (xml.name() == u"release")
                release = xml.attributes().value(QStringLiteral("version")).toString();
        }
        // The loop also ends when the XML is broken, so the error has to be checked before the
        // collected values mean anything.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(id, appId);
        QCOMPARE(launchable, appId + QStringLiteral(".desktop"));
        QCOMPARE(release, QStringLiteral(VEXLO_VERSION_TEXT));
        QStringList pictures = QDir(QStringLiteral(VEXLO_SCREENSHOTS_DIR))
                                   .entryList({QStringLiteral("*-light.png")}, QDir::Files);
        QVERIFY(pictures.contains(QStringLiteral("main-window-light.png")));
        // Checked before the sorting below, which loses the order in the document.
        QCOMPARE(images.first(), QStringLiteral("main-window-light.png"));
        images.sort();
        // Both lists are sorted by name now, so equality works both ways: no picture in the folder
        // is left out, and none is named that is not there.
        QCOMPARE(images, pictures);
    }

    void windowIconIsTheInstalledThemeIcon()
    {
        // Nothing installed where the sandbox looks: our own picture.
        const QIcon own = VexloApp::appIcon();
        // An icon taken from a theme carries its name. An empty one therefore shows that the
        // application's own picture was used.
        QVERIFY(own.name().isEmpty());
        QVERIFY(!own.pixmap(48).isNull());

        // The theme's index comes from the system's hicolor package, which
        // the Debian package depends on; here a minimal one stands in.
        QFile index(installed(QStringLiteral("share/icons/hicolor/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // Theme lookup follows the folders named in the index. Two are enough here: the fixed size
        // of 48 asked for below and the scalable one.
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,scalable/apps\n\n"
                    "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n\n"
                    "[scalable/apps]\nSize=256\nMinSize=1\nMaxSize=512\nContext=Applications\nType=Scalable\n");
        // Closing writes the text out, so that the icon lookup finds a complete index.
        index.close();
        // The search path and theme name hold for the whole process and are not put back. The
        // check of the own picture has to come before them.
        QIcon::setThemeSearchPaths({installed(QStringLiteral("share/icons"))});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        const QIcon theme = VexloApp::appIcon();
        QCOMPARE(theme.name(), QLatin1String(VexloApp::iconName));
        QVERIFY(!theme.pixmap(48).isNull());
    }

    void debianPackageHasItsDependenciesAndFiles()
    {
        const QString output = test::Sandbox::current().makeFolder(QStringLiteral("package"));
        // The -B option sends the package to a fresh folder, so a package left from an earlier run
        // cannot be mistaken for this one.
        const Run pack = run(QStringLiteral(VEXLO_CPACK_COMMAND),
                             {QStringLiteral("--config"), QStringLiteral(VEXLO_BUILD_DIR "/CPackConfig.cmake"),
                              QStringLiteral("-B"), output});
        QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
        const QStringList packages = QDir(output).entryList({QStringLiteral("vexlo_*.deb")}, QDir::Files);
        QCOMPARE(packages.size(), 1);
        const QString deb = output + u'/' + packages.first();

        // Asked for a single field, dpkg-deb prints its value without the name, so the text can be
        // split at the commas directly.
        const Run depends = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Depends")});
        QCOMPARE(depends.exitCode, 0);
        const QStringList dependencies = depends.output.trimmed().split(QStringLiteral(", "));
        // These two must appear as whole entries, without a version beside them.
        for (const char *package : {"ffmpeg", "hicolor-icon-theme"})
            QVERIFY2(dependencies.contains(QLatin1String(package)), qPrintable(depends.output));
        // The libraries must carry a lowest version. Its number depends on the system that built
        // the package, so only the text up to the bound is compared, as in "libsodium23 (>= ".
        for (const char *library : {"libqt6widgets6", "libqt6svg6", "libqt6network6", "libsodium23"})
            QVERIFY2(depends.output.contains(QLatin1String(library) + QStringLiteral(" (>= ")),
                     qPrintable(depends.output));

        const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
        QCOMPARE(contents.exitCode, 0);
        // Each path is searched for with the line break behind it. Without that, ./usr/bin/vexlo
        // would also be found in the line of vexlo-component-mirror, and a missing application
        // would go unnoticed.
        for (const QString &path : {QStringLiteral("./usr/bin/vexlo"), QStringLiteral("./usr/bin/vexlo-component-mirror"),
                                    QStringLiteral("./usr/libexec/vexlo/vexlo-child-guard"),
                                    QStringLiteral("./usr/share/applications/") + appId + QStringLiteral(".desktop"),
                                    QStringLiteral("./usr/share/metainfo/") + appId + QStringLiteral(".metainfo.xml"),
                                    QStringLiteral("./usr/share/icons/hicolor/512x512/apps/vexlo.png")})
            QVERIFY2(contents.output.contains(path + u'\n'), qPrintable(path));
    }
};

VEXLO_TEST_MAIN(InstalledFilesTest)
#include "tst_installed_files.moc"
