// The "More Options" values of a window's options model: stored per window,
// read back with defaults for anything missing or unreadable, and checked
// with an alert before a start.
#include "engine/download_options_model.h"
#include "platform/settings_keys.h"
#include "support/recording_prompts.h"
#include "support/stored_settings.h"
#include "support/test_sandbox.h"

#include <QtTest/QtTest>

#include <functional>

using namespace vexlo;

using Edit = std::function<void(MoreOptions &)>;
// Lets a QVariant hold an Edit, which the data tables need: addColumn<Edit>() and QFETCH pass each
// cell through the meta-type system.
Q_DECLARE_METATYPE(Edit)

namespace {

// Leaves the time range unset, so storedPerWindow() can add one to its own copy and still compare
// what is read back with this value.
MoreOptions chosen()
{
    MoreOptions more;
    more.subtitles = SubtitleMode::beside;
    more.subtitleLanguages = QStringLiteral("en, de");
    more.automaticCaptions = true;
    more.sponsorBlock = SponsorBlockMode::remove;
    more.sponsorBlockCategories = {QStringLiteral("intro"), QStringLiteral("filler")};
    more.embedThumbnail = true;
    more.embedMetadata = false;
    more.embedChapters = false;
    more.speedLimitKilobytes = 750;
    more.fileNamePattern = FileNamePattern::uploaderAndTitle;
    return more;
}

} // namespace

class TestDownloadOptionsModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a key stored
    // by one row cannot reach the next. Both speed rows write the same key, for example.
    void init() { test::clearStoredSettings(); }

    // Settings of a version before the section hold only the connection
    // keys: every new option takes its default.
    void olderSettingsGiveDefaults()
    {
        settings::set(setting_keys::useProxy(QStringLiteral("main")), true);
        settings::set(setting_keys::proxyURL(QStringLiteral("main")), QStringLiteral("p:1"));
        settings::flush();
        settings::reload();
        DownloadOptionsModel main({QStringLiteral("main")});
        QVERIFY(main.useProxy());
        QCOMPARE(main.moreOptions(), MoreOptions{});
        // Pins the default itself. The comparison with MoreOptions{} would still hold if the
        // struct's own default changed, as both sides would change together.
        QVERIFY(main.moreOptions().embedMetadata);
        QCOMPARE(main.moreOptions().sponsorBlockCategories,
                 more_option_values::defaultSponsorBlockCategories());
    }

    // A change is stored at once under its window's prefix; the other window
    // keeps its own, and the time range belongs to one download only.
    void storedPerWindow()
    {
        {
            // The inner scope ends this model's life before the settings are reloaded, so the
            // values compared below come from a second model and not from this one's memory.
            DownloadOptionsModel main({QStringLiteral("main")});
            QSignalSpy changed(&main, &DownloadOptionsModel::moreOptionsChanged);
            MoreOptions more = chosen();
            more.rangeStart = QStringLiteral("00:00:01");
            main.setMoreOptions(more);
            QCOMPARE(changed.count(), 1);
            // Setting an equal value again must not emit the signal: the count stays at 1.
            main.setMoreOptions(more);
            QCOMPARE(changed.count(), 1);
        }
        settings::flush();
        settings::reload();
        DownloadOptionsModel main({QStringLiteral("main")});
        QCOMPARE(main.moreOptions(), chosen());
        // Checks the stored spelling, which a round trip alone would not: a mode is kept as a word
        // and the categories as one comma-separated string. Changing either would make settings
        // already stored unreadable.
        QCOMPARE(settings::get(setting_keys::subtitleMode(QStringLiteral("main"))), QStringLiteral("beside"));
        QCOMPARE(settings::get(setting_keys::sponsorBlockCategories(QStringLiteral("main"))),
                 QStringLiteral("intro,filler"));
        DownloadOptionsModel bulk({QStringLiteral("bulk"), true});
        QCOMPARE(bulk.moreOptions(), MoreOptions{});
    }

    // Each row stores one raw value and gives the Edit that turns a default MoreOptions into the
    // expected result. An empty Edit() expects plain defaults. Keys are written out in full, with
    // the window's prefix "bulk" where they have one; sponsorBlockAPIURL has none.
    void unreadableValuesGiveDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<Edit>("expected");
        QTest::newRow("unknown subtitle mode") << "bulkSubtitleMode" << QVariant("sideways") << Edit();
        QTest::newRow("unknown pattern") << "bulkFileNamePattern" << QVariant("%(id)s") << Edit();
        QTest::newRow("speed of words") << "bulkSpeedLimitKilobytes" << QVariant("fast") << Edit();
        QTest::newRow("negative speed") << "bulkSpeedLimitKilobytes" << QVariant(-5) << Edit();
        // Only the unknown entry goes: "sponsor,--exec,outro" gives sponsor and outro, not the
        // default list.
        QTest::newRow("unknown categories dropped")
            << "bulkSponsorBlockCategories" << QVariant("sponsor,--exec,outro")
            << Edit([](MoreOptions &m) { m.sponsorBlockCategories = {"sponsor", "outro"}; });
        QTest::newRow("no categories") << "bulkSponsorBlockCategories" << QVariant("")
                                       << Edit([](MoreOptions &m) { m.sponsorBlockCategories = {}; });
        // The spaces around the address are trimmed before it is used.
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
        MoreOptions more;
        // Calling an empty std::function throws std::bad_function_call, so rows that expect
        // defaults skip the call.
        if (expected)
            expected(more);
        QCOMPARE(bulk.moreOptions(), more);
    }

    // An empty title means the start is allowed. An empty message beside a title means the alert's
    // text is not compared.
    void startRefusedWithAnAlert_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Stray spaces and the blank entry between the commas do not make a language list invalid,
        // and a range of 1 to 3 seconds fits the known length of 6.
        QTest::newRow("usable") << Edit([](MoreOptions &m) {
            m.rangeStart = "00:00:01";
            m.rangeEnd = "00:00:03";
            m.subtitles = SubtitleMode::embedded;
            m.subtitleLanguages = " en ,, de ";
        }) << QString() << QString();
        // Both times lie within the 6 seconds, so only their order can be refused.
        QTest::newRow("end before start") << Edit([](MoreOptions &m) {
            m.rangeStart = "00:00:05";
            m.rangeEnd = "00:00:01";
        }) << "Invalid Time Range" << "Start time must be before end time.";
        // Only the end is set: 9 seconds against a known 6, which the message shows as 00:00:06.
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
        auto prompts = std::make_shared<test::RecordingPrompts>();
        main.setUserPrompts(prompts);
        // In seconds, and set before validateOptions(), since the row that ends at 00:00:09 is
        // refused only against a known length.
        main.setKnownLength(6);
        MoreOptions more;
        edit(more);
        main.setMoreOptions(more);
        QCOMPARE(main.validateOptions(), title.isEmpty());
        if (title.isEmpty()) {
            QVERIFY(prompts->alerts.isEmpty());
            return;
        }
        // QCOMPARE leaves the function when it fails, so first() below is never called on an empty
        // list.
        QCOMPARE(prompts->alerts.size(), 1);
        QCOMPARE(prompts->alerts.first().first, title);
        if (!message.isEmpty())
            QCOMPARE(prompts->alerts.first().second, message);
    }
};

VEXLO_TEST_MAIN(TestDownloadOptionsModel)
#include "tst_download_options_model.moc"
