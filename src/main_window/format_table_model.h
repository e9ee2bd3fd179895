#pragma once

#include "engine/format_selection.h"
#include "engine/media_details.h"

#include <QAbstractTableModel>
#include <QList>
#include <QLocale>
#include <QStringList>

namespace vexlo {

// Every format the details probe found, best first, with the video and the
// audio stream (or the one combined format) the user picked. The texts are
// made once when the formats are set, so a long table scrolls without work.
class FormatTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        pickedColumn,
        idColumn,
        resolutionColumn,
        frameRateColumn,
        rangeColumn,
        videoCodecColumn,
        audioCodecColumn,
        languageColumn,
        bitrateColumn,
        sizeColumn,
        columns
    };

    explicit FormatTableModel(QObject *parent = nullptr);

    void setFormats(const QList<MediaFormat> &formats, const QLocale &locale = QLocale());
    const MediaFormat &format(int row) const { return m_formats.at(row); }

    const FormatPicks &picks() const { return m_picks; }
    // Picks kept only where they name a row of the table.
    void setPicks(const FormatPicks &picks);
    // Picks the row as the video (a combined one alone) or the audio stream.
    void pick(int row);
    // A download can use the picks: a combined format, or a video and an
    // audio stream; for an audio format any one stream with audio.
    bool isComplete(bool audioFormat) const;
    // The row a format id is on, or -1.
    int rowOf(const QString &formatId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void picksChanged();

private:
    QList<MediaFormat> m_formats;
    QList<QStringList> m_texts; // per row, per column after the picked one
    FormatPicks m_picks;
};

} // namespace vexlo
