// The main window's details area with the real yt-dlp against pages, feeds
// and pictures served on 127.0.0.1.
#include "engine/media_details_fetcher.h"
#include "main_window/format_table_model.h"
#include "main_window/format_table_view.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "main_window/media_details_model.h"
#include "main_window/playlist_entries_model.h"
#include "main_window/playlist_picker_view.h"
#include "storage/file_manager_helper.h"
#include "support/option_edits.h"
#include "support/media_fixtures.h"
#include "support/media_pages.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"
#include "ui/thumbnail_image.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest/QtTest>

#include <memory>

namespace vexlo {
// Puts the main window's model through a download's states without one.
class MainWindowModelAccess
{
public:
    static void setDownloading(MainWindowViewModel &model, bool downloading)
    {
        model.setIsDownloading(downloading);
    }
    static void finish(MainWindowViewModel &model, const QString &savedFile)
    {
        model.setIsDownloading(false);
        model.setSavedFile(savedFile, false);
    }
};
} // namespace vexlo

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Returns the full path so that a call can sit directly inside serveFile(). The folder must
// already exist, because opening a file does not create it. A file of the same name is
// overwritten, and a failed open aborts the whole run, since a free function cannot fail a test
// case.
QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

// One flat colour keeps the encoded file small. The buffer writes straight into bytes, so the
// array holds the finished PNG as soon as save() returns.
QByteArray pngPicture()
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// All cases share one server and one folder, while each case that needs a window builds its own.
// Every page is therefore served under a name of its own; reusing one would mix the files and
// request records of two cases.
class MediaDetailsViewTest : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase() rather than with the test object, so the environment and the tools
    // are set up before it starts.
    std::unique_ptr<MediaServer> server;
    QString folder;

    // Writes a video page, serves it and returns its link. The length PT3S is three seconds, which
    // videoDetails() expects to read as 0:03 and uses again for the estimated size. The thumbnail
    // is a path on the server, not a full link.
    QString page(const QString &name, const QString &title, const QString &thumbnail)
    {
        pages::VideoPage video{title, QStringLiteral("Ana Costa"), QStringLiteral("PT3S"),
                               server->url(thumbnail),
                               server->url(QStringLiteral("/dash/manifest.mpd"))};
        server->serveFile(u'/' + name, pages::writeVideoPage(folder, name, video));
        return server->url(u'/' + name);
    }

    struct Window
    {
        MainWindowView view;
        MainWindowViewModel *model() { return view.viewModel(); }
        MediaDetailsModel *details() { return model()->mediaDetails(); }
        // Finds a widget at any depth by type and object name. The result is null when either does
        // not match, and most callers use it unchecked, so renaming a widget in the view means
        // renaming it here too.
        template<typename T>
        T *child(const char *name) { return view.findChild<T *>(QLatin1String(name)); }

        // Selecting everything first makes the first key replace the old link. The keys arrive one
        // by one, so the model sees every half-typed form of the link on the way, just as it does
        // with a user.
        void typeLink(const QString &url)
        {
            auto *field = child<QLineEdit>("urlField");
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, url);
        }
        // Counts a failure as settled too, so that a failed probe ends the wait at once instead of
        // using up the time limit. It does not say which link the state belongs to: after a second
        // link is typed it can still be true for the first.
        bool settled()
        {
            const auto state = details()->state();
            return state == MediaDetailsModel::State::shown
                || state == MediaDetailsModel::State::failed;
        }
    };

private slots:
    void initTestCase()
    {
        sendOutsideHostsToAClosedPort();
        installTools(FileManagerHelper());
        server = std::make_unique<MediaServer>();
        folder = Sandbox::current().makeFolder(QStringLiteral("pages"));
        server->serveFolder(QStringLiteral("/dash"), media::dashFolder());
        server->serveFolder(QStringLiteral("/dubbed"), media::dubbedDashFolder());
        server->serveFile(QStringLiteral("/thumb.png"),
                          writeFile(folder, QStringLiteral("thumb.png"), pngPicture()));
        // The name promises a PNG but the 5000 bytes hold no PNG signature, so decoding has to
        // fail on the content.
        server->serveFile(QStringLiteral("/not-a-picture.png"),
                          writeFile(folder, QStringLiteral("not-a-picture.png"),
                                    QByteArray(5000, 'x')));
        // A valid picture followed by 6 MiB of zeros. The PNG at the front could be decoded, so it
        // is the size that has to get this one refused.
        server->serveFile(QStringLiteral("/huge.png"),
                          writeFile(folder, QStringLiteral("huge.png"),
                                    pngPicture() + QByteArray(6 * 1024 * 1024, '\0')));
        // The bytes are the same valid picture. Only the extra argument, which changes how the
        // server sends them, sets this one apart from thumb.png.
        server->serveFile(QStringLiteral("/endless.png"),
                          writeFile(folder, QStringLiteral("endless.png"), pngPicture()), 50);
        QList<pages::FeedItem> items;
        for (const char *title : {"Episode One", "Episode Two", "Episode Three"}) {
            // The size is read before the item is appended, so the paths run from /episodes/1.mp4
            // to /episodes/3.mp4, in step with the titles.
            const QString path = QStringLiteral("/episodes/%1.mp4").arg(items.size() + 1);
            server->serveFile(path, media::progressiveMp4());
            items.append({QLatin1String(title), server->url(path)});
        }
        // The order of the items becomes the numbering in the picker; playlistPicker() counts on
        // Episode One being entry 1 and Episode Three being entry 3.
        server->serveFile(QStringLiteral("/feed.rss"),
                          pages::writeFeed(folder, QStringLiteral("feed.rss"),
                                           QStringLiteral("Three Episodes"), items));
    }

    void cleanupTestCase() { server.reset(); }

    void completeLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("complete");
        QTest::newRow("page") << "https://example.com/watch/1" << true;
        QTest::newRow("loopback") << "http://127.0.0.1:8080/a.html" << true;
        QTest::newRow("no scheme") << "example.com/video" << false;
        QTest::newRow("half a host") << "https://exa" << false;
        QTest::newRow("blank inside") << "https://example.com/a b" << false;
        QTest::newRow("other scheme") << "ftp://example.com/a" << false;
        // A YouTube video id has 11 characters. This one is whole, while the next row stops after
        // 5, which is what the field holds in the middle of typing.
        QTest::newRow("video id whole") << "https://www.youtube.com/watch?v=dQw4w9WgXcQ" << true;
        QTest::newRow("video id half") << "https://www.youtube.com/watch?v=dQw4w" << false;
        QTest::newRow("short link") << "https://youtu.be/dQw4w9WgXcQ" << true;
        QTest::newRow("short link half") << "https://youtu.be/dQw" << false;
        QTest::newRow("list") << "https://www.youtube.com/playlist?list=PLx0sYbCqOb8TBPRdmBHs5Iftvv9TPboYG" << true;
    }

    void completeLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, complete);
        QCOMPARE(MediaDetailsModel::looksComplete(link), complete);
    }

    // Title, uploader, length, picture and the size for the chosen quality;
    // a quality the video lacks says what it gives instead.
    void videoDetails()
    {
        Window w;
        w.view.show();
        w.typeLink(page(QStringLiteral("video.html"), QStringLiteral("Night Train to Lisbon"),
                        QStringLiteral("/thumb.png")));
        // The wait is long because a real yt-dlp process has to start and then read the page and
        // the manifest.
        QTRY_VERIFY_WITH_TIMEOUT(w.settled(), 60000);
        QCOMPARE(w.details()->state(), MediaDetailsModel::State::shown);
        QCOMPARE(w.child<QLabel>("mediaTitle")->text(), QStringLiteral("Night Train to Lisbon"));
        QCOMPARE(w.child<QLabel>("mediaByline")->text(), QStringLiteral("Ana Costa \u00b7 0:03"));
        auto *thumbnail = w.child<ThumbnailImage>("mediaThumbnail");
        // The picture is loaded apart from the details, so the shown state does not mean that it
        // has arrived; it needs a wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(thumbnail->hasPicture(), 20000);
        QVERIFY(thumbnail->isVisible());

        // The test video goes no higher than 720p, so asking for 2160p brings out the note about
        // what is given instead.
        test::setOption(w.model(), &DownloadOptions::format, QStringLiteral("MP4"));
        test::setOption(w.model(), &DownloadOptions::videoQuality, QStringLiteral("2160p"));
        // Reads the property rather than the label's text, so the check does not depend on how
        // much of the sentence fits on the label.
        const QString size = w.child<QLabel>("mediaSize")->property("fullText").toString();
        QVERIFY2(size.startsWith(QLatin1String("Estimated size: ")), qPrintable(size));
        QVERIFY2(size.contains(QLatin1String("2160p is not offered: you get 720p.")), qPrintable(size));
        auto *qualities = w.child<QComboBox>("videoQualityPicker");
        // Looks the entry up by its data, since its text changes with the note. A missing entry
        // gives index -1 and an empty text, which fails the comparison.
        QCOMPARE(qualities->itemText(qualities->findData(QStringLiteral("2160p"))),
                 QStringLiteral("2160p (not offered, gives 720p)"));
        QCOMPARE(qualities->itemText(qualities->findData(QStringLiteral("720p"))),
                 QStringLiteral("720p"));
        test::setOption(w.model(), &DownloadOptions::format, QStringLiteral("MP3"));
        test::setOption(w.model(), &DownloadOptions::audioQuality, QStringLiteral("128k"));
        // 128 kbit/s for 3 seconds is 384 kbit, or 48,000 bytes: 48 KB, counted in thousands.
        QCOMPARE(w.child<QLabel>("mediaSize")->property("fullText").toString(),
                 QStringLiteral("Estimated size: 48 KB"));
    }

    // The picture goes the probe's way: through its proxy, with the cookies
    // of the cookies file that belong to the picture's host.
    void pictureWithTheLinksConnection_data()
    {
        QTest::addColumn<bool>("throughProxy");
        QTest::newRow("cookies file") << false;
        QTest::newRow("cookies file and proxy") << true;
    }

    void pictureWithTheLinksConnection()
    {
        QFETCH(bool, throughProxy);
        // Each row has its own file names, so the request count and the last header checked at the
        // end cannot come from the other row.
        const QString name = throughProxy ? QStringLiteral("proxied") : QStringLiteral("direct");
        const QString thumbnail = u'/' + name + QStringLiteral(".png");
        // Cookie files give the expiry in seconds since 1970. It has to lie ahead, or the cookies
        // would be dropped as expired.
        const qint64 nextYear = QDateTime::currentSecsSinceEpoch() + 365 * 24 * 3600;
        // Builds one tab-separated line: domain, whether subdomains count, path, whether HTTPS is
        // required, expiry, name and value. The last two come together in pair, already joined by
        // a tab, as in "sid\tloopback-7".
        const auto cookie = [nextYear](const char *domain, const char *secure, const char *pair) {
            return QByteArray(domain) + "\tFALSE\t/\t" + secure + '\t' + QByteArray::number(nextYear)
                + '\t' + pair + '\n';
        };
        // Only the first cookie may be sent. The second belongs to another host, and the third is
        // for HTTPS only while the test server is reached over plain HTTP.
        const QString cookies = writeFile(
            folder, name + QStringLiteral("-cookies.txt"),
            "# Netscape HTTP Cookie File\n" + cookie("127.0.0.1", "FALSE", "sid\tloopback-7")
                + cookie("img.example.com", "FALSE", "other\tsite") + cookie("127.0.0.1", "TRUE", "safe\thttps-only"));

        // Through the proxy only the proxy serves the page and its picture.
        MediaServer proxy;
        MediaServer *site = throughProxy ? &proxy : server.get();
        // Not built with page(), which would serve the page from the normal server as well. Here
        // the links name that server, but in the proxy row only the proxy has the page and the
        // picture, so a direct request finds neither.
        pages::VideoPage video{QStringLiteral("With Cookies"), QStringLiteral("Ana Costa"),
                               QStringLiteral("PT3S"), server->url(thumbnail),
                               server->url(QStringLiteral("/dash/manifest.mpd"))};
        const QString pagePath = u'/' + name + QStringLiteral(".html");
        site->serveFile(pagePath, pages::writeVideoPage(folder, name + QStringLiteral(".html"), video));
        site->serveFile(thumbnail, writeFile(folder, name + QStringLiteral(".png"), pngPicture()));
        if (throughProxy)
            proxy.serveFolder(QStringLiteral("/dash"), media::dashFolder());

        // Debian's yt-dlp, which the tests run, leaves loopback out of even
        // an explicit proxy when no_proxy names it (newer ones do not); the
        // proxy variables still lead to a closed port.
        const QByteArray noProxy = qgetenv("no_proxy");
        // A failed check returns from the middle of the function, so the variables are put back by
        // a guard. It is declared before the window and therefore runs after the window is gone.
        const auto restore = qScopeGuard([noProxy] {
            qputenv("no_proxy", noProxy);
            qputenv("NO_PROXY", noProxy);
        });
        if (throughProxy) {
            // Programs differ in which spelling they read, so both go. This must happen before the
            // link is typed, because a child process gets its environment when it starts.
            qunsetenv("no_proxy");
            qunsetenv("NO_PROXY");
        }
        Window w;
        // The options are set before the link is typed, since typing is what starts the probe that
        // has to carry them.
        test::setOption(w.model(), &DownloadOptions::useCookies, true);
        test::setOption(w.model(), &DownloadOptions::cookiesFilePath, cookies);
        if (throughProxy) {
            test::setOption(w.model(), &DownloadOptions::useProxy, true);
            test::setOption(w.model(), &DownloadOptions::proxyURL, proxy.url(QString()));
        }
        w.view.show();
        w.typeLink(server->url(pagePath));
        QTRY_VERIFY_WITH_TIMEOUT(w.settled(), 60000);
        // Passes on the model's own failure text, which tells more than two differing state values
        // would.
        QVERIFY2(w.details()->state() == MediaDetailsModel::State::shown,
                 qPrintable(w.details()->failure()));
        QTRY_VERIFY_WITH_TIMEOUT(w.child<ThumbnailImage>("mediaThumbnail")->hasPicture(), 20000);
        // An exact comparison, so a cookie of the other host or the HTTPS-only one in the same
        // header would fail here.
        QCOMPARE(site->lastHeader(thumbnail, "cookie"), QByteArray("sid=loopback-7"));
        // The right header at the proxy is not enough: the picture must not have been asked for
        // directly as well.
        if (throughProxy)
            QCOMPARE(server->requestCount(thumbnail), 0);
    }

    // A picture that is none, is too large or never ends: no picture, the
    // rest shows.
    void badPictures_data()
    {
        QTest::addColumn<QString>("thumbnail");
        QTest::newRow("not an image") << "/not-a-picture.png";
        QTest::newRow("huge") << "/huge.png";
        QTest::newRow("never ends") << "/endless.png";
    }

    void badPictures()
    {
        QFETCH(QString, thumbnail);
        Window w;
        // Shortened so that the picture that never ends is given up within this test. It is set
        // before the link is typed, so that it is in place when the picture is requested.
        w.details()->thumbnailTimeLimit = std::chrono::milliseconds(2000);
        w.view.show();
        // Drops the leading slash and keeps the old ending: "/huge.png" gives "huge.png.html".
        const QString name = thumbnail.mid(1) + QStringLiteral(".html");
        w.typeLink(page(name, QStringLiteral("Still Shown"), thumbnail));
        QTRY_VERIFY_WITH_TIMEOUT(w.settled(), 60000);
        QCOMPARE(w.child<QLabel>("mediaTitle")->text(), QStringLiteral("Still Shown"));
        // That no picture appears cannot be polled for, as it is already true at the start. The
        // fixed wait outlasts the 2000 ms limit by half a second, so a late picture would have
        // shown by then.
        QTest::qWait(2500);
        QVERIFY(!w.child<ThumbnailImage>("mediaThumbnail")->hasPicture());
        QVERIFY(w.child<QLabel>("mediaTitle")->isVisible());
    }

    void titlesOnOneLine()
    {
        Window w;
        w.view.show();
        // Covers what a title can do to a one-line label. The line break and the tab each become a
        // space and the bell character goes, while the right-to-left marks with their Hebrew word
        // and the emoji stay.
        const QString title = QStringLiteral("First line\nsecond \u202bשלום\u202c \U0001F680\ttab\u0007");
        w.typeLink(page(QStringLiteral("odd.html"), title, QStringLiteral("/thumb.png")));
        QTRY_VERIFY_WITH_TIMEOUT(w.settled(), 60000);
        const QString shown = w.child<QLabel>("mediaTitle")->text();
        QCOMPARE(shown, QStringLiteral("First line second \u202bשלום\u202c \U0001F680 tab"));
        // Two lines of text need at least twice the font height, so staying below that proves a
        // single line, with room left for margins.
        QVERIFY(w.child<QLabel>("mediaTitle")->sizeHint().height()
                < 2 * w.child<QLabel>("mediaTitle")->fontMetrics().height());
    }

    // Download stays under the pointer while the window reads a link, shows
    // a playlist, runs a download and ends it.
    void downloadStaysPut()
    {
        Window w;
        // Takes the larger of hint and minimum in each direction, so the window opens no smaller
        // than its layout asks for.
        w.view.resize(w.view.sizeHint().expandedTo(w.view.minimumSize()));
        w.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.view));
        auto *download = w.child<QPushButton>("downloadButton");
        // Applies any pending layout and handles waiting events first; otherwise the position from
        // before the change would be read. The point is relative to the window, so moving the
        // window itself does not count.
        const auto place = [&] {
            w.view.layout()->activate();
            QCoreApplication::processEvents();
            return download->mapTo(&w.view, QPoint(0, 0));
        };
        const QPoint atRest = place();
        QStringList moves;
        // Collects the moves instead of failing on the first, so that one run names every state
        // that shifts the button. A QVERIFY in here would only leave the lambda, not the test.
        const auto expectPut = [&](const char *when) {
            if (place() != atRest)
                moves << QStringLiteral("%1: %2,%3 instead of %4,%5")
                             .arg(QLatin1String(when)).arg(place().x()).arg(place().y())
                             .arg(atRest.x()).arg(atRest.y());
        };
        w.typeLink(page(QStringLiteral("put.html"), QStringLiteral("Stays Put"),
                        QStringLiteral("/thumb.png")));
        QTRY_VERIFY_WITH_TIMEOUT(w.settled(), 60000);
        // The picture comes after the text and could push the layout on its own, so the position
        // is checked only once it is there.
        QTRY_VERIFY_WITH_TIMEOUT(w.child<ThumbnailImage>("mediaThumbnail")->hasPicture(), 20000);
        expectPut("details shown");
        w.typeLink(server->url(QStringLiteral("/feed.rss")));
        // Waits for the list rather than for settled(), which may still be true because of the
        // page typed before.
        QTRY_VERIFY_WITH_TIMEOUT(w.child<QListView>("playlistEntries")->isVisible(), 60000);
        expectPut("playlist shown");
        MainWindowModelAccess::setDownloading(*w.model(), true);
        expectPut("running");
        // Only the path is handed over; no such file is written by this test.
        MainWindowModelAccess::finish(*w.model(), folder + QStringLiteral("/Episode One.mp3"));
        expectPut("ended");
        QVERIFY2(moves.isEmpty(), qPrintable(moves.join(u'\n')));
    }

    // A failure says why and leaves Download as it was.
    void failureNeverBlocksDownload()
    {
        Window w;
        w.view.show();
        // Nothing is served under this path, so the server's 404 has to make its way through
        // yt-dlp into the message.
        w.typeLink(server->url(QStringLiteral("/gone.html")));
        QTRY_VERIFY_WITH_TIMEOUT(w.settled(), 60000);
        QCOMPARE(w.details()->state(), MediaDetailsModel::State::failed);
        auto *message = w.child<QLabel>("mediaMessage");
        QVERIFY(message->isVisible());
        QVERIFY2(message->text().contains(QLatin1String("404")), qPrintable(message->text()));
        QVERIFY(w.child<QPushButton>("downloadButton")->isEnabled());
    }

    // Typing on stops the probe of the half-typed link.
    void newLinkReplacesTheOld()
    {
        Window w;
        w.view.show();
        w.typeLink(server->url(QStringLiteral("/feed.rss")));
        // The probe has to be seen running first; otherwise the count of 0 at the end would prove
        // nothing.
        QTRY_COMPARE_WITH_TIMEOUT(w.details()->state(), MediaDetailsModel::State::loading, 5000);
        w.typeLink(QStringLiteral("not a link"));
        // Compared without waiting: the state has to fall back as soon as the text is no longer a
        // link.
        QCOMPARE(w.details()->state(), MediaDetailsModel::State::none);
        QVERIFY(!w.child<QWidget>("mediaDetails")->isVisible());
        // A process takes a moment to end after it is stopped, so this check, unlike the state,
        // gets time.
        QTRY_COMPARE_WITH_TIMEOUT(w.details()->fetcher()->runningCount(), 0, 10000);
    }

    // A playlist longer than the picker shows says so; with every shown
    // entry chosen, Download takes the whole playlist.
    void shortenedListingSaysSo()
    {
        // Needs neither a window nor yt-dlp. The model is declared before the picker that points
        // to it, so it is destroyed after it.
        PlaylistEntriesModel entries;
        QList<PlaylistEntry> shown(3);
        for (qsizetype i = 0; i < shown.size(); ++i)
            shown[i].title = QStringLiteral("Entry %1").arg(i + 1);
        entries.setEntries(shown, 200000);
        PlaylistPickerView picker(&entries);
        auto *summary = picker.findChild<QLabel *>(QStringLiteral("playlistSummary"));
        QVERIFY(summary);
        QCOMPARE(summary->text(), QStringLiteral("Showing the first 3 of 200,000 entries. 3 of 3 chosen"));
        // With 3 of 200,000 entries listed, "1-3" would cut the download down to those three. An
        // empty text sets no such limit.
        QCOMPARE(entries.chosenItemsText(), QString());
        // The row counts from 0 and the text from 1, so clearing row 1 removes entry 2 and leaves
        // "1,3".
        entries.setChosen(1, false);
        QCOMPARE(entries.chosenItemsText(), QStringLiteral("1,3"));

        // The same entries, now with a total equal to their number, so the listing is complete and
        // the range is spelled out. Setting entries also checks them all again: entry 2 was
        // cleared just above.
        entries.setEntries(shown, 3);
        QCOMPARE(summary->text(), QStringLiteral("3 of 3 chosen"));
        QCOMPARE(entries.chosenItemsText(), QStringLiteral("1-3"));
    }

    // Every entry checked at first; choosing updates the count, and "Add to
    // Queue" hands on the chosen entries with their titles.
    void playlistPicker()
    {
        Window w;
        w.view.show();
        w.typeLink(server->url(QStringLiteral("/feed.rss")));
        QTRY_VERIFY_WITH_TIMEOUT(w.settled(), 60000);
        auto *list = w.child<QListView>("playlistEntries");
        QVERIFY(list->isVisible());
        PlaylistEntriesModel *entries = w.details()->entries();
        QCOMPARE(entries->rowCount(), 3);
        QCOMPARE(entries->chosenCount(), 3);
        QCOMPARE(entries->index(0).data().toString(), QStringLiteral("1. Episode One"));
        auto *summary = w.child<QLabel>("playlistSummary");
        QCOMPARE(summary->text(), QStringLiteral("3 of 3 chosen"));

        // Goes through the check state role, the way a list view's check box does, so the summary
        // has to follow the model's change by itself.
        QVERIFY(entries->setData(entries->index(1), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(summary->text(), QStringLiteral("2 of 3 chosen"));
        QCOMPARE(entries->chosenItemsText(), QStringLiteral("1,3"));

        // The spy must exist before the click, as it records only what is emitted after it is
        // made.
        QSignalSpy queued(&w.view, &MainWindowView::queueEntriesRequested);
        QTest::mouseClick(w.child<QPushButton>("addToQueueButton"), Qt::LeftButton);
        QCOMPARE(queued.size(), 1);
        const auto chosen = queued.at(0).at(0).value<QList<PlaylistEntry>>();
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(0).title, QStringLiteral("Episode One"));
        QCOMPARE(chosen.at(1).title, QStringLiteral("Episode Three"));

        QTest::mouseClick(w.child<QPushButton>("selectNoEntries"), Qt::LeftButton);
        QCOMPARE(summary->text(), QStringLiteral("0 of 3 chosen"));
        QVERIFY(!w.child<QPushButton>("addToQueueButton")->isEnabled());
        QTest::mouseClick(w.child<QPushButton>("selectAllEntries"), Qt::LeftButton);
        // Neighbouring entries are joined into a range, while the gap left by entry 2 earlier gave
        // "1,3".
        QCOMPARE(entries->chosenItemsText(), QStringLiteral("1-3"));
    }

    // Two audio languages: a picker names them; "Formats..." lists every
    // stream, and what is picked there or in the picker is what the
    // download of this link asks for.
    void audioTracksAndStreams()
    {
        Window w;
        w.view.show();
        const QString link = server->url(QStringLiteral("/dubbed/manifest.mpd"));
        w.typeLink(link);
        QTRY_VERIFY_WITH_TIMEOUT(w.settled(), 60000);
        QCOMPARE(w.details()->state(), MediaDetailsModel::State::shown);
        auto *tracks = w.child<QComboBox>("audioTrackPicker");
        QVERIFY(tracks->isVisible());
        QCOMPARE(tracks->count(), 2);
        QCOMPARE(tracks->itemText(0), QStringLiteral("English \u00b7 96 kbit/s"));
        QCOMPARE(tracks->itemText(1), QStringLiteral("Spanish \u00b7 160 kbit/s"));
        // The box already displays its first track, but that is no pick: until the user chooses,
        // nothing is asked for.
        QVERIFY(w.details()->picksFor(link).isEmpty());
        tracks->setCurrentIndex(1);
        // Changing the index in code does not emit activated(), which Qt keeps for a choice by the
        // user, so the test emits it itself.
        emit tracks->activated(1);
        QCOMPARE(w.details()->picksFor(link), (FormatPicks{QString(), QStringLiteral("3")}));
        // Picks hold for exactly one link, since format ids mean nothing for another video.
        QVERIFY(w.details()->picksFor(link + QStringLiteral("?other")).isEmpty());

        test::setOption(w.model(), &DownloadOptions::format, QStringLiteral("MP4"));
        auto *formats = w.child<QPushButton>("formatsButton");
        QVERIFY(formats->isVisible());
        QTest::mouseClick(formats, Qt::LeftButton);
        auto *dialog = w.view.findChild<FormatTableView *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        FormatTableModel *rows = w.details()->formatTable();
        // Two video streams, 0 and 1, and two audio streams, 2 in English and 3 in Spanish.
        QCOMPARE(rows->rowCount(), 4);
        // Finds the row by its format id, so the order of the rows does not matter. The dialog is
        // looked up on every call because a second one is opened further down. The click goes to
        // the viewport, as visualRect() gives viewport coordinates.
        const auto clickRow = [&](const QString &id) {
            const QModelIndex cell = rows->index(rows->rowOf(id), FormatTableModel::idColumn);
            QTableView *table = w.view.findChild<FormatTableView *>()->table();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualRect(cell).center());
        };
        QCOMPARE(rows->index(rows->rowOf(QStringLiteral("1")), FormatTableModel::videoCodecColumn).data().toString(),
                 QStringLiteral("vp09.00.21.08"));
        QCOMPARE(rows->index(rows->rowOf(QStringLiteral("2")), FormatTableModel::languageColumn).data().toString(),
                 QStringLiteral("English"));
        QCOMPARE(rows->index(rows->rowOf(QStringLiteral("2")), FormatTableModel::rangeColumn).data().toString(),
                 QString());
        auto *use = dialog->findChild<QPushButton *>(QStringLiteral("formatsUse"));
        QVERIFY(!use->isEnabled()); // an audio stream alone makes no video
        clickRow(QStringLiteral("1"));
        // Replaces the Spanish stream 3 chosen earlier in the picker, so the result is 1 and 2.
        clickRow(QStringLiteral("2"));
        QVERIFY(use->isEnabled());
        QTest::mouseClick(use, Qt::LeftButton);
        // The dialog is destroyed after use, not just hidden, and that may take a turn of the
        // event loop.
        QTRY_VERIFY(!w.view.findChild<FormatTableView *>());
        QCOMPARE(w.details()->picksFor(link), (FormatPicks{QStringLiteral("1"), QStringLiteral("2")}));
        // The picker follows the dialog: stream 2 is the English track, its first entry.
        QCOMPARE(tracks->currentIndex(), 0);

        // Cancel keeps what was picked before.
        QTest::mouseClick(formats, Qt::LeftButton);
        QTRY_VERIFY(w.view.findChild<FormatTableView *>());
        // The old pointer belongs to the destroyed dialog and must be fetched anew before it is
        // used again.
        dialog = w.view.findChild<FormatTableView *>();
        clickRow(QStringLiteral("0"));
        // The table takes the click at once, but the link's own picks change only through the
        // dialog's use button, as the check after Cancel shows.
        QCOMPARE(rows->picks().videoFormatId, QStringLiteral("0"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formatsCancel")), Qt::LeftButton);
        QTRY_VERIFY(!w.view.findChild<FormatTableView *>());
        QCOMPARE(w.details()->picksFor(link), (FormatPicks{QStringLiteral("1"), QStringLiteral("2")}));

        // A new link starts with nothing picked.
        w.typeLink(server->url(QStringLiteral("/feed.rss")));
        // settled() is still true from the first link, so the wait also asks for the link to have
        // changed.
        QTRY_VERIFY_WITH_TIMEOUT(w.details()->link() != link && w.settled(), 60000);
        QVERIFY(!tracks->isVisible());
        QVERIFY(!formats->isVisible());
    }
};

// A class with Q_OBJECT inside a .cpp file needs the moc output included after it, under this
// file's own base name.
VEXLO_TEST_MAIN(MediaDetailsViewTest)
#include "tst_media_details_view.moc"
