#pragma once

#include "engine/audio_tracks.h"
#include "engine/download_request.h"
#include "engine/format_selection.h"
#include "engine/media_details.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoroTask>

#include <optional>

namespace vexlo {

class FormatTableModel;
class MediaDetailsFetcher;
class PlaylistEntriesModel;

// What the link in the main window holds, read by a probe shortly after the
// link was typed or pasted: title, picture, length, sizes, or a playlist's
// entries to choose from. A failure only says why; it never blocks Download.
class MediaDetailsModel : public QObject
{
    Q_OBJECT
public:
    enum class State { none, loading, shown, failed };

    explicit MediaDetailsModel(QObject *parent = nullptr);
    ~MediaDetailsModel() override;

    // The link field changed. A link that looks complete is probed after a
    // short pause; anything else clears the area and stops a running probe.
    void setLink(const QString &text, const DownloadRequest &connection);

    // A download starts: a probe still waiting out the pause is dropped, so
    // it neither competes with the download nor shows details of a link the
    // user did not wait for. A probe under way goes on.
    void dropPendingProbe();

    // Probes the link again at once, the picks gone: what it offers may
    // have changed since.
    void readAgain(const QString &text, const DownloadRequest &connection);

    State state() const { return m_state; }
    // The link the shown details (or failure) are of, trimmed.
    const QString &link() const { return m_link; }
    const std::optional<MediaDetails> &details() const { return m_details; }
    const QString &failure() const { return m_failure; }
    // The picture's bytes, undecoded (empty when there is none).
    const QByteArray &thumbnailData() const { return m_thumbnailData; }
    PlaylistEntriesModel *entries() const { return m_entries; }
    // A video's formats for the stream table, and the streams picked there
    // or in the audio-track picker.
    FormatTableModel *formatTable() const { return m_formatTable; }
    // The picks for a download of the link `text`: none unless the shown
    // details are that video's.
    FormatPicks picksFor(const QString &text) const;
    // The video's audio languages (none for a playlist or before details).
    QList<AudioTrack> audioTracks(const QString &codecPreference) const;
    // The track the download takes; empty: the selection's own choice.
    void pickAudioTrack(const QString &formatId);
    // True when the shown details are a playlist of the link `text`.
    bool isPlaylistOf(const QString &text) const;

    // "Live now (for 12 min)", "Starts at 21:30 (in 2 h 10 min)", "Was
    // live", or empty; kept current by liveLineChanged.
    QString liveLine() const;
    // The shown details are of the link `text` and say it is live now, or
    // that it starts later.
    bool isLiveOf(const QString &text) const;
    bool isUpcomingOf(const QString &text) const;
    // A live stream the site keeps from its beginning is recorded from
    // there ("From the start") or from now (the default).
    bool recordFromStart() const { return m_recordFromStart; }
    void setRecordFromStart(bool value) { m_recordFromStart = value; }

    // "Estimated size: 12 MB", or empty when the details do not tell.
    QString sizeText(const QString &format, const QString &videoQuality,
                     const QString &audioQuality) const;
    // "2160p is not offered: you get 720p.", or empty.
    QString qualityNote(const QString &format, const QString &videoQuality) const;

    // A link worth probing: http(s), a host, no blanks, and for the video
    // service a whole video or list id.
    static bool looksComplete(const QString &text);

    std::chrono::milliseconds pause{600};
    static constexpr qint64 maxThumbnailBytes = 4 * 1024 * 1024;
    std::chrono::milliseconds thumbnailTimeLimit{15000};

    MediaDetailsFetcher *fetcher() const { return m_fetcher; }

signals:
    void changed();
    void thumbnailChanged();
    void picksChanged();
    // The live line's time moved on.
    void liveLineChanged();

private:
    // The README's pictures show details without a probe.
    friend class MediaDetailsModelAccess;

    void startProbe();
    QCoro::Task<void> probe(QString link, DownloadRequest connection, quint64 generation);
    QCoro::Task<void> fetchThumbnail(QString url, DownloadRequest connection, quint64 generation);
    void show(MediaDetails details);
    void clear();
    bool liveIs(const QString &text, MediaDetails::Live live) const;

    MediaDetailsFetcher *m_fetcher;
    PlaylistEntriesModel *m_entries;
    FormatTableModel *m_formatTable;
    QTimer m_pauseTimer;
    QTimer m_liveTimer;
    QString m_pendingLink;
    DownloadRequest m_pendingConnection;
    quint64 m_generation = 0;

    State m_state = State::none;
    QString m_link;
    std::optional<MediaDetails> m_details;
    QString m_failure;
    QByteArray m_thumbnailData;
    bool m_recordFromStart = false;
};

} // namespace vexlo
