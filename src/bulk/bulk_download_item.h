#pragma once

#include "engine/download_options.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace vexlo {

// One entry of the bulk queue. A value: copied on assignment, identified by
// its id for its whole life.
struct BulkDownloadItem
{
    // Paused: ended by a Pause (or by the application's end while it ran);
    // its partial files wait in its kept run folder for a Resume.
    enum class DownloadStatus { pending, downloading, completed, failed, cancelled, paused };

    QUuid id;
    QString url;
    DownloadStatus status = DownloadStatus::pending;
    double progress = 0;
    QString format;
    QString videoQuality;
    QString audioQuality;
    // The codec preference and preferred audio language in force when the
    // entry was added; a run keeps them. Empty (a queue from before they
    // existed): the most compatible codecs and the original language.
    QString codecPreference;
    QString audioLanguage;
    // What the link is called, once known (a probe or the playlist it came
    // from); empty until then. Stored only when known.
    QString title;
    // yt-dlp's own form of `url` with the data it smuggled into a playlist's
    // entry for itself; given to yt-dlp, never shown. Empty when it is `url`.
    QString ytDlpURL;
    // The output folder where it last started and the name of the kept run
    // folder there that holds its partial files (its id, or the name of the
    // batch it ran in): a Resume goes on there. Empty until it first starts.
    QString keptIn;
    QString keptName;
    // Why it failed, or a word on how it ended ("Already downloaded"); shown
    // in the queue, not stored.
    QString detail;

    // A pending entry with a fresh id.
    static BulkDownloadItem make(const QString &url, const QString &format,
                                 const QString &videoQuality, const QString &audioQuality);

    // The same with every choice of `options` an entry keeps.
    static BulkDownloadItem make(const QString &url, const DownloadOptions &options);

    // "Pending", "Downloading", "Completed", "Failed", "Cancelled", "Paused".
    static QString statusText(DownloadStatus status);
    static std::optional<DownloadStatus> statusFromText(const QString &text);
    // Every case, in declaration order.
    static const QList<DownloadStatus> &allStatuses();

    // The quality the entry downloads with: the video one for "MP4".
    QString shownQuality() const;
    // The canonical 36-character upper-case form of the id.
    QString idText() const;
    // The link yt-dlp is given.
    const QString &ytDlpLink() const { return ytDlpURL.isEmpty() ? url : ytDlpURL; }

    // Equal in what is stored; the detail is a note of this session.
    bool operator==(const BulkDownloadItem &other) const
    {
        return id == other.id && url == other.url && status == other.status
            && progress == other.progress && format == other.format
            && videoQuality == other.videoQuality && audioQuality == other.audioQuality
            && codecPreference == other.codecPreference && audioLanguage == other.audioLanguage
            && ytDlpURL == other.ytDlpURL && keptIn == other.keptIn
            && keptName == other.keptName;
    }
};

using DownloadStatus = BulkDownloadItem::DownloadStatus;

// The stored form of the queue: one compact JSON array of seven-member
// objects, slashes escaped; a member "title" where a title is known,
// "ytDlpURL" where yt-dlp's form of the link differs from "url", and
// "keptIn" and "keptName" once it has started.
namespace bulk_queue_codec {

struct Decoded
{
    QList<BulkDownloadItem> items;
    QString error; // empty when the data was read
};

// Fails (returns an error text) only for a progress that JSON cannot hold.
struct Encoded
{
    QByteArray data;
    QString error;
};

Encoded encode(const QList<BulkDownloadItem> &items);
// One entry's object, as encode() writes it; empty when its progress
// cannot be written as JSON.
QByteArray encodeEntry(const BulkDownloadItem &item);
// The array of objects made by encodeEntry(), as encode() writes it.
QByteArray joinEntries(const QList<QByteArray> &entries);
// Accepts any valid JSON; all seven members are required, "title" is
// optional (a string), others are ignored.
Decoded decode(const QByteArray &data);

} // namespace bulk_queue_codec

} // namespace vexlo
