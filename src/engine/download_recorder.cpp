/*
 * Turns yt-dlp's output into download records. Arguments built around a marker make yt-dlp print
 * one JSON line per finished entry; the same marker must go to the constructor, since takeLine
 * recognises those lines by it. Entries gather in m_entries while file moves are applied to them,
 * and finish closes the list and announces each record.
 */
#include "engine/download_recorder.h"

#include "engine/ytdlp_manager.h"
#include "platform/line_stream.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace vexlo {

namespace {

// yt-dlp's own end of its standard output: the lines arrive in order with
// its other lines.
const QString recordFile = QStringLiteral("/dev/stdout");

} // namespace

// The stored marker includes the space that arguments puts before the JSON, so cutting off its
// length leaves bare JSON.
DownloadRecorder::DownloadRecorder(const DownloadRequest &request, QString link, QString marker,
                                   QString ytDlpVersion)
    : m_marker(std::move(marker) + u' '), m_entryStarted(QDateTime::currentDateTimeUtc())
{
    m_template.link = link.trimmed();
    m_template.options = DownloadRecord::withoutConnection(request.options());
    m_template.ytDlpVersion = std::move(ytDlpVersion);
}

QString DownloadRecorder::randomMarker()
{
    // Four 32-bit numbers, each padded to eight hex digits, give 32 digits after the prefix.
    QString word = QStringLiteral("vexlo-record-");
    for (int i = 0; i < 4; ++i)
        word += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    return word;
}

QStringList DownloadRecorder::arguments(const QString &marker)
{
    // --print would make yt-dlp quiet; --print-to-file leaves its output be.
    return {QStringLiteral("--print-to-file"),
            QStringLiteral("after_move:") + marker
                + QStringLiteral(" %(.{webpage_url,title,uploader,duration,filepath,id,extractor_key})j"),
            recordFile};
}

QString DownloadRecorder::take(const QString &piece)
{
    return LineStream::withoutLines(piece, [this](QStringView line) { return takeLine(line); });
}

namespace {

void applyMove(DownloadRecord &record, const RunFolder::Moved &moved)
{
    for (QString &file : record.files) {
        // Only the record's path is cleaned here, so moved.from has to arrive in clean form to
        // match.
        if (QDir::cleanPath(file) != moved.from)
            continue;
        file = moved.path;
        if (moved.wasAlreadyThere)
            record.outcome = DownloadRecord::Outcome::alreadyThere;
    }
}

} // namespace

bool DownloadRecorder::takeLine(QStringView line)
{
    if (!line.startsWith(m_marker)) {
        if (line.contains(u"has already been downloaded")) {
            // Remembered until the next marker line, which then becomes alreadyThere. The line
            // itself stays in the output.
            m_sawAlreadyDownloaded = true;
        } else if (const auto archived = YtdlpManager::archivedEntry(line.toString())) {
            // An entry skipped through the archive is recorded from this line alone, with the
            // archive's text as its title and no files.
            DownloadRecord record = base();
            record.title = *archived;
            record.outcome = DownloadRecord::Outcome::alreadyThere;
            m_entries << record;
            m_entryStarted = record.ended;
        }
        return false;
    }
    const QJsonObject entry =
        QJsonDocument::fromJson(line.mid(m_marker.size()).toUtf8()).object();
    DownloadRecord record = base();
    record.title = entry.value(QLatin1String("title")).toString();
    record.uploader = entry.value(QLatin1String("uploader")).toString();
    // A missing or non-numeric duration becomes -1, the record's value for not known.
    record.durationSeconds = entry.value(QLatin1String("duration")).toDouble(-1);
    // A playlist's entry is its own link; a single video keeps the one asked for.
    const QString page = entry.value(QLatin1String("webpage_url")).toString();
    if (m_template.options.downloadPlaylists && !page.isEmpty())
        record.link = page;
    const QString file = entry.value(QLatin1String("filepath")).toString();
    if (!file.isEmpty()) {
        record.files << file;
        // Keeps sizes parallel to files, one placeholder per path.
        record.sizes << -1;
    }
    const QString extractor = entry.value(QLatin1String("extractor_key")).toString().toLower();
    const QString id = entry.value(QLatin1String("id")).toString();
    if (!extractor.isEmpty() && !id.isEmpty())
        record.archiveId = extractor + u' ' + id;
    record.outcome = m_sawAlreadyDownloaded ? DownloadRecord::Outcome::alreadyThere
                                            : DownloadRecord::Outcome::saved;
    // Cleared so that the next entry does not inherit it.
    m_sawAlreadyDownloaded = false;
    // Moves reported before this line are replayed now; fileMoved handles those that come later.
    // This runs after the outcome is set, because a move may change it to alreadyThere.
    for (const RunFolder::Moved &moved : std::as_const(m_moved))
        applyMove(record, moved);
    m_entries << record;
    // The next entry is timed from the end of this one.
    m_entryStarted = record.ended;
    return true;
}

void DownloadRecorder::fileMoved(const RunFolder::Moved &moved)
{
    if (moved.from.isEmpty() || moved.path.isEmpty())
        return;
    m_moved << moved;
    for (DownloadRecord &record : m_entries)
        applyMove(record, moved);
}

DownloadRecord DownloadRecorder::base() const
{
    DownloadRecord record = m_template;
    record.started = m_entryStarted;
    record.ended = QDateTime::currentDateTimeUtc();
    return record;
}

QList<DownloadRecord> DownloadRecorder::finish(DownloadRecord::Outcome outcome,
                                               const QString &reason)
{
    // Empties m_entries, so a later call does not announce these records again.
    QList<DownloadRecord> records = std::exchange(m_entries, {});
    // A failure after two saved entries gives three records: the two keep their own outcomes and
    // the third carries the reason. A saved run that noted no entry still gets one record for the
    // link.
    if (outcome != DownloadRecord::Outcome::saved || records.isEmpty()) {
        DownloadRecord record = base();
        record.outcome = outcome;
        record.reason = reason;
        records << record;
    }
    for (const DownloadRecord &record : std::as_const(records))
        DownloadRecords::shared().add(record);
    return records;
}

} // namespace vexlo
