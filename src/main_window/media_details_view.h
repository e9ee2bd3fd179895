#pragma once

#include <QFrame>

class QComboBox;
class QLabel;

namespace vexlo {

class MediaDetailsModel;
class PlaylistPickerView;
class SegmentControl;
class ThumbnailImage;

// The details area under the link: picture, title, uploader, length and the
// estimated size for the chosen format and quality; for a playlist its
// entries to choose from; a probe's failure in plain words.
class MediaDetailsView : public QFrame
{
    Q_OBJECT
public:
    MediaDetailsView(MediaDetailsModel *details, QWidget *parent = nullptr);

    // The main window's choice, for the size line and the quality note.
    void setChoice(const QString &format, const QString &videoQuality,
                   const QString &audioQuality);
    // The codec preference and preferred language, for the audio-track picker.
    void setTrackPreferences(const QString &codecPreference, const QString &preferredLanguage);
    // Marks the qualities the video does not offer in the quality list.
    void markQualities(QComboBox *videoQualityPicker) const;

    PlaylistPickerView *picker() const { return m_picker; }
    // The audio-track picker, then the playlist picker's controls.
    QList<QWidget *> focusOrder() const;
    // The height of a video's details, its picture's row: what the window
    // keeps free for them before a link is read.
    int restingHeight() const;

private:
    void refresh();
    void refreshByline();
    void updateSize();
    void updateAudioTracks();

    MediaDetailsModel *m_details;
    SegmentControl *m_liveChoice = nullptr;
    ThumbnailImage *m_thumbnail;
    QLabel *m_title;
    QLabel *m_byline;
    QLabel *m_size;
    QLabel *m_message;
    PlaylistPickerView *m_picker;
    QWidget *m_audioTrackRow;
    QComboBox *m_audioTrack;
    QString m_codecPreference;
    QString m_preferredLanguage;
    QString m_format;
    QString m_videoQuality;
    QString m_audioQuality;
};

} // namespace vexlo
