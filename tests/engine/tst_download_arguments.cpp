/*
 * Checks the argument list that ytdlp_arguments::build makes from a DownloadOptions, and the
 * helpers that read proxy lists, subtitle languages and time ranges. Most tests come in pairs: a
 * slot ending in _data fills a table, and Qt Test then runs the slot of the same name once per
 * row, which fetches the columns by name. Path and option tests compare whole lists in order, so
 * an argument that is moved, added or dropped fails a row. The last tests also hold the helpers
 * against moreOptionsProblem, which must accept and refuse the same input.
 */
#include "engine/ytdlp_arguments.h"
#include "engine/ytdlp_manager.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>

using namespace vexlo;

// Qt Test finds the tests through the meta-object, so a test runs if it is a private slot here, in
// the order of declaration. A _data slot must carry the exact name of its test plus the suffix, or
// the test gets no rows.
class TestDownloadArguments : public QObject
{
    Q_OBJECT
private slots:
    void parseProxyList_data();
    void parseProxyList();
    void pickProxy();
    void videoPath_data();
    void videoPath();
    void audioPath_data();
    void audioPath();
    void connectionArguments();
    void cookiesPathIsNotTrimmed();
    void archiveInTheDataFolder();
    void moreOptions_data();
    void moreOptions();
    void subtitleLanguages_data();
    void subtitleLanguages();
    void timeRange_data();
    void timeRange();
    void parallelFragments_data();
    void parallelFragments();
};

// addColumn and QFETCH keep values in a QVariant, which needs MoreOptions to be a known metatype.
// The macro specialises a Qt template, so it stands outside any namespace and before the first use
// as a column.
Q_DECLARE_METATYPE(vexlo::MoreOptions)

namespace {

// The arguments for these option values, in the order the windows hold them.
QStringList build(const QString &format, const QString &videoQuality, const QString &audioQuality,
                  bool downloadPlaylists, bool useProxy, const QString &proxyURL, bool useCookies,
                  const QString &cookiesFilePath)
{
    // Fields not set here keep their defaults, among them more and skipAlreadyDownloaded. That is
    // why the path tests below expect "--concurrent-fragments 4" without having asked for it.
    DownloadOptions options;
    options.format = format;
    options.videoQuality = videoQuality;
    options.audioQuality = audioQuality;
    options.downloadPlaylists = downloadPlaylists;
    options.useProxy = useProxy;
    options.proxyURL = proxyURL;
    options.useCookies = useCookies;
    options.cookiesFilePath = cookiesFilePath;
    return ytdlp_arguments::build(options);
}

} // namespace

void TestDownloadArguments::parseProxyList_data()
{
    // The types and order of the columns must match the values streamed into each row, and the
    // test must fetch them under the same names.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("proxies");
    QTest::newRow("empty") << "" << QStringList{};
    // Spaces, tabs and newlines around the commas are stripped, and pieces left empty are dropped,
    // so this gives an empty list and not a list of empty strings.
    QTest::newRow("only commas, spaces and newlines") << " ,, \n , \t" << QStringList{};
    QTest::newRow("two with spaces and an empty piece")
        << "  10.0.0.1:8080 ,, proxy.example:3128 "
        << QStringList{"http://10.0.0.1:8080", "http://proxy.example:3128"};
    QTest::newRow("own scheme kept")
        << "socks5://127.0.0.1:1080,https://p.example:443, h:1"
        << QStringList{"socks5://127.0.0.1:1080", "https://p.example:443", "http://h:1"};
}

void TestDownloadArguments::parseProxyList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, proxies);
    QCOMPARE(ytdlp_arguments::parseProxyList(text), proxies);
}

void TestDownloadArguments::pickProxy()
{
    // A text without addresses gives an empty optional rather than an empty string, so a caller
    // must check before using the value.
    QCOMPARE(ytdlp_arguments::pickProxy(" , "), std::nullopt);
    // With one entry each draw has to return it; repeating the draw would show an index that now
    // and then falls outside the list.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(ytdlp_arguments::pickProxy("only:1"), QString("http://only:1"));
    // The choice is random, so the test collects many draws. If the three are equally likely,
    // missing a given one in 200 draws has a chance of (2/3)^200, far below one in a billion.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(*ytdlp_arguments::pickProxy("a:1, b:2, c:3"));
    // Comparing sets ignores the order of the draws: each entry must have come up, and nothing
    // else. The parentheses keep the commas in the braces from being read as separate macro
    // arguments.
    QCOMPARE(seen, (QSet<QString>{"http://a:1", "http://b:2", "http://c:3"}));
}

void TestDownloadArguments::videoPath_data()
{
    // The selection column holds just the -S and -f part, which is what the quality changes;
    // videoPath() supplies the rest of the list.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QStringList>("selection");
    // The most compatible codecs by default, the original audio first.
    const QString sort = "lang,vcodec:h264,res,acodec:aac";
    // In a yt-dlp selector "/" separates fallbacks. "bv*" may be a format that already has sound,
    // while the "bestvideo" of the next row takes video-only formats, so the two qualities are not
    // the same request.
    QTest::newRow("Best") << "MP4" << "Best" << QStringList{"-S", sort, "-f", "bv*+ba/b"};
    QTest::newRow("Highest") << "MP4" << "Highest Available" << QStringList{"-S", sort, "-f", "bestvideo+bestaudio/best"};
    // "<=?" also lets through formats whose height is unknown. If nothing fits the limit,
    // "wv*+ba/w" takes the smallest video there is, so a video offered just in 4320p still
    // downloads here instead of failing.
    QTest::newRow("2160p") << "MP4" << "2160p"
                           << QStringList{"-S", sort, "-f", "bestvideo[height<=?2160]+bestaudio/best[height<=?2160]/wv*+ba/w"};
    QTest::newRow("1440p") << "MP4" << "1440p"
                           << QStringList{"-S", sort, "-f", "bestvideo[height<=?1440]+bestaudio/best[height<=?1440]/wv*+ba/w"};
    QTest::newRow("1080p") << "MP4" << "1080p"
                           << QStringList{"-S", sort, "-f",
                                          "bestvideo[height<=?1080]+bestaudio/best[height<=?1080]/wv*+ba/w"};
    QTest::newRow("720p") << "MP4" << "720p"
                          << QStringList{"-S", sort, "-f",
                                         "bestvideo[height<=?720]+bestaudio/best[height<=?720]/wv*+ba/w"};
    QTest::newRow("480p") << "MP4" << "480p"
                          << QStringList{"-S", sort, "-f",
                                         "bestvideo[height<=?480]+bestaudio/best[height<=?480]/wv*+ba/w"};
    QTest::newRow("360p") << "MP4" << "360p"
                          << QStringList{"-S", sort, "-f",
                                         "bestvideo[height<=?360]+bestaudio/best[height<=?360]/wv*+ba/w"};
    // Here the sound is the worst as well ("wa"), unlike the last fallback of the height rows,
    // which keeps the best audio.
    QTest::newRow("Lowest") << "MP4" << "Lowest Available" << QStringList{"-S", sort, "-f", "wv*+wa/w"};
    // A quality that is not in the list is no error: it gets the same selector as "Highest
    // Available".
    QTest::newRow("unknown quality") << "MP4" << "8K" << QStringList{"-S", sort, "-f", "bestvideo+bestaudio/best"};
    // The format is compared with its case, so "mp3" does not match "MP3"; it takes the video path
    // and even obeys the 720p limit.
    QTest::newRow("lower-case mp3 is video")
        << "mp3" << "720p"
        << QStringList{"-S", sort, "-f", "bestvideo[height<=?720]+bestaudio/best[height<=?720]/wv*+ba/w"};
    // Any format that is not a known audio one ends up as video, and videoPath() still expects the
    // merged file to be mp4.
    QTest::newRow("unknown format is video") << "WEBM" << "Best" << QStringList{"-S", sort, "-f", "bv*+ba/b"};
}

void TestDownloadArguments::videoPath()
{
    QFETCH(QString, format);
    QFETCH(QString, quality);
    QFETCH(QStringList, selection);
    // An audio quality is handed over on purpose: the video path must ignore it. Proxy and cookies
    // are off, so the list holds the path's own arguments and nothing between them.
    const QStringList args =
        build(format, quality, "128k", false, false, {}, false, {});
    // "--no-playlist" is here because downloadPlaylists is false. The "Merger+ffmpeg:" text is one
    // list element, spaces included; yt-dlp splits it itself and gives it to ffmpeg for the merge,
    // where the video is copied and the sound becomes AAC at 192k.
    const QStringList expected = QStringList{"-o", "%(title)s.%(ext)s", "--add-metadata",
                                             "--newline", "--no-playlist",
                                             "--merge-output-format", "mp4",
                                             "--postprocessor-args", "Merger+ffmpeg:-c:v copy -c:a aac -b:a 192k",
                                             "--ffmpeg-location", processToolsFolderPath()}
                                 + selection + QStringList{"--concurrent-fragments", "4"};
    QCOMPARE(args, expected);
    QVERIFY(!args.contains("--audio-quality"));
}

void TestDownloadArguments::audioPath_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("codec");
    // The window's upper-case format turns into the lower-case name that --audio-format takes,
    // while the quality is passed on unchanged.
    QTest::newRow("MP3 320k") << "MP3" << "320k" << "mp3";
    QTest::newRow("M4A 64k") << "M4A" << "64k" << "m4a";
}

void TestDownloadArguments::audioPath()
{
    QFETCH(QString, format);
    QFETCH(QString, quality);
    QFETCH(QString, codec);
    // The video quality "1080p" must leave no trace in the result. Playlists are allowed here, so
    // "--no-playlist" is missing from the expected list.
    const QStringList args =
        build(format, "1080p", quality, true, false, {}, false, {});
    QCOMPARE(args, (QStringList{"-o", "%(title)s.%(ext)s", "--add-metadata", "--newline",
                                "--embed-thumbnail", "--extract-audio", "--audio-format", codec,
                                "--audio-quality", quality, "--convert-thumbnails", "jpg",
                                "--ffmpeg-location", processToolsFolderPath(), "-S",
                                "lang,acodec:aac", "--concurrent-fragments", "4"}));
    // yt-dlp's own choice for extracting audio ("bestaudio/best").
    QVERIFY(!args.contains("-f"));
}

void TestDownloadArguments::connectionArguments()
{
    // The file has to exist, as build leaves out --cookies for a path without a file; its content
    // does not matter, so it stays empty.
    const QString cookies = test::Sandbox::current().makeFolder("cookies") + "/cookies.txt";
    QFile file(cookies);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QStringList args =
        build("M4A", "Best", "128k", true, true, "proxy.local:3128", true, cookies);
    // Counts on playlists being allowed: with "--no-playlist" in the list the positions would
    // shift. The four opening arguments plus two pairs make eight, so index 8 is the first
    // argument of the audio path itself.
    QCOMPARE(args.mid(0, 8), (QStringList{"-o", "%(title)s.%(ext)s", "--add-metadata", "--newline",
                                          "--proxy", "http://proxy.local:3128", "--cookies", cookies}));
    QCOMPARE(args.at(8), QString("--embed-thumbnail"));

    // Switches off, or a proxy text without addresses: nothing is added.
    const QStringList off = build("MP4", "Best", "128k", false, false,
                                                         "proxy.local:3128", false, cookies);
    QVERIFY(!off.contains("--proxy"));
    QVERIFY(!off.contains("--cookies"));
    // The proxy switch is on here, but " , " yields no address, so pickProxy has nothing to give
    // and the option must vanish whole, not stay behind without a value.
    QVERIFY(!build("MP4", "Best", "128k", false, true, " , ", false, {})
                 .contains("--proxy"));
}

void TestDownloadArguments::cookiesPathIsNotTrimmed()
{
    const QString cookies = test::Sandbox::current().makeFolder("cookies-trim") + "/cookies.txt";
    QFile file(cookies);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // "cookies.txt" exists, "cookies.txt " with a trailing space does not. If build trimmed the
    // path it would find the real file and add --cookies, so the missing option shows that the
    // path is used as given.
    QVERIFY(!build("MP4", "Best", "128k", false, false, {}, true, cookies + " ")
                 .contains("--cookies"));
    QVERIFY(!build("MP4", "Best", "128k", false, false, {}, true,
                                          cookies + ".missing")
                 .contains("--cookies"));
}

// Both windows share one archive in the data folder; off, none is passed.
void TestDownloadArguments::archiveInTheDataFolder()
{
    DownloadOptions options;
    // By default skipAlreadyDownloaded is off.
    QVERIFY(!ytdlp_arguments::build(options).contains("--download-archive"));
    options.skipAlreadyDownloaded = true;
    const QStringList args = ytdlp_arguments::build(options);
    const qsizetype at = args.indexOf("--download-archive");
    // indexOf gives -1 for a missing option, and args.at(-1 + 1) would then quietly read "-o".
    // QVERIFY leaves the test first, so the lines below look at the real value.
    QVERIFY(at >= 0);
    QCOMPARE(args.at(at + 1), FileManagerHelper().downloadArchivePath);
    // The archive must lie under the sandbox's home, not elsewhere on the machine.
    QVERIFY(args.at(at + 1).startsWith(test::Sandbox::current().home()));
}

void TestDownloadArguments::moreOptions_data()
{
    // Each row gives the format, the edited options, the expected -o template, whether
    // --add-metadata is expected, and in "added" what must stand between the path's usual list and
    // --concurrent-fragments.
    QTest::addColumn<QString>("format");
    QTest::addColumn<MoreOptions>("more");
    QTest::addColumn<QString>("outputTemplate");
    QTest::addColumn<bool>("metadata");
    QTest::addColumn<QStringList>("added");

    // Starts from the defaults and lets the row change them by reference, so a row names just the
    // fields it is about and follows the defaults in all others.
    const auto with = [](auto edit) {
        MoreOptions more;
        edit(more);
        return more;
    };
    const QString title = "%(title)s.%(ext)s";
    const QStringList none;
    QTest::newRow("defaults, video") << "MP4" << MoreOptions{} << title << true << none;
    QTest::newRow("defaults, audio") << "M4A" << MoreOptions{} << title << true << none;

    // Without languages --sub-langs is left out, and yt-dlp makes the choice.
    QTest::newRow("subtitles embedded, original language")
        << "MP4" << with([](MoreOptions &m) { m.subtitles = SubtitleMode::embedded; }) << title
        << true << QStringList{"--embed-subs"};
    // The same setting as in the row above, but for an audio format embedding turns into separate
    // files.
    QTest::newRow("subtitles of audio go beside")
        << "MP3" << with([](MoreOptions &m) { m.subtitles = SubtitleMode::embedded; }) << title
        << true << QStringList{"--write-subs"};
    // Gives the pieces en, pt-BR and en; the second en is dropped, the order of first mention
    // stays, and the rest is joined with commas.
    QTest::newRow("subtitles beside, a list with blanks and a repeat")
        << "MP4" << with([](MoreOptions &m) {
               m.subtitles = SubtitleMode::beside;
               m.subtitleLanguages = " en, pt-BR  en;";
           })
        << title << true << QStringList{"--write-subs", "--sub-langs", "en,pt-BR"};
    QTest::newRow("automatic captions only when chosen")
        << "MP4" << with([](MoreOptions &m) {
               m.subtitles = SubtitleMode::embedded;
               m.subtitleLanguages = "de";
               m.automaticCaptions = true;
           })
        << title << true << QStringList{"--embed-subs", "--write-auto-subs", "--sub-langs", "de"};
    QTest::newRow("a list of separators is the original language")
        << "MP4" << with([](MoreOptions &m) {
               m.subtitles = SubtitleMode::embedded;
               m.subtitleLanguages = " , ;\t";
           })
        << title << true << QStringList{"--embed-subs"};
    // One unacceptable piece drops the whole subtitle setting: neither "en" nor --embed-subs is
    // passed. build reports nothing here; the reason for a refusal comes from moreOptionsProblem.
    QTest::newRow("a pattern in the list is never passed")
        << "MP4" << with([](MoreOptions &m) {
               m.subtitles = SubtitleMode::embedded;
               m.subtitleLanguages = "en,.*";
           })
        << title << true << none;
    QTest::newRow("subtitles off ignore languages")
        << "MP4" << with([](MoreOptions &m) { m.subtitleLanguages = "en"; }) << title << true << none;

    // Sets no categories, so the three expected ones are the defaults of MoreOptions.
    QTest::newRow("SponsorBlock marks")
        << "MP4" << with([](MoreOptions &m) { m.sponsorBlock = SponsorBlockMode::markChapters; })
        << title << true << QStringList{"--sponsorblock-mark", "sponsor,selfpromo,interaction"};
    QTest::newRow("SponsorBlock removes, at its own address")
        << "MP4" << with([](MoreOptions &m) {
               m.sponsorBlock = SponsorBlockMode::remove;
               m.sponsorBlockCategories = {"intro", "outro"};
               m.sponsorBlockAPI = "http://127.0.0.1:9";
           })
        << title << true
        << QStringList{"--sponsorblock-remove", "intro,outro", "--sponsorblock-api", "http://127.0.0.1:9"};
    // Without a category the option would have an empty value, so the mode alone adds nothing.
    QTest::newRow("SponsorBlock without categories adds nothing")
        << "MP4" << with([](MoreOptions &m) {
               m.sponsorBlock = SponsorBlockMode::remove;
               m.sponsorBlockCategories = {};
           })
        << title << true << none;

    QTest::newRow("thumbnail in a video")
        << "MP4" << with([](MoreOptions &m) { m.embedThumbnail = true; }) << title << true
        << QStringList{"--embed-thumbnail", "--convert-thumbnails", "jpg"};
    // The usual audio list already has --embed-thumbnail and the jpg conversion, so adding them
    // again would just repeat them.
    QTest::newRow("audio has its cover already")
        << "MP3" << with([](MoreOptions &m) { m.embedThumbnail = true; }) << title << true << none;
    // In yt-dlp --add-metadata brings the chapters along. Once it is gone, chapters need an option
    // of their own.
    QTest::newRow("no metadata, chapters kept")
        << "MP4" << with([](MoreOptions &m) { m.embedMetadata = false; }) << title << false
        << QStringList{"--embed-chapters"};
    QTest::newRow("no metadata, no chapters")
        << "MP4" << with([](MoreOptions &m) {
               m.embedMetadata = false;
               m.embedChapters = false;
           })
        << title << false << none;
    // The reverse case: --add-metadata would write the chapters too, so they have to be switched
    // off by name.
    QTest::newRow("metadata without chapters")
        << "MP4" << with([](MoreOptions &m) { m.embedChapters = false; }) << title << true
        << QStringList{"--no-embed-chapters"};
    // SponsorBlock marks are written as chapters. Though embedChapters is false,
    // --no-embed-chapters must not appear, or it would undo the marks.
    QTest::newRow("marks need chapters")
        << "MP4" << with([](MoreOptions &m) {
               m.embedChapters = false;
               m.sponsorBlock = SponsorBlockMode::markChapters;
               m.sponsorBlockCategories = {"filler"};
           })
        << title << true << QStringList{"--sponsorblock-mark", "filler"};

    QTest::newRow("a range")
        << "MP4" << with([](MoreOptions &m) {
               m.rangeStart = "00:00:01";
               m.rangeEnd = "00:00:03";
           })
        << title << true << QStringList{"--download-sections", "*1-3"};
    // 01:01:30 is 3600 + 60 + 30 = 3690 seconds, and an empty end becomes "inf". The "*" tells
    // yt-dlp that this is a time range and not a chapter name pattern.
    QTest::newRow("a range from a start to the end")
        << "M4A" << with([](MoreOptions &m) { m.rangeStart = "01:01:30"; }) << title << true
        << QStringList{"--download-sections", "*3690-inf"};
    QTest::newRow("a range from the beginning")
        << "MP4" << with([](MoreOptions &m) { m.rangeEnd = "00:00:02"; }) << title << true
        << QStringList{"--download-sections", "*0-2"};
    // The two times are not swapped and neither is used alone; the range is dropped as a whole.
    QTest::newRow("a range ending before its start is never passed")
        << "MP4" << with([](MoreOptions &m) {
               m.rangeStart = "00:00:05";
               m.rangeEnd = "00:00:02";
           })
        << title << true << none;
    QTest::newRow("a range of another shape is never passed")
        << "MP4" << with([](MoreOptions &m) { m.rangeEnd = "1:00"; }) << title << true << none;

    QTest::newRow("a speed limit")
        << "MP4" << with([](MoreOptions &m) { m.speedLimitKilobytes = 500; }) << title << true
        << QStringList{"--limit-rate", "500K"};
    QTest::newRow("live streams left out")
        << "MP4" << with([](MoreOptions &m) { m.skipLiveStreams = true; }) << title << true
        << QStringList{"--match-filter", "!is_live"};

    QTest::newRow("title and id")
        << "MP4" << with([](MoreOptions &m) { m.fileNamePattern = FileNamePattern::titleAndId; })
        << "%(title)s [%(id)s].%(ext)s" << true << none;
    // yt-dlp tries uploader, then channel, and writes "Unknown" if both are missing.
    QTest::newRow("uploader and title")
        << "MP4" << with([](MoreOptions &m) { m.fileNamePattern = FileNamePattern::uploaderAndTitle; })
        << "%(uploader,channel|Unknown)s - %(title)s.%(ext)s" << true << none;
    // The first field is the index or nothing, the second is " - " if there is an index and
    // otherwise nothing. A single video is thus named by its title, without a stray dash in front.
    QTest::newRow("playlist index and title")
        << "MP3" << with([](MoreOptions &m) { m.fileNamePattern = FileNamePattern::playlistIndexAndTitle; })
        << "%(playlist_index|)s%(playlist_index& - |)s%(title)s.%(ext)s" << true << none;
}

// The section's options add their arguments after the path's own, and
// leave the usual list as it was when they are at their defaults.
void TestDownloadArguments::moreOptions()
{
    QFETCH(QString, format);
    QFETCH(MoreOptions, more);
    QFETCH(QString, outputTemplate);
    QFETCH(bool, metadata);
    QFETCH(QStringList, added);

    DownloadOptions options;
    options.format = format;
    options.videoQuality = "Best";
    options.audioQuality = "192k";
    options.more = more;
    const QString tools = processToolsFolderPath();
    // The usual list of each path, before the section's own.
    const QStringList video{"--newline", "--no-playlist", "--merge-output-format", "mp4",
                            "--postprocessor-args", "Merger+ffmpeg:-c:v copy -c:a aac -b:a 192k",
                            "--ffmpeg-location", tools, "-S", "lang,vcodec:h264,res,acodec:aac",
                            "-f", "bv*+ba/b"};
    // Both audio lists differ in the codec alone. "--no-playlist" is in all three because
    // DownloadOptions leaves playlists off unless told otherwise.
    const QHash<QString, QStringList> usual{
        {"MP4", video},
        {"MP3", {"--newline", "--no-playlist", "--embed-thumbnail", "--extract-audio", "--audio-format",
                 "mp3", "--audio-quality", "192k", "--convert-thumbnails", "jpg", "--ffmpeg-location", tools,
                 "-S", "lang,acodec:aac"}},
        {"M4A", {"--newline", "--no-playlist", "--embed-thumbnail", "--extract-audio", "--audio-format",
                 "m4a", "--audio-quality", "192k", "--convert-thumbnails", "jpg", "--ffmpeg-location", tools,
                 "-S", "lang,acodec:aac"}}};
    // value() returns an empty list for an unknown key, so a row with a mistyped format is caught
    // here instead of as a puzzling difference below.
    QVERIFY(usual.contains(format));
    QStringList expected{"-o", outputTemplate};
    if (metadata)
        expected << "--add-metadata";
    // Fixes the order: template, metadata, the usual list, the section's additions, and the
    // fragments at the very end with their default of 4.
    expected << usual.value(format) << added << "--concurrent-fragments" << "4";
    QCOMPARE(ytdlp_arguments::build(options), expected);
}

void TestDownloadArguments::subtitleLanguages_data()
{
    // For a refused text the list does not exist, so the languages column of those rows is not
    // compared.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("languages");
    // An empty list and a refusal are different results: no language is a valid choice and means
    // that yt-dlp decides.
    QTest::newRow("nothing") << "" << true << QStringList{};
    QTest::newRow("blanks and commas") << " ,\t, ;" << true << QStringList{};
    QTest::newRow("spaces and commas between codes") << "en  de,fr ,  ja" << true
                                                     << QStringList{"en", "de", "fr", "ja"};
    // Hyphens inside a code are fine, and the repeated pt-BR keeps its first place.
    QTest::newRow("regions, scripts, repeats") << "pt-BR, zh-Hans, en-orig, pt-BR" << true
                                               << QStringList{"pt-BR", "zh-Hans", "en-orig"};
    QTest::newRow("a pattern") << "en.*" << false << QStringList{};
    // yt-dlp reads a leading minus as a language to leave out; such a text is refused rather than
    // passed on.
    QTest::newRow("an exclusion") << "all,-live_chat" << false << QStringList{};
    QTest::newRow("an option") << "--exec" << false << QStringList{};
    QTest::newRow("a single letter") << "e" << false << QStringList{};
}

void TestDownloadArguments::subtitleLanguages()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QStringList, languages);
    const std::optional<QStringList> list = subtitleLanguageList(text);
    QCOMPARE(bool(list), accepted);
    if (list)
        QCOMPARE(*list, languages);
    // The same text goes through the check of the whole section. Subtitles are switched on because
    // languages have no effect while they are off. No problem comes back as an empty optional,
    // hence the negation.
    MoreOptions more;
    more.subtitles = SubtitleMode::beside;
    more.subtitleLanguages = text;
    QCOMPARE(!moreOptionsProblem(more), accepted);
}

void TestDownloadArguments::timeRange_data()
{
    // An empty problem means that the range is accepted; otherwise the full sentence is compared.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<double>("length"); // 0: unknown
    QTest::addColumn<QString>("problem");
    const QString order = "Start time must be before end time.";
    const QString past = "The time range goes past the end of the media (00:00:06).";
    QTest::newRow("none") << "" << "" << 0.0 << "";
    QTest::newRow("2 s") << "00:00:01" << "00:00:03" << 6.0 << "";
    // The end may equal the length: 6 of 6 seconds passes, while 7 of 6 is refused further down.
    QTest::newRow("to the very end") << "00:00:01" << "00:00:06" << 6.0 << "";
    QTest::newRow("unknown length") << "00:10:00" << "01:00:00" << 0.0 << "";
    QTest::newRow("end before start") << "00:00:05" << "00:00:02" << 0.0 << order;
    // Equal times are refused with the same sentence, since the range would be empty.
    QTest::newRow("end at start") << "00:00:02" << "00:00:02" << 0.0 << order;
    QTest::newRow("end beyond the length") << "00:00:01" << "00:00:07" << 6.0 << past;
    // The start is held against the length even when no end is given.
    QTest::newRow("start beyond the length") << "00:00:08" << "" << 6.0 << past;
    QTest::newRow("start in another shape") << "1:00" << "" << 0.0
                                            << "The start of the time range must be given as HH:MM:SS.";
    QTest::newRow("end in another shape") << "" << "00:00:3" << 0.0
                                          << "The end of the time range must be given as HH:MM:SS.";
}

void TestDownloadArguments::timeRange()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(double, length);
    QFETCH(QString, problem);
    // Without a known length the limit is not checked, which is why the "unknown length" row may
    // run to one hour.
    const std::optional<double> known = length > 0 ? std::optional<double>(length) : std::nullopt;
    QCOMPARE(timeRangeProblem(start, end, known).value_or(QString()), problem);
    MoreOptions more;
    more.rangeStart = start;
    more.rangeEnd = end;
    // Both ways to check must agree, so that the section reports the very sentence of the range
    // check, under its own title.
    const auto refused = moreOptionsProblem(more, known);
    QCOMPARE(refused ? refused->message : QString(), problem);
    if (refused)
        QCOMPARE(refused->title, QString("Invalid Time Range"));
}

// yt-dlp fetches one fragment at a time unless told; more than 16 is
// never asked of a server.
void TestDownloadArguments::parallelFragments_data()
{
    QTest::addColumn<int>("fragments");
    QTest::addColumn<QStringList>("tail");
    // With one fragment the option is left out, so the last two arguments are those that came
    // before it.
    QTest::newRow("one at a time") << 1 << QStringList{"-S", "lang,acodec:aac"}; // nothing after the selection
    QTest::newRow("the default") << 4 << QStringList{"--concurrent-fragments", "4"};
    QTest::newRow("the most") << 16 << QStringList{"--concurrent-fragments", "16"};
    // 40 is lowered to 16 without an error.
    QTest::newRow("past the most") << 40 << QStringList{"--concurrent-fragments", "16"};
}

void TestDownloadArguments::parallelFragments()
{
    QFETCH(int, fragments);
    QFETCH(QStringList, tail);
    DownloadOptions options;
    // The audio list ends with the -S pair and has no -f after it, which is what the first row
    // expects to find at the end.
    options.format = "MP3";
    options.more.parallelFragments = fragments;
    const QStringList args = ytdlp_arguments::build(options);
    QCOMPARE(args.mid(args.size() - 2), tail);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it,
// or the meta-object is missing at link time.
VEXLO_TEST_MAIN(TestDownloadArguments)
#include "tst_download_arguments.moc"
