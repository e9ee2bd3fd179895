// Links and files dropped on the windows, as real drag-enter and drop
// events with real mime data, delivered to the widget the window system
// would pick: the one under the pointer, or its nearest parent that takes
// drops.
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_store.h"
#include "cutter/media_cutter_view.h"
#include "cutter/media_cutter_view_model.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "support/test_sandbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;

namespace {

// Holds no character that QUrl would rewrite, so the same string can be compared whether it
// travelled as text or as a URL.
const QString watchLink = QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ");

// The caller owns the data and must keep it alive until dropOn returns, since the events carry
// only a raw pointer to it.
std::unique_ptr<QMimeData> textDrop(const QString &text)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    return mime;
}

// Offers the links as a uri-list, the form that browsers and file managers use, with no separate
// plain text set.
std::unique_ptr<QMimeData> urlDrop(const QList<QUrl> &urls)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

// True when the drop was taken.
bool dropOn(QWidget *window, QWidget *under, const QMimeData *mime)
{
    // The pointer is put at the centre of `under`, in window coordinates. With the window itself
    // as `under`, that is the middle of the window, whatever widget lies there.
    const QPoint at = under->mapTo(window, under->rect().center());
    // childAt gives the innermost visible child, which may be a part of `under`, such as the
    // viewport of a text box, and null where only the window's own surface is hit.
    QWidget *target = window->childAt(at);
    if (!target)
        target = window;
    // The climb ends at the window. Without the isWindow test it could go on into the parent that
    // owns the window.
    while (target && !target->acceptDrops())
        target = target->isWindow() ? nullptr : target->parentWidget();
    if (!target)
        return false;
    // Drop events carry positions in the coordinates of the widget that receives them, not of the
    // window.
    const QPointF local = target->mapFrom(window, at);
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(local.toPoint(), actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // As in a real drag, a refused enter ends it: no move and no drop follow.
    if (!enter.isAccepted())
        return false;
    // The answer to the move is not looked at; the result rests on the enter and the drop.
    QDragMoveEvent move(local.toPoint(), actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(local, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Returns the path, or an empty string when the file cannot be opened or is written short. The
// file is closed on return, so the caller can hand the path on at once.
QString writeFile(const QString &name, const QByteArray &content)
{
    const QString path = test::Sandbox::current().home() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

} // namespace

class WindowDropsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so the bulk tests can count items from an empty
    // queue. The flush comes before the removal, as a write that came after it would put the old
    // queue back.
    void init()
    {
        BulkQueueStore::flushAll();
        QFile::remove(BulkQueueStore::defaultFilePath());
    }

    // `under` is the object name of the widget beneath the pointer, empty for the window; `asUrl`
    // chooses between a uri-list and plain text.
    void linkDroppedAnywhereFillsTheLinkField_data()
    {
        QTest::addColumn<QString>("under");
        QTest::addColumn<bool>("asUrl");
        QTest::newRow("on the proxy field, uri-list") << "proxyField" << true;
        QTest::newRow("on the link field, text") << "urlField" << false;
        QTest::newRow("on the output field, uri-list") << "outputPathField" << true;
        QTest::newRow("on the window itself, text") << "" << false;
    }

    void linkDroppedAnywhereFillsTheLinkField()
    {
        QFETCH(QString, under);
        QFETCH(bool, asUrl);
        MainWindowView view;
        view.resize(700, 900);
        view.show();
        QWidget *widget = under.isEmpty() ? &view : view.findChild<QWidget *>(under);
        QVERIFY(widget);
        const QString before = qobject_cast<QLineEdit *>(widget) ? qobject_cast<QLineEdit *>(widget)->text() : QString();
        // The text form wraps the link in words, spaces and line breaks, so the test passes only
        // if the link alone is picked out of it.
        const auto mime = asUrl ? urlDrop({QUrl(watchLink)})
                                : textDrop(QStringLiteral("watch this:\n  ") + watchLink + QStringLiteral("  \nthanks"));
        QVERIFY(dropOn(&view, widget, mime.get()));
        QCOMPARE(view.viewModel()->urlText(), watchLink);
        QCOMPARE(view.findChild<QLineEdit *>(QStringLiteral("urlField"))->text(), watchLink);
        // A line edit takes dropped text by itself, so this checks that the proxy and output
        // fields did not keep a copy. The link field is left out because its text is meant to
        // change.
        if (widget != &view && under != QLatin1String("urlField"))
            QCOMPARE(qobject_cast<QLineEdit *>(widget)->text(), before);
    }

    void mainWindowRefusesWhatIsNoLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("prose") << QStringLiteral("just some words");
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("control characters") << QStringLiteral("https://youtu.be/a\x07\x1b[2J");
        // The last line is a link that the window takes elsewhere, so the refusal has to come from
        // the 3,145,728 characters before it.
        QTest::newRow("megabytes, watchLink at the end")
            << QString(3 * 1024 * 1024, u'x') + u'\n' + watchLink;
    }

    void mainWindowRefusesWhatIsNoLink()
    {
        QFETCH(QString, text);
        MainWindowView view;
        view.show();
        // A value already in place shows that a refused drop neither replaces nor clears it.
        view.viewModel()->setUrlText(QStringLiteral("kept"));
        const auto mime = textDrop(text);
        QVERIFY(!dropOn(&view, &view, mime.get()));
        QCOMPARE(view.viewModel()->urlText(), QStringLiteral("kept"));
    }

    void linksDroppedOnBulkGoThroughTheIntake()
    {
        BulkDownloadView view;
        view.show();
        // Loading may end after the window is shown, and the counts below need the loaded queue as
        // their starting point.
        QTRY_VERIFY(view.viewModel()->isQueueLoaded());
        view.linksBox()->setPlainText(QStringLiteral("typing in progress"));
        // Hundreds of links, repeats, control characters and lines the
        // intake does not take.
        QString text;
        // Gives 300 different links, numbered 0 to 299, with Windows line ends that must not stay
        // in the stored URL.
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("https://www.youtube.com/watch?v=%1\r\n").arg(i);
        // Three more lines that must add nothing: a repeat of the first link, control characters
        // with junk, and a link to another site. So 303 lines go in and 300 items come out.
        text += QStringLiteral("https://www.youtube.com/watch?v=0\n\x01\x02 junk\nhttps://example.com/x\n");
        const auto mime = textDrop(text);
        QVERIFY(dropOn(&view, view.linksBox(), mime.get()));
        QCOMPARE(view.viewModel()->downloadItems().size(), 300);
        QCOMPARE(view.viewModel()->downloadItems().first().url, QStringLiteral("https://www.youtube.com/watch?v=0"));
        // The drop feeds the queue directly, so text being typed in the box survives even when the
        // links land on that box.
        QCOMPARE(view.linksBox()->toPlainText(), QStringLiteral("typing in progress"));

        const auto urls = urlDrop({QUrl(watchLink), QUrl(QStringLiteral("https://youtu.be/two"))});
        // The table takes drops too. Two new links bring 300 to 302, added at the end in the order
        // they were dropped.
        QVERIFY(dropOn(&view, view.queueTable(), urls.get()));
        QCOMPARE(view.viewModel()->downloadItems().size(), 302);
        QCOMPARE(view.viewModel()->downloadItems().last().url, QStringLiteral("https://youtu.be/two"));
    }

    void bulkRefusesTextBeyondTheLimit()
    {
        BulkDownloadView view;
        view.show();
        QTRY_VERIFY(view.viewModel()->isQueueLoaded());
        // The first line is a link the queue would take, so a count of 0 shows that the text is
        // refused whole and not cut at the limit.
        const auto mime = textDrop(watchLink + u'\n' + QString(9 * 1024 * 1024, u'y'));
        QVERIFY(!dropOn(&view, view.linksBox(), mime.get()));
        QCOMPARE(view.viewModel()->downloadItems().size(), 0);
    }

    void linksFileDroppedOnBulkFillsTheTextBox()
    {
        const QByteArray content = "https://youtu.be/a\r\nhttps://youtu.be/b\r\n";
        // The upper-case ending checks that the file type is matched without regard to case.
        const QString path = writeFile(QStringLiteral("links.TXT"), content);
        QVERIFY(!path.isEmpty());
        BulkDownloadView view;
        view.show();
        // Watching starts before the drop, so the signal is counted even if the file is read at
        // once.
        QSignalSpy read(view.viewModel(), &BulkDownloadViewModel::linksFileRead);
        const auto mime = urlDrop({QUrl::fromLocalFile(path)});
        QVERIFY(dropOn(&view, view.queueTable(), mime.get()));
        // The read may finish after the drop has returned, hence the wait; the signal's first
        // argument tells whether it succeeded.
        QTRY_COMPARE(read.size(), 1);
        QCOMPARE(read.first().first().toBool(), true);
        QCOMPARE(view.viewModel()->urlsText(), QString::fromUtf8(content));
        // As with the file panel, nothing is queued until "Add URLs to Queue".
        QCOMPARE(view.viewModel()->downloadItems().size(), 0);
    }

    void mediaFileDroppedOnTheCutterIsSelected()
    {
        // The content is 2048 zero bytes, which no player could open, so the file can be accepted
        // only by its name, again with an upper-case ending.
        const QString media = writeFile(QStringLiteral("clip.MP4"), QByteArray(2048, '\0'));
        const QString other = writeFile(QStringLiteral("notes.txt"), "text");
        MediaCutterView view;
        view.show();
        const auto refused = urlDrop({QUrl::fromLocalFile(other)});
        QVERIFY(!dropOn(&view, &view, refused.get()));
        QVERIFY(view.viewModel()->selectedFilePath().isEmpty());
        // The file that was refused alone now comes first, so the cutter has to look past it to
        // find the one it can use.
        const auto mime = urlDrop({QUrl::fromLocalFile(other), QUrl::fromLocalFile(media)});
        QVERIFY(dropOn(&view, view.findChild<QWidget *>(QStringLiteral("selectedFileField")), mime.get()));
        QCOMPARE(view.viewModel()->selectedFilePath(), media);
        // The suggested output name is the base name of the file plus a suffix: clip.MP4 gives
        // clip_cut.
        QCOMPARE(view.viewModel()->outputFileName(), QStringLiteral("clip_cut"));
    }
};

VEXLO_TEST_MAIN(WindowDropsTest)
#include "tst_window_drops.moc"
