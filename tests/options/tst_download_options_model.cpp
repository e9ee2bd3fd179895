// A window's options model: its rows stored per window, read back with their
// defaults for anything missing or unreadable, files of the earlier version
// read back unchanged, and the options checked with an alert before a start.
#include "options/download_options_model.h"
#include "options/option_fields.h"
#include "storage/debug_logger.h"
#include "support/option_edits.h"
#include "support/recording_prompts.h"
#include "support/stored_settings.h"
#include "support/test_sandbox.h"

#include <QCoroTask>
#include <QtTest/QtTest>

#include <functional>

using namespace vexlo;

using Edit = std::function<void(MoreOptions &)>;
// Test columns travel as Qt metatypes, so the function type is declared as one for addColumn and
// QFETCH to accept it. A row can then carry a change to apply to a default MoreOptions instead of
// a whole value, and an empty Edit can stand for no change.
Q_DECLARE_METATYPE(Edit)
using Options = std::function<DownloadOptions()>;
// A row holds a function rather than finished options, so the defaults it starts from are worked
// out when the test calls it, not while the rows are being listed.
Q_DECLARE_METATYPE(Options)

namespace {

// Sets no time range and no service address. storedPerWindow relies on this: it adds a range start
// before storing and still expects exactly this value back.
MoreOptions chosen()
{
    MoreOptions more;
    more.subtitles = SubtitleMode::beside;
    more.subtitleLanguages = QStringLiteral("en, de");
    more.automaticCaptions = true;
    more.sponsorBlock = SponsorBlockMode::remove;
    more.sponsorBlockCategories = {QStringLiteral("intro"), QStringLiteral("filler")};
    more.embedThumbnail = true;
    // Metadata and chapters are on by default, so they are turned off here. A row that was not
    // stored would read back as true and break the comparison.
    more.embedMetadata = false;
    more.embedChapters = false;
    more.speedLimitKilobytes = 750;
    more.fileNamePattern = FileNamePattern::uploaderAndTitle;
    return more;
}

// A file that cannot be opened reads as an empty array, just like an empty file.
// earlierFilesReadBackUnchanged tells them apart beforehand by verifying that its copy succeeded.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test writes rows straight into the settings or through one model, then builds a fresh model
// and compares what that one read. The slots ending in _data supply the rows for the slot of the
// same name.
class TestDownloadOptionsModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and again before each data row, so no row sees settings
    // left by the one before it.
    void init() { test::clearStoredSettings(); }

    // Settings of a version before the section hold only the connection
    // keys: every new option takes its default.
    void olderSettingsGiveDefaults()
    {
        // Written by key, not through a model, because a model could store rows of the new options
        // as well and the settings would no longer look old.
        settings::setValue(QStringLiteral("mainUseProxy"), true);
        settings::setValue(QStringLiteral("mainProxyURL"), QStringLiteral("p:1"));
        // Flush and reload go together: the first writes out what was set, the second makes the
        // model read what was stored rather than what this process still holds.
        settings::flush();
        settings::reload();
        DownloadOptionsModel main({QStringLiteral("main")});
        QVERIFY(main.options().useProxy);
        QCOMPARE(main.options().more, MoreOptions{});
        QVERIFY(main.options().more.embedMetadata);
        QCOMPARE(main.options().more.sponsorBlockCategories,
                 more_option_values::defaultSponsorBlockCategories());
    }

    // A change is stored at once under its window's prefix; the other window
    // keeps its own, and the time range belongs to one download only.
    void storedPerWindow()
    {
        {
            // This model lives in a block of its own, so it is gone before the settings are read
            // again. No store() is called: the change itself has to reach the settings.
            DownloadOptionsModel main({QStringLiteral("main")});
            QSignalSpy changed(&main, &DownloadOptionsModel::optionsChanged);
            MoreOptions more = chosen();
            // Expected to be lost: the comparison after the reload is with plain chosen(), and no
            // row named mainRangeStart may exist.
            more.rangeStart = QStringLiteral("00:00:01");
            test::setOption(main, &DownloadOptions::more, more);
            QCOMPARE(changed.count(), 1);
            // Setting equal options again must not signal, so the count stays at 1.
            test::setOption(main, &DownloadOptions::more, more);
            QCOMPARE(changed.count(), 1);
        }
        settings::flush();
        settings::reload();
        DownloadOptionsModel main({QStringLiteral("main")});
        QCOMPARE(main.options().more, chosen());
        // A row's name is the window's prefix followed by the option's name. A choice is stored as
        // a word and the categories as one text joined by commas, so these spellings are a file
        // format: changing one makes existing settings unreadable.
        QCOMPARE(settings::value(QStringLiteral("mainSubtitleMode")), QVariant("beside"));
        QCOMPARE(settings::value(QStringLiteral("mainSponsorBlockCategories")), QVariant("intro,filler"));
        QVERIFY(!settings::contains(QStringLiteral("mainRangeStart")));
        DownloadOptionsModel bulk({QStringLiteral("bulk"), true});
        QCOMPARE(bulk.options().more, MoreOptions{});
    }

    // The last column is the change that the stored value should make to default options. An empty
    // Edit means the value is refused and everything stays at its default.
    void unreadableValuesGiveDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<Edit>("expected");
        QTest::newRow("unknown subtitle mode") << "bulkSubtitleMode" << QVariant("sideways") << Edit();
        QTest::newRow("unknown pattern") << "bulkFileNamePattern" << QVariant("%(id)s") << Edit();
        QTest::newRow("speed of words") << "bulkSpeedLimitKilobytes" << QVariant("fast") << Edit();
        QTest::newRow("negative speed") << "bulkSpeedLimitKilobytes" << QVariant(-5) << Edit();
        // A list is not refused as a whole for one bad entry: of the three stored here the middle
        // one is dropped, and sponsor and outro stay in their order.
        QTest::newRow("unknown categories dropped")
            << "bulkSponsorBlockCategories" << QVariant("sponsor,--exec,outro")
            << Edit([](MoreOptions &m) { m.sponsorBlockCategories = {"sponsor", "outro"}; });
        // A stored row without categories is a choice the user made and stays empty. Only a
        // missing row brings back the default categories, as olderSettingsGiveDefaults checks.
        QTest::newRow("no categories") << "bulkSponsorBlockCategories" << QVariant("")
                                       << Edit([](MoreOptions &m) { m.sponsorBlockCategories = {}; });
        // This key has no window prefix, yet the bulk model reads it. The spaces around the
        // address are trimmed before it is used.
        QTest::newRow("service address")
            << "sponsorBlockAPIURL" << QVariant(" http://127.0.0.1:9 ")
            << Edit([](MoreOptions &m) { m.sponsorBlockAPI = "http://127.0.0.1:9"; });
        QTest::newRow("service of another scheme") << "sponsorBlockAPIURL" << QVariant("file:///etc")
                                                   << Edit();
        QTest::newRow("service of no address") << "sponsorBlockAPIURL" << QVariant("--exec")
                                               << Edit();
    }

    void unreadableValuesGiveDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(Edit, expected);
        settings::setValue(key, stored);
        DownloadOptionsModel bulk({QStringLiteral("bulk"), true});
        // Starts from the defaults, so the comparison also shows that one bad row leaves the other
        // options alone.
        MoreOptions more;
        if (expected)
            expected(more);
        QCOMPARE(bulk.options().more, more);
    }


    // Every stored row takes only a value of its kind and range: anything
    // else reads as the row's default and is said once in the debug log,
    // however many windows read it.
    void everyRowRefusesWhatIsNotItsKind_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        // A list of two texts is the wrong kind for each stored row, even for text and picks,
        // which are stored as a single text.
        const QVariant list = QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // The rows come from the field table itself, so an option added there is tested without
        // any change here.
        for (const OptionField &field : optionFields()) {
            // A field that is never stored has no row in the settings that could be wrong.
            if (field.store == OptionStore::never)
                continue;
            QList<std::pair<const char *, QVariant>> wrong{{"a list", list}};
            switch (field.kind) {
            case OptionKind::toggle:
                wrong << std::pair{"a word", QVariant(QStringLiteral("perhaps"))};
                break;
            // The values just outside the range are tried: a minimum of 0 gives -1. The maximum is
            // widened to 64 bits before 1 is added, so 2147483647 becomes 2147483648 instead of
            // overflowing a 32-bit integer.
            case OptionKind::number:
                wrong << std::pair{"a word", QVariant(QStringLiteral("rather fast"))}
                      << std::pair{"below", QVariant(field.minimum - 1)}
                      << std::pair{"above", QVariant(qint64(field.maximum) + 1)};
                break;
            case OptionKind::choice:
                wrong << std::pair{"no choice", QVariant(QStringLiteral("none of these"))};
                break;
            // These kinds get the list row only. For picks, unknown words are dropped one by one
            // rather than refused, which unreadableValuesGiveDefaults covers.
            case OptionKind::picks:
            case OptionKind::text:
            case OptionKind::time:
                break;
            }
            for (const auto &[what, value] : wrong)
                QTest::addRow("%s, %s", qPrintable(field.key), what) << field.key << value;
        }
    }

    // The log is shared by the whole process, so the test notes where it ends before the models
    // are built and counts only the lines that come after.
    void everyRowRefusesWhatIsNotItsKind()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        const OptionField *field = optionField(key);
        const QString name = field->storedName(QStringLiteral("bulk"));
        settings::setValue(name, stored);
        // Lines still waiting to be written would land behind the noted size and be counted as
        // this row's, so the log has to be settled before it is measured.
        DebugLogger::shared().waitUntilWritten();
        QFile log(DebugLogger::shared().logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const qint64 start = log.size();
        DownloadOptionsModel bulk({QStringLiteral("bulk"), true});
        // The second model reads the same bad row for the same window. The log must still hold one
        // line about it, not two.
        DownloadOptionsModel again({QStringLiteral("bulk"), true});
        QCOMPARE(field->get(bulk.options()), field->fallback);
        QCOMPARE(bulk.options(), again.options());
        DebugLogger::shared().waitUntilWritten();
        QVERIFY(log.seek(start));
        // The bracket in front and the colon behind fix both ends of the name, so a row whose name
        // merely begins or ends like this one is not counted.
        const QByteArray line = "] [Settings] Ignoring the setting " + name.toUtf8() + ": ";
        QCOMPARE(log.readAll().count(line), 1);
    }

    // Files the earlier version wrote (tests/options/data, written by its
    // own options model) read back as they were set, and storing the same
    // options writes the same file.
    void earlierFilesReadBackUnchanged_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Options>("main");
        QTest::addColumn<Options>("bulk");
        // The two windows differ in most of what they set, such as a speed limit of 750 against
        // 1500 and a cookie file against browser cookies. A row read under the wrong prefix would
        // therefore show.
        QTest::newRow("every option chosen") << "settings-chosen.conf" << Options([] {
            DownloadOptions o = defaultDownloadOptions();
            o.useProxy = true;
            o.proxyURL = "http://127.0.0.1:8001";
            o.useCookies = true;
            o.cookiesFilePath = "/tmp/main-cookies.txt";
            o.skipAlreadyDownloaded = true;
            o.browserCookies = {"chromium", "/tmp/main-profile", "basictext"};
            o.more = chosen();
            o.more.subtitles = SubtitleMode::beside;
            return o;
        }) << Options([] {
            DownloadOptions o = defaultDownloadOptions();
            o.outputPath = "/tmp/bulk-out";
            o.useProxy = true;
            o.proxyURL = "http://127.0.0.1:8002";
            o.cookiesFilePath = "/tmp/bulk-cookies.txt";
            o.useBrowserCookies = true;
            o.skipAlreadyDownloaded = true;
            o.browserCookies = {"chromium", "/tmp/bulk-profile", "basictext"};
            o.more = chosen();
            o.more.subtitles = SubtitleMode::embedded;
            o.more.sponsorBlock = SponsorBlockMode::markChapters;
            o.more.speedLimitKilobytes = 1500;
            o.more.fileNamePattern = FileNamePattern::playlistIndexAndTitle;
            return o;
        });
        QTest::newRow("every option stored as it came") << "settings-defaults.conf"
            << Options([] { return defaultDownloadOptions(); }) << Options([] {
            DownloadOptions o = defaultDownloadOptions();
            // The file names the bulk window's folder in full, as it was when the file was
            // written. That stored path has to win over the default folder of the present run.
            o.outputPath = "/tmp/vexlo-test-GJocAj/home/Downloads";
            return o;
        });
    }

    void earlierFilesReadBackUnchanged()
    {
        QFETCH(QString, file);
        QFETCH(Options, main);
        QFETCH(Options, bulk);
        const QString earlier = QStringLiteral(VEXLO_OPTIONS_DATA_DIR "/") + file;
        // The order matters: pending changes are written first so they cannot land on the copied
        // file later, and the old file is removed because QFile::copy does not overwrite.
        settings::flush();
        QFile::remove(settings::fileName());
        QVERIFY(QFile::copy(earlier, settings::fileName()));
        // QFile::copy takes over the permissions of its source. From a read-only source tree the
        // settings file would be read-only too, and storing below would fail.
        QVERIFY(QFile::setPermissions(settings::fileName(), QFile::ReadOwner | QFile::WriteOwner));
        settings::reload();
        DownloadOptionsModel mainModel({QStringLiteral("main")});
        DownloadOptionsModel bulkModel({QStringLiteral("bulk"), true});
        // Proxy passwords can still be pending once a model is built. QTRY_VERIFY runs the event
        // loop until both models are done, so neither the comparison nor store() works on
        // unfinished options.
        QTRY_VERIFY(!mainModel.proxyPasswordsPending() && !bulkModel.proxyPasswordsPending());
        QCOMPARE(mainModel.options(), main());
        QCOMPARE(bulkModel.options(), bulk());
        mainModel.store();
        bulkModel.store();
        settings::flush();
        // Compares the bytes, not the values, so a row that was renamed, added, dropped or written
        // in another form is noticed as well.
        QCOMPARE(readAll(settings::fileName()), readAll(earlier));
    }

    // An empty title marks a row whose start goes ahead. An empty message beside a title means
    // that only the title is checked.
    void startRefusedWithAnAlert_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // The untidy language list is meant: spaces around a name and an empty entry between
        // commas do not stop a start.
        QTest::newRow("usable") << Edit([](MoreOptions &m) {
            m.rangeStart = "00:00:01";
            m.rangeEnd = "00:00:03";
            m.subtitles = SubtitleMode::embedded;
            m.subtitleLanguages = " en ,, de ";
        }) << QString() << QString();
        QTest::newRow("end before start") << Edit([](MoreOptions &m) {
            m.rangeStart = "00:00:05";
            m.rangeEnd = "00:00:01";
        }) << "Invalid Time Range" << "Start time must be before end time.";
        // Only the end is set. Nine seconds lie past the known length of 6, which the alert shows
        // as 00:00:06; the end of three seconds in the first row fits.
        QTest::newRow("past the known length")
            << Edit([](MoreOptions &m) { m.rangeEnd = "00:00:09"; }) << "Invalid Time Range"
            << "The time range goes past the end of the media (00:00:06).";
        QTest::newRow("a language pattern") << Edit([](MoreOptions &m) {
            m.subtitles = SubtitleMode::beside;
            m.subtitleLanguages = "en.*";
        }) << "Invalid Subtitle Languages" << "";
        QTest::newRow("no SponsorBlock category") << Edit([](MoreOptions &m) {
            m.sponsorBlock = SponsorBlockMode::markChapters;
            m.sponsorBlockCategories = {};
        }) << "No SponsorBlock Categories" << "";
    }

    void startRefusedWithAnAlert()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, title);
        QFETCH(QString, message);
        DownloadOptionsModel main({QStringLiteral("main")});
        // The test keeps its own share of the recorder, so it can read the alerts after the model
        // has used it.
        auto prompts = std::make_shared<test::RecordingPrompts>();
        main.setUserPrompts(prompts);
        main.setKnownLength(6);
        MoreOptions more;
        edit(more);
        test::setOption(main, &DownloadOptions::more, more);
        // Changes to the proxy are not stored when they are made, unlike those to the MoreOptions.
        // That is why the presence of mainUseProxy can show further down whether the start went
        // ahead.
        test::setOption(main, &DownloadOptions::useProxy, true);
        test::setOption(main, &DownloadOptions::proxyURL, QStringLiteral("http://127.0.0.1:9"));
        // optionsForStart is a coroutine, so waitFor runs the event loop until it has finished. A
        // refused start yields no value.
        const std::optional<DownloadOptions> started = QCoro::waitFor(main.optionsForStart());
        QCOMPARE(started.has_value(), title.isEmpty());
        // Stored only by a start that goes ahead.
        QCOMPARE(settings::contains(QStringLiteral("mainUseProxy")), title.isEmpty());
        if (title.isEmpty()) {
            // The start leaves the window's options as they were.
            QCOMPARE(*started, main.options());
            QCOMPARE(started->proxyURL, QStringLiteral("http://127.0.0.1:9"));
            QVERIFY(prompts->alerts.isEmpty());
            return;
        }
        QCOMPARE(prompts->alerts.size(), 1);
        QCOMPARE(prompts->alerts.first().first, title);
        if (!message.isEmpty())
            QCOMPARE(prompts->alerts.first().second, message);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc include has to stay below it.
VEXLO_TEST_MAIN(TestDownloadOptionsModel)
#include "tst_download_options_model.moc"
