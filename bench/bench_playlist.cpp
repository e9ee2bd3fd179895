// Reading a long flat playlist listing: the time and the memory the parsed
// entries take, for listings in the shape yt-dlp prints for a feed and for
// YouTube, so the entry cap and the size bound can be judged.
#include "engine/media_details.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

using namespace vexlo;

namespace {

// Returns KiB, or -1 when statm cannot be opened. It reads Linux's /proc, so it works only there.
long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm counts resident pages, not bytes: with 4096-byte pages, 2560 pages
    // give 2560 * 4 = 10240 KiB. A missing field reads as 0.
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// Builds the JSON by plain concatenation. Nothing needs escaping, because the only values put in
// are numbers, padded ids and fixed thumbnail names.
QByteArray listing(int entries, bool youtube)
{
    QByteArray json = R"({"_type":"playlist","title":"Long","entries":[)";
    for (int i = 0; i < entries; ++i) {
        // The comma goes before every entry but the first, so the array never ends in one, which
        // JSON forbids.
        if (i > 0)
            json += ',';
        // Padding keeps ids distinct and 11 characters long: entry 42 becomes xxxxxxxxx42.
        const QByteArray id = QByteArray::number(i).rightJustified(11, 'x');
        if (youtube) {
            // The members of a YouTube flat entry, four thumbnails included.
            json += R"({"_type":"url","ie_key":"Youtube","id":")" + id
                + R"(","url":"https://www.youtube.com/watch?v=)" + id
                + R"(","title":"An entry of a long playlist, number )" + QByteArray::number(i)
                + R"(","description":null,"duration":254,"channel_id":"UCxxxxxxxxxxxxxxxxxxxxxx","channel":"A Channel","channel_url":"https://www.youtube.com/channel/UCxxxxxxxxxxxxxxxxxxxxxx","uploader":"A Channel","uploader_id":"@achannel","uploader_url":"https://www.youtube.com/@achannel","thumbnails":[)";
            for (const char *size : {"hqdefault", "mqdefault", "sddefault", "maxresdefault"})
                json += R"({"url":"https://i.ytimg.com/vi/)" + id + '/' + size
                    + R"(.jpg?sqp=-oaymwEbCKgBEF5IVfKriqkDDggBFQAAiEIYAXABwAEG&rs=AOn4CLAxxxxxxxxxxxxxxxxxxxxx","height":94,"width":168},)";
            // Each thumbnail was written with a comma after it; the last one must go before the
            // array closes.
            json.chop(1);
            json += R"(],"timestamp":null,"release_timestamp":null,"availability":null,"view_count":12345,"live_status":null,"channel_is_verified":null,"__x_forwarded_for_ip":null})";
        } else {
            json += R"({"_type":"url","ie_key":"Generic","id":"item-)" + QByteArray::number(i)
                + R"(","title":"Episode )" + QByteArray::number(i)
                + R"(","url":"https://example.org/episodes/)" + QByteArray::number(i) + ".mp4\"}";
        }
    }
    json += "]}";
    return json;
}

} // namespace

int main()
{
    std::printf("entry cap %d, listing bound %lld MB\n", media_details::maxEntries,
                qlonglong(media_details::maxJsonBytes / (1024 * 1024)));
    for (const bool youtube : {false, true}) {
        for (const int entries : {50000, 100000, 200000}) {
            const QByteArray json = listing(entries, youtube);
            ::malloc_trim(0);
            // The JSON text is built before this reading and lives past the second one, so its
            // buffer counts in both and cancels out of the difference.
            const long before = residentKilobytes();
            QElapsedTimer clock;
            clock.start();
            // The result has to stay alive until the second reading. It is freed when the loop
            // body ends, before the next listing's baseline is taken.
            MediaDetailsParse parsed = media_details::parse(json);
            // Read before the trim below, so that handing memory back is not timed as parsing.
            const qint64 ms = clock.elapsed();
            // What the kept entries hold, not what the allocator keeps.
            ::malloc_trim(0);
            const long after = residentKilobytes();
            // The refusal note comes from comparing sizes here, not from the parser's result. The
            // growth is whole MB, rounded toward zero: 1535 KiB prints as 1.
            std::printf("%s listing of %d entries: %.1f MB of JSON%s; parsed in %lld ms, "
                        "%d entries kept (%d listed), %ld MB more resident\n",
                        youtube ? "YouTube" : "feed", entries, json.size() / 1048576.0,
                        json.size() > media_details::maxJsonBytes ? " (over the bound: refused unread)" : "",
                        qlonglong(ms), int(parsed.details.entries.size()), parsed.details.entryCount,
                        (after - before) / 1024);
        }
    }
    return 0;
}
