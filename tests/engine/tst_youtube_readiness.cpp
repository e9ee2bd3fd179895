// The readiness rows are read from yt-dlp's verbose output: the files in
// data/preambles are the real yt-dlp's (the current one and Debian 12's)
// against a loopback proxy that refuses, with their paths made neutral; the
// short texts below follow yt-dlp's own wording for what cannot run here.
#include "engine/youtube_readiness.h"
#include "engine/ytdlp_preamble.h"

#include <QFile>
#include <QtTest/QtTest>

using namespace vexlo;

namespace {

// pluginsHolding builds its entry paths from this root, and preambleFacts expects the plugin
// directory printed in current-deno-provider to lie under it. Change it together with the paths in
// the fixtures.
const QString pluginsRoot = QStringLiteral("/home/user/.local/share/Vexlo/plugins");

// A missing fixture ends the whole test program through qFatal, not just one row. The data
// functions call this while they build their tables, where an empty text would pass for the output
// of "nothing at all".
QString fixture(const QString &name)
{
    // The macro is joined to the neighbouring literals by the preprocessor, so the build has to
    // define it as a quoted string.
    QFile file(QStringLiteral(VEXLO_ENGINE_DATA_DIR "/preambles/") + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// A real preamble with one of its lines replaced (or dropped when `with`
// is empty).
QString replaced(const QString &name, const QString &label, const QString &with)
{
    // The label is looked for anywhere in a line, and each line that holds it is replaced. If none
    // does, the text comes back as it was, so a label must follow the fixture's own wording.
    QStringList kept;
    // The split keeps empty parts, so a final line break survives the round trip: "a\nb\n" becomes
    // "a", "b" and "", and the join gives "a\nb\n" again.
    for (const QString &line : fixture(name).split(QLatin1Char('\n'))) {
        if (!line.contains(label))
            kept << line;
        else if (!with.isEmpty())
            kept << with;
    }
    return kept.join(QLatin1Char('\n'));
}

// The new text goes straight after the fixture's last character. It stands on a line of its own
// because the fixture ends in a line break, and it reads as output that came after the preamble.
QString added(const QString &name, const QString &line)
{
    return fixture(name) + line + QLatin1Char('\n');
}

// Describes a plugins folder without touching the disk. With no names it is a folder that exists
// and is empty, not a missing one. With "my-provider" it holds one entry, laid out as a proper
// plugin, at pluginsRoot plus "/my-provider".
PluginFolderScan pluginsHolding(const QStringList &names)
{
    PluginFolderScan scan;
    scan.path = pluginsRoot;
    scan.exists = true;
    scan.usable = true;
    for (const QString &name : names)
        scan.entries << PluginEntry{name, pluginsRoot + QLatin1Char('/') + name, PluginEntry::Layout::plugin, {}};
    return scan;
}

// The unknown flag is asked first because such a row still carries a level. Going by the level
// alone, the table could not tell "unknown" from amber or red.
QString levelOf(const ReadinessRow &row)
{
    return row.unknown ? QStringLiteral("unknown") : readinessLevelName(row.level);
}

} // namespace

// Text goes through parseYtdlpPreamble into ReadinessInputs, and youtubeReadinessRows turns those
// into the list of rows that is checked. Nothing is started here: the date, the cookies source,
// the plugin scan and the last failure are handed in as plain values. Qt Test runs each private
// slot, once per row where a slot of the same name ending in _data exists.
class TestYoutubeReadiness : public QObject
{
    Q_OBJECT

private slots:
    // Checks the parser alone. When this fails along with rows(), look at the parsing first and at
    // the choice of levels second.
    void preambleFacts()
    {
        const YtdlpPreamble current = parseYtdlpPreamble(fixture(QStringLiteral("current-deno-provider")));
        QCOMPARE(current.version, QStringLiteral("2026.10.26"));
        QCOMPARE(current.channel, QStringLiteral("stable"));
        QCOMPARE(current.versionDate, QDate(2026, 10, 26));
        QVERIFY(current.jsRuntimes.read);
        QCOMPARE(current.jsRuntimes.items.constFirst().name, QStringLiteral("deno"));
        QCOMPARE(current.jsRuntimes.items.constFirst().version, QStringLiteral("2.9.10"));
        // The size is compared before the first item is used: a failed QCOMPARE leaves the
        // function, so constFirst() below is not called on an empty list.
        QCOMPARE(current.poTokenProviders.items.size(), 1);
        QCOMPARE(current.poTokenProviders.items.constFirst().name, QStringLiteral("loopback"));
        QCOMPARE(current.poTokenProviders.items.constFirst().notes, QStringList{QStringLiteral("external")});
        QCOMPARE(current.pluginDirectories.items.constFirst().name,
                 pluginsRoot + QStringLiteral("/vexlo-test-provider/yt_dlp_plugins"));
        QVERIFY(current.youtubeExtractorRan);
        QVERIFY(current.libraries.find(QStringLiteral("requests")));

        // The older yt-dlp prints neither line. That must be told apart from a line that lists
        // nothing, since the table expects "unknown" for runtime and PO token here, where a
        // current yt-dlp without them gets red and amber.
        const YtdlpPreamble old = parseYtdlpPreamble(fixture(QStringLiteral("debian12")));
        QCOMPARE(old.version, QStringLiteral("2023.03.04"));
        QVERIFY(!old.jsRuntimes.present());
        QVERIFY(!old.poTokenProviders.present());
    }

    // Most rows differ from another row in one input only, so the pair shows what that input
    // changes. The levels are in the order in which youtubeReadinessRows returns its rows.
    void rows_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("cookies");
        QTest::addColumn<QStringList>("plugins");
        // version, runtime, solver, impersonation, PO token, plugins, cookies, last failure
        QTest::addColumn<QStringList>("levels");

        // Put in place of a fixture's own line, this adds yt_dlp_ejs and curl_cffi. The first
        // moves the solver row from unknown to green. The second is not enough for the
        // impersonation row, as the two rows that use this text show.
        const QString official = QStringLiteral(
            "[debug] Optional libraries: Cryptodome-3.23.0, brotli-1.1.0, certifi-2025.10.05, "
            "curl_cffi-0.13.0, mutagen-1.47.0, requests-2.32.5, sqlite3-3.40.1, urllib3-2.5.0, "
            "websockets-15.0.1, yt_dlp_ejs-0.8.0");
        // Splits at single spaces, so a doubled space would add an empty word and the comparison
        // would fail. The words are those that levelOf returns.
        const auto levels = [](const char *text) {
            return QString::fromLatin1(text).split(QLatin1Char(' '));
        };

        // With no runtime the solver is unknown, not red: nothing in this output tells about it. A
        // runtime that is missing, turned off or too old gives the same eight levels in this row
        // and the next two.
        QTest::newRow("no runtime") << fixture(QStringLiteral("current-no-runtime")) << QString()
                                    << QStringList()
                                    << levels("green red unknown amber amber green amber green");
        QTest::newRow("runtimes turned off")
            << fixture(QStringLiteral("current-runtimes-disabled")) << QString() << QStringList()
            << levels("green red unknown amber amber green amber green");
        QTest::newRow("deno too old") << fixture(QStringLiteral("current-old-deno")) << QString()
                                      << QStringList()
                                      << levels("green red unknown amber amber green amber green");
        // The folder name given here is the one whose yt_dlp_plugins directory the fixture lists,
        // so the plugins row stays green. The loaded provider lifts the PO token row from amber to
        // green.
        QTest::newRow("deno and a provider")
            << fixture(QStringLiteral("current-deno-provider")) << QString()
            << QStringList{QStringLiteral("vexlo-test-provider")}
            << levels("green green unknown amber green green amber green");
        // Green for cookies takes a source and an output that shows the account signed in. The
        // next row names a source too, but its output shows no sign-in, and it stays amber.
        QTest::newRow("signed in") << fixture(QStringLiteral("current-signed-in"))
                                   << QStringLiteral("the cookies file") << QStringList()
                                   << levels("green green unknown amber amber green green green");
        QTest::newRow("cookies without a sign-in")
            << fixture(QStringLiteral("current-no-runtime")) << QStringLiteral("Firefox") << QStringList()
            << levels("green red unknown amber amber green amber green");
        // The single added warning turns the cookies row from green to red and changes nothing
        // else, so it outweighs the sign-in seen in the same output.
        QTest::newRow("cookies rotated")
            << added(QStringLiteral("current-signed-in"),
                     QStringLiteral("WARNING: [youtube] The provided YouTube account cookies are no longer "
                                    "valid. They have likely been rotated in the browser as a security measure."))
            << QStringLiteral("Firefox") << QStringList()
            << levels("green green unknown amber amber green red green");
        // Version 2023.03.04 is more than three years old on the date that rows() uses, hence red.
        // The lines it does not print give unknown instead of a bad level.
        QTest::newRow("Debian 12's yt-dlp: no such lines")
            << fixture(QStringLiteral("debian12")) << QString() << QStringList()
            << levels("red unknown unknown amber unknown green unknown green");
        // Without YouTube's extractor at work there is nothing to say about PO tokens or the
        // sign-in, so both are unknown. The runtime is still read and stays green.
        QTest::newRow("a link that is not YouTube's")
            << fixture(QStringLiteral("current-generic")) << QString() << QStringList()
            << levels("green green unknown amber unknown green unknown green");
        // Impersonation turns green when curl_cffi is both among the libraries and among the
        // request handlers. The replace() works on the text that replaced() has just returned, and
        // without it this row would equal the next one.
        QTest::newRow("official build's libraries")
            << replaced(QStringLiteral("current-signed-in"), QStringLiteral("Optional libraries:"), official)
                   .replace(QStringLiteral("Request Handlers: urllib, requests"),
                            QStringLiteral("Request Handlers: urllib, requests, websockets, curl_cffi"))
            << QStringLiteral("Chrome") << QStringList()
            << levels("green green green green amber green green green");
        QTest::newRow("curl_cffi present, not used")
            << replaced(QStringLiteral("current-signed-in"), QStringLiteral("Optional libraries:"), official)
            << QStringLiteral("Chrome") << QStringList()
            << levels("green green green amber amber green green green");
        // Compare "deno and a provider", which has the same output without the added line: the
        // solver goes from unknown to green here, and to red in the next row, where the script's
        // version is refused.
        QTest::newRow("solver script used")
            << added(QStringLiteral("current-deno-provider"),
                     QStringLiteral("[debug] [youtube] [jsc:deno] Using challenge solver lib script v0.8.0 "
                                    "(source: builtin, variant: unminified)"))
            << QString() << QStringList{QStringLiteral("vexlo-test-provider")}
            << levels("green green green amber green green amber green");
        QTest::newRow("solver script too old")
            << added(QStringLiteral("current-deno-provider"),
                     QStringLiteral("WARNING: [youtube] [jsc:deno] Challenge solver lib script version 0.3.0 is "
                                    "not supported (source: cache, variant: minified, supported version: 0.8.0)"))
            << QString() << QStringList{QStringLiteral("vexlo-test-provider")}
            << levels("green green red amber green green amber green");
        // A provider that is listed but unavailable counts no more than none: the levels are those
        // of "no runtime".
        QTest::newRow("provider unavailable")
            << replaced(QStringLiteral("current-no-runtime"), QStringLiteral("PO Token Providers:"),
                        QStringLiteral("[debug] [youtube] [pot] PO Token Providers: bgutil:http-1.2.2 "
                                       "(external, unavailable)"))
            << QString() << QStringList()
            << levels("green red unknown amber amber green amber green");
        // The same output with an empty folder is green for plugins. A folder on disk that the
        // output does not mention makes that row red, while the PO token row stays amber.
        QTest::newRow("a provider folder yt-dlp did not find")
            << fixture(QStringLiteral("current-no-runtime")) << QString()
            << QStringList{QStringLiteral("my-provider")}
            << levels("green red unknown amber amber red amber green");
        // Newer wordings and lost lines: unknown, never green.
        QTest::newRow("runtimes in a new wording")
            << replaced(QStringLiteral("current-deno-provider"), QStringLiteral("JS runtimes:"),
                        QStringLiteral("[debug] JS runtimes: deno@2.9.10 [supported]"))
            << QString() << QStringList{QStringLiteral("vexlo-test-provider")}
            << levels("green unknown unknown amber green green amber green");
        // The runtime is named but has no version to hold against the oldest one accepted, so it
        // is neither green nor red. "deno too old" is the row for a version that can be compared.
        QTest::newRow("runtime of unknown version")
            << replaced(QStringLiteral("current-deno-provider"), QStringLiteral("JS runtimes:"),
                        QStringLiteral("[debug] JS runtimes: deno (unknown)"))
            << QString() << QStringList{QStringLiteral("vexlo-test-provider")}
            << levels("green unknown unknown amber green green amber green");
        // Dashes in place of the dots in 2026.10.26 are enough: a version that is not in the known
        // form gets no age worked out from it.
        QTest::newRow("version in a new wording")
            << replaced(QStringLiteral("current-signed-in"), QStringLiteral("yt-dlp version"),
                        QStringLiteral("[debug] yt-dlp version: 2026-10-26 (stable)"))
            << QStringLiteral("Firefox") << QStringList()
            << levels("unknown green unknown amber amber green green green");
        QTest::newRow("providers line in a new wording")
            << replaced(QStringLiteral("current-deno-provider"), QStringLiteral("PO Token Providers:"),
                        QStringLiteral("[debug] [youtube] [pot] PO Token Providers: {loopback: 1.0.0}"))
            << QString() << QStringList{QStringLiteral("vexlo-test-provider")}
            << levels("green green unknown amber unknown green amber green");
        // An empty replacement drops the line. The impersonation row falls from amber to unknown,
        // since "not listed" can only be said of a list that was read.
        QTest::newRow("libraries line lost")
            << replaced(QStringLiteral("current-signed-in"), QStringLiteral("Optional libraries:"), QString())
            << QStringLiteral("Firefox") << QStringList()
            << levels("green green unknown unknown amber green green green");
        // Plugins and last failure stay green on empty output because they rest on the folder scan
        // and the stored failure, which the other inputs supply.
        QTest::newRow("nothing at all") << QString() << QString() << QStringList()
                                        << levels("unknown unknown unknown unknown unknown green unknown green");
    }

    void rows()
    {
        QFETCH(QString, output);
        QFETCH(QString, cookies);
        QFETCH(QStringList, plugins);
        QFETCH(QStringList, levels);

        ReadinessInputs inputs;
        inputs.preamble = parseYtdlpPreamble(output);
        // A fixed day keeps the levels from changing as the calendar moves on: version 2026.10.26
        // is 15 days old here, which counts as fresh.
        inputs.today = QDate(2026, 11, 10);
        inputs.cookiesSource = cookies;
        inputs.plugins = pluginsHolding(plugins);
        const QList<ReadinessRow> rows = youtubeReadinessRows(inputs);
        QStringList seen;
        for (const ReadinessRow &row : rows) {
            seen << levelOf(row);
            // Advice is required of green and unknown rows as well, so whoever shows a row can
            // rely on having text for it.
            QVERIFY2(!row.advice.isEmpty(), qPrintable(row.name));
            // An unknown row must also be harmless to code that looks at its level alone, so green
            // is ruled out, and its value has to say so in words.
            if (row.unknown) {
                QVERIFY(row.level != ReadinessLevel::green);
                QCOMPARE(row.value, QStringLiteral("unknown"));
            }
        }
        // Comparing whole lists checks the number and the order of the rows along with their
        // levels.
        QCOMPARE(seen, levels);
        // A line in a shape we do not read stays there to be seen.
        for (const ReadinessRow &row : rows) {
            // The row has to quote the output word for word. A row without a line is passed over,
            // as when the line was lost and there is nothing to quote.
            if (row.unknown && !row.line.isEmpty())
                QVERIFY2(output.contains(row.line), qPrintable(row.line));
        }
    }

    void misplacedPluginsNamed()
    {
        ReadinessInputs inputs;
        inputs.preamble = parseYtdlpPreamble(fixture(QStringLiteral("current-no-runtime")));
        inputs.today = QDate(2026, 11, 10);
        // Starts from an empty folder and adds the entry by hand, because pluginsHolding makes
        // entries of the layout "plugin" only.
        inputs.plugins = pluginsHolding({});
        inputs.plugins.entries << PluginEntry{QStringLiteral("yt_dlp_plugins"), pluginsRoot + QStringLiteral("/yt_dlp_plugins"),
                                              PluginEntry::Layout::packageHere, {}};
        const QList<ReadinessRow> rows = youtubeReadinessRows(inputs);
        // With this output and an empty folder the PO token row is amber and the plugins row
        // green, so red in both comes from the misplaced entry. Both have to name the folder,
        // since a user may read just one of them.
        for (const ReadinessRow::Kind kind : {ReadinessRow::Kind::poTokenProviders, ReadinessRow::Kind::pluginsFolder}) {
            const auto row = std::find_if(rows.begin(), rows.end(), [kind](const ReadinessRow &r) { return r.kind == kind; });
            QCOMPARE(row->level, ReadinessLevel::red);
            QVERIFY2(row->advice.contains(QLatin1String("\"yt_dlp_plugins\" is one level too high")),
                     qPrintable(row->advice));
        }
    }

    // Counted from the release of 26 October 2026, the days are 4, 61 and 123 days later. The rows
    // fix a level on each side of the limits, not the limits themselves.
    void lastFailureAndAge_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("versionLevel");
        QTest::addColumn<QString>("failureLevel");
        QTest::newRow("fresh, no failure") << QDate(2026, 10, 30) << QString() << "green" << "green";
        QTest::newRow("two months old") << QDate(2026, 12, 26) << QString() << "amber" << "green";
        QTest::newRow("four months old, a bot check")
            << QDate(2027, 2, 26) << QStringLiteral("YouTube asked to confirm you are not a bot.") << "red"
            << "red";
    }

    void lastFailureAndAge()
    {
        QFETCH(QDate, today);
        QFETCH(QString, failure);
        QFETCH(QString, versionLevel);
        QFETCH(QString, failureLevel);
        ReadinessInputs inputs;
        inputs.preamble = parseYtdlpPreamble(fixture(QStringLiteral("current-signed-in")));
        inputs.today = today;
        inputs.lastFailure = failure;
        // The advice is set along with a failure only. It must reach the row unchanged, as the
        // last check of this test shows.
        inputs.lastFailureAdvice = failure.isEmpty() ? QString() : QStringLiteral("Use your browser's cookies.");
        const QList<ReadinessRow> rows = youtubeReadinessRows(inputs);
        // Relies on the version row being the first and the last failure the last of the list, so
        // a new row belongs between them.
        QCOMPARE(levelOf(rows.constFirst()), versionLevel);
        QCOMPARE(levelOf(rows.constLast()), failureLevel);
        if (!failure.isEmpty())
            QCOMPARE(rows.constLast().advice, QStringLiteral("Use your browser's cookies."));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestYoutubeReadiness)
#include "tst_youtube_readiness.moc"
