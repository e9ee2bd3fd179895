/*
 * Lays out the details area and fills it from a MediaDetailsModel, whose state the widgets mirror.
 * The constructor builds the rows, connects the model's signals and ends with one refresh, so the
 * area agrees with the model from the start. The model's changed signal runs refresh, which sets
 * what is visible and then calls refreshByline, updateAudioTracks and updateSize; the narrower
 * signals go straight to the parts they concern. Picks made here travel back through the model's
 * setters, while the format, quality and language choices come in through setChoice and
 * setTrackPreferences.
 */
#include "main_window/media_details_view.h"

#include "engine/audio_tracks.h"
#include "engine/media_details.h"
#include "main_window/media_details_model.h"
#include "main_window/playlist_entries_model.h"
#include "main_window/playlist_picker_view.h"
#include "ui/appearance.h"
#include "ui/segment_control.h"
#include "ui/thumbnail_image.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlo {

namespace {

// One line whatever the text holds; too long a line ends in "...". Plain
// text, so markup in a title shows as written.
QLabel *lineLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    // Ignored drops the text's own width from the layout, so a long title cannot widen the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

void setElided(QLabel *label, const QString &text)
{
    // The label's text may be shortened below, so the whole text is kept in the tooltip and in the
    // "fullText" property.
    label->setToolTip(text);
    label->setProperty("fullText", text);
    // Before the first layout a label's width says little, so the text is cut for at least 380
    // pixels: a label 100 wide is cut for 380, one 600 wide for 600.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight,
                                                   qMax(label->width(), 380)));
}

} // namespace

MediaDetailsView::MediaDetailsView(MediaDetailsModel *details, QWidget *parent)
    : QFrame(parent), m_details(details)
{
    setObjectName(QStringLiteral("mediaDetails"));
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    m_thumbnail = new ThumbnailImage(QSize(128, 72), this);
    m_thumbnail->setObjectName(QStringLiteral("mediaThumbnail"));
    m_thumbnail->setVisible(false);
    top->addWidget(m_thumbnail, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = lineLabel(this);
    m_title->setObjectName(QStringLiteral("mediaTitle"));
    m_title->setFont(headlineFont());
    m_byline = lineLabel(this);
    m_byline->setObjectName(QStringLiteral("mediaByline"));
    m_size = lineLabel(this);
    m_size->setObjectName(QStringLiteral("mediaSize"));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("mediaMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    for (QLabel *label : {m_byline, m_size, m_message})
        label->setFont(captionFont());
    texts->addWidget(m_title);
    texts->addWidget(m_byline);
    texts->addWidget(m_size);
    texts->addWidget(m_message);
    m_audioTrackRow = new QWidget(this);
    auto *trackLine = new QHBoxLayout(m_audioTrackRow);
    trackLine->setContentsMargins(0, 0, 0, 0);
    trackLine->setSpacing(6);
    auto *trackLabel = new QLabel(tr("Audio track:"), m_audioTrackRow);
    trackLabel->setFont(captionFont());
    m_audioTrack = new QComboBox(m_audioTrackRow);
    m_audioTrack->setObjectName(QStringLiteral("audioTrackPicker"));
    m_audioTrack->setAccessibleName(tr("Audio track"));
    m_audioTrack->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    trackLabel->setBuddy(m_audioTrack);
    trackLine->addWidget(trackLabel);
    trackLine->addWidget(m_audioTrack);
    trackLine->addStretch(1);
    m_audioTrackRow->setVisible(false);
    texts->addWidget(m_audioTrackRow);
    m_liveChoice = new SegmentControl({tr("From now"), tr("From the start")},
                                      tr("Record the live stream"), this);
    m_liveChoice->setObjectName(QStringLiteral("liveFromStartChoice"));
    m_liveChoice->setCurrentText(tr("From now"));
    m_liveChoice->setVisible(false);
    texts->addWidget(m_liveChoice, 0, Qt::AlignLeft);
    // A segment is known by its translated text, so the same tr() strings must be used where the
    // control is built, here and in refresh.
    connect(m_liveChoice, &SegmentControl::activated, this, [this](const QString &text) {
        m_details->setRecordFromStart(text == tr("From the start"));
    });
    texts->addStretch(1);
    top->addLayout(texts, 1);
    column->addLayout(top);
    // The picker works on the model's own entries object, so the check marks live there and not in
    // this view.
    m_picker = new PlaylistPickerView(details->entries(), this);
    column->addWidget(m_picker);

    connect(details, &MediaDetailsModel::changed, this, &MediaDetailsView::refresh);
    // A pick changes both the current audio track and the size line, which names picked streams in
    // place of an estimate.
    connect(details, &MediaDetailsModel::picksChanged, this, [this] {
        updateAudioTracks();
        updateSize();
    });
    // QComboBox sends activated on a user's choice, not on setCurrentIndex, so refilling the box
    // in updateAudioTracks does not write a pick back to the model.
    connect(m_audioTrack, &QComboBox::activated, this, [this](int index) {
        m_details->pickAudioTrack(m_audioTrack->itemData(index).toString());
    });
    connect(details, &MediaDetailsModel::liveLineChanged, this, &MediaDetailsView::refreshByline);
    connect(details, &MediaDetailsModel::thumbnailChanged, this,
            [this] { m_thumbnail->setImageData(m_details->thumbnailData()); });
    refresh();
}

QList<QWidget *> MediaDetailsView::focusOrder() const
{
    return QList<QWidget *>{m_audioTrack} + m_picker->focusOrder();
}

int MediaDetailsView::restingHeight() const
{
    // Reads the picture's minimum height, which holds while the picture is hidden too. The frame
    // counts at top and bottom: a picture 72 high with margins of 8 and a frame 1 wide gives 72 +
    // 8 + 8 + 2 = 90.
    const QMargins margins = layout()->contentsMargins();
    return m_thumbnail->minimumHeight() + margins.top() + margins.bottom() + 2 * frameWidth();
}

void MediaDetailsView::setChoice(const QString &format, const QString &videoQuality,
                                  const QString &audioQuality)
{
    // Kept, because updateSize runs again on the model's signals, when the main window's choice is
    // not at hand.
    m_format = format;
    m_videoQuality = videoQuality;
    m_audioQuality = audioQuality;
    updateSize();
}

void MediaDetailsView::setTrackPreferences(const QString &codecPreference,
                                           const QString &preferredLanguage)
{
    // Filling the box starts by clearing it, so unchanged preferences leave it alone.
    if (codecPreference == m_codecPreference && preferredLanguage == m_preferredLanguage)
        return;
    m_codecPreference = codecPreference;
    m_preferredLanguage = preferredLanguage;
    updateAudioTracks();
}

void MediaDetailsView::updateAudioTracks()
{
    const QList<AudioTrack> tracks = m_details->audioTracks(m_codecPreference);
    const bool choice = audio_tracks::offersChoice(tracks);
    m_audioTrackRow->setVisible(choice);
    // Cleared before the early return, so a hidden box does not hold on to the tracks of an
    // earlier link.
    m_audioTrack->clear();
    if (!choice)
        return;
    // Asking with the model's own link gets the picks that belong to the details now shown.
    const QString picked = m_details->picksFor(m_details->link()).audioFormatId;
    // The preferred language sets the starting row and an explicit pick overrides it: with row 2
    // preferred and the track in row 0 picked, row 0 becomes current. A picked id that is not in
    // the list leaves the preferred row.
    qsizetype current = audio_tracks::preferredIndex(tracks, m_preferredLanguage);
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        m_audioTrack->addItem(audio_tracks::label(tracks.at(i)), tracks.at(i).formatId);
        if (!picked.isEmpty() && tracks.at(i).formatId == picked)
            current = i;
    }
    m_audioTrack->setCurrentIndex(int(current));
}

void MediaDetailsView::refresh()
{
    const MediaDetailsModel::State state = m_details->state();
    setVisible(state != MediaDetailsModel::State::none);
    m_thumbnail->setImageData(m_details->thumbnailData());
    const auto &details = m_details->details();
    const bool playlist = details && details->kind == MediaDetails::Kind::playlist;
    m_picker->setVisible(playlist);
    // The message takes the place of title and byline while loading and after a failure. The size
    // line is not switched here, since updateSize also hides it when it has nothing to say.
    m_message->setVisible(state != MediaDetailsModel::State::shown);
    m_title->setVisible(state == MediaDetailsModel::State::shown);
    m_byline->setVisible(state == MediaDetailsModel::State::shown);
    if (state == MediaDetailsModel::State::loading)
        m_message->setText(tr("Reading the link's details..."));
    else if (state == MediaDetailsModel::State::failed)
        m_message->setText(tr("No details for this link: %1").arg(m_details->failure()));
    if (details)
        setElided(m_title, details->title.isEmpty() ? m_details->link() : details->title);
    // The site keeps the stream from its beginning: the user says where the
    // recording starts.
    m_liveChoice->setVisible(state == MediaDetailsModel::State::shown && details
                             && details->liveFromStartOffered);
    m_liveChoice->setCurrentText(m_details->recordFromStart() ? tr("From the start")
                                                              : tr("From now"));
    refreshByline();
    updateAudioTracks();
    updateSize();
}

// Kept apart from refresh because the live line moves with the clock while the details stay the
// same; a tick then rewrites this one label.
void MediaDetailsView::refreshByline()
{
    const auto &details = m_details->details();
    if (!details)
        return;
    QStringList byline;
    if (!details->uploader.isEmpty())
        byline << details->uploader;
    const QString live = m_details->liveLine();
    // The larger of the stated count and the entries read is shown: 250 stated with 100 read gives
    // 250, 0 stated with 30 read gives 30. A playlist shows no live line.
    if (details->kind == MediaDetails::Kind::playlist)
        byline << tr("Playlist of %1 entries")
                      .arg(std::max<qsizetype>(details->entryCount, details->entries.size()));
    else if (!live.isEmpty())
        byline << live;
    // Parts that are empty or unknown are left out, so the dots stand only between texts that
    // exist.
    if (details->kind == MediaDetails::Kind::video && details->duration)
        byline << media_details::durationText(*details->duration);
    setElided(m_byline, byline.join(QStringLiteral(" \u00b7 ")));
}

void MediaDetailsView::updateSize()
{
    QStringList parts;
    const FormatPicks picks = m_details->picksFor(m_details->link());
    // The picked video stream decides: with an audio track alone picked, the estimate and the
    // quality note still show. Video 137 with audio 140 reads "137+140", and video 137 alone reads
    // "137".
    if (!picks.videoFormatId.isEmpty()) {
        // The quality has no say: what was picked is what comes.
        const QString both = picks.audioFormatId.isEmpty()
            ? picks.videoFormatId
            : picks.videoFormatId + u'+' + picks.audioFormatId;
        parts << tr("Streams picked: %1").arg(both);
    } else {
        const QString size = m_details->sizeText(m_format, m_videoQuality, m_audioQuality);
        if (!size.isEmpty())
            parts << size;
        const QString note = m_details->qualityNote(m_format, m_videoQuality);
        if (!note.isEmpty())
            parts << note;
    }
    m_size->setVisible(!parts.isEmpty() && m_details->state() == MediaDetailsModel::State::shown);
    setElided(m_size, parts.join(QStringLiteral("  ")));
}

// Each item's data holds the stored value and its text is just for show. The text is built anew
// from the data on every call, so notes do not pile up and a note from an earlier video goes away.
void MediaDetailsView::markQualities(QComboBox *picker) const
{
    const auto &details = m_details->details();
    for (int i = 0; i < picker->count(); ++i) {
        const QString value = picker->itemData(i).toString();
        QString shown = value == QLatin1String("Highest Available") ? tr("Highest")
            : value == QLatin1String("Lowest Available")            ? tr("Lowest")
            : value == QLatin1String("Best")                        ? tr("Best")
                                                                    : value;
        // Without details, or for a playlist, the plain label is set.
        if (details && details->kind == MediaDetails::Kind::video
            && !media_details::offersQuality(*details, value)) {
            // The note needs a height to name, so an empty result leaves the label plain. With
            // 2160p missing and 720 delivered, the item reads "2160p (not offered, gives 720p)".
            if (const auto height = media_details::deliveredHeight(*details, value))
                shown += tr(" (not offered, gives %1p)").arg(*height);
        }
        picker->setItemText(i, shown);
    }
}

} // namespace vexlo
