/*
 * Turns a link's formats into table rows and holds which of them are picked. setFormats reverses
 * the list, makes the texts for every row in advance and drops the old picks, so data() only looks
 * texts up. A pick is kept as a format id, not as a row number, and rowOf leads from the id back
 * to the row. pick() works out the new combination and hands it to setPicks, which stores it and
 * tells the views and the listeners.
 */
#include "main_window/format_table_model.h"

#include "engine/audio_tracks.h"

#include <cmath>

namespace vexlo {

namespace {

QString unknown() { return FormatTableModel::tr("unknown"); }

QString orUnknown(const QString &text) { return text.isEmpty() ? unknown() : text; }

QString resolutionText(const MediaFormat &f)
{
    if (!f.hasVideo)
        return FormatTableModel::tr("audio only");
    if (f.width > 0 && f.height > 0)
        return QStringLiteral("%1×%2").arg(f.width).arg(f.height);
    return f.height > 0 ? QStringLiteral("%1p").arg(f.height) : unknown();
}

QString bitrateText(const MediaFormat &f)
{
    // The format's own bitrate wins, and the audio bitrate stands in when there is none. A rate of
    // 128.6 shows as 129 kbit/s.
    const auto rate = f.bitrate ? f.bitrate : f.audioBitrate;
    return rate ? FormatTableModel::tr("%1 kbit/s").arg(std::lround(*rate)) : unknown();
}

// The order has to follow Column from idColumn on, since data() finds a text by the column number
// less one. What does not apply is blank or "none", what applies but is missing is "unknown": an
// audio stream has an empty frame rate, a video without one says "unknown". Four significant
// digits turn 23.976 into 23.98 and leave 30 as it is.
QStringList textsOf(const MediaFormat &f, const QLocale &locale)
{
    QString language = unknown();
    if (f.hasAudio) {
        language = audio_tracks::languageText(f.language, locale);
        // A preference between the two limits, such as -1, adds no mark to the language.
        if (f.languagePreference && *f.languagePreference >= 10)
            language += FormatTableModel::tr(" (original)");
        else if (f.languagePreference && *f.languagePreference <= -10)
            language += FormatTableModel::tr(" (descriptive)");
    }
    return {
        f.id.isEmpty() ? unknown() : media_details::oneLine(f.id),
        resolutionText(f),
        f.hasVideo && f.fps ? QString::number(*f.fps, 'g', 4) : (f.hasVideo ? unknown() : QString()),
        f.hasVideo ? orUnknown(f.dynamicRange) : QString(),
        f.hasVideo ? orUnknown(f.videoCodec) : FormatTableModel::tr("none"),
        f.hasAudio ? orUnknown(f.audioCodec) : FormatTableModel::tr("none"),
        f.hasAudio ? language : QString(),
        bitrateText(f),
        f.size ? media_details::sizeText(*f.size) : unknown(),
    };
}

} // namespace

FormatTableModel::FormatTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void FormatTableModel::setFormats(const QList<MediaFormat> &formats, const QLocale &locale)
{
    beginResetModel();
    // yt-dlp lists the worst first; the table starts with the best.
    m_formats = QList<MediaFormat>(formats.crbegin(), formats.crend());
    m_texts.clear();
    m_texts.reserve(m_formats.size());
    for (const MediaFormat &f : std::as_const(m_formats))
        m_texts.append(textsOf(f, locale));
    // The old picks name rows of the old list, so they go within the reset. picksChanged waits
    // until the reset has ended, when its listeners can ask for rows again.
    m_picks = {};
    endResetModel();
    emit picksChanged();
}

int FormatTableModel::rowOf(const QString &formatId) const
{
    if (formatId.isEmpty())
        return -1;
    // If two formats share an id, the upper row is the one found.
    for (int row = 0; row < m_formats.size(); ++row) {
        if (m_formats.at(row).id == formatId)
            return row;
    }
    return -1;
}

void FormatTableModel::setPicks(const FormatPicks &picks)
{
    m_picks = {};
    if (rowOf(picks.videoFormatId) >= 0)
        m_picks.videoFormatId = picks.videoFormatId;
    if (rowOf(picks.audioFormatId) >= 0)
        m_picks.audioFormatId = picks.audioFormatId;
    // The whole column is refreshed, because a new pick also unticks whatever row was picked
    // before.
    emit dataChanged(index(0, pickedColumn), index(rowCount() - 1, pickedColumn));
    emit picksChanged();
}

// A combined format replaces both picks, while a video stream replaces the video pick alone and
// leaves the audio. With video V and audio A picked, picking combined C leaves C alone; picking A
// after that drops C and leaves A, which still lacks a video.
void FormatTableModel::pick(int row)
{
    if (row < 0 || row >= m_formats.size() || !format_selection::isPickable(m_formats.at(row).id))
        return;
    const MediaFormat &f = m_formats.at(row);
    FormatPicks picks = m_picks;
    if (f.hasVideo && f.hasAudio) {
        picks = FormatPicks{f.id, {}};
    } else if (f.hasVideo) {
        picks.videoFormatId = f.id;
    } else {
        // An audio stream does not go with a combined format.
        const int video = rowOf(picks.videoFormatId);
        if (video >= 0 && m_formats.at(video).hasAudio)
            picks.videoFormatId.clear();
        picks.audioFormatId = f.id;
    }
    setPicks(picks);
}

bool FormatTableModel::isComplete(bool audioFormat) const
{
    const int video = rowOf(m_picks.videoFormatId);
    const bool audio = rowOf(m_picks.audioFormatId) >= 0;
    // A combined format is stored as the video pick, so its sound is found through the video's
    // row.
    const bool combined = video >= 0 && m_formats.at(video).hasAudio;
    if (audioFormat)
        return audio || combined;
    return combined || (video >= 0 && audio);
}

int FormatTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_formats.size());
}

int FormatTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Column::columns);
}

QVariant FormatTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_formats.size())
        return {};
    const MediaFormat &f = m_formats.at(index.row());
    if (index.column() == pickedColumn) {
        // An unset pick is an empty id, so without the first test a format that has no id would
        // show as picked.
        const bool picked = (!f.id.isEmpty()
                             && (f.id == m_picks.videoFormatId || f.id == m_picks.audioFormatId));
        if (role == Qt::CheckStateRole)
            return picked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return picked ? tr("picked") : tr("not picked");
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_texts.at(index.row()).at(index.column() - 1);
    return {};
}

QVariant FormatTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case pickedColumn: return tr("Use");
    case idColumn: return tr("ID");
    case resolutionColumn: return tr("Resolution");
    case frameRateColumn: return tr("Frame Rate");
    case rangeColumn: return tr("Range");
    case videoCodecColumn: return tr("Video Codec");
    case audioCodecColumn: return tr("Audio Codec");
    case languageColumn: return tr("Language");
    case bitrateColumn: return tr("Bitrate");
    case sizeColumn: return tr("Size");
    default: return {};
    }
}

} // namespace vexlo
