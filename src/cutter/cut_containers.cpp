/*
 * Tells which output formats can take a file's streams as they are, and words the reason when one
 * cannot. A fixed table lists the codecs of each format, and refused() compares a file with one
 * entry of it. formatsHolding() and whyNot() both rest on that comparison, so the formats offered
 * and the refusals explained cannot disagree. A file with no known codecs is never refused.
 */
#include "cutter/cut_containers.h"

#include <QCoreApplication>

namespace vexlo::cut_containers {

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(CutContainers)
};


// The codec names are compared as exact text, so they must be spelled as MediaInfo spells them.
struct Container
{
    const char *format;
    QStringList video; // empty: holds no video
    QStringList audio;
};

QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const QList<Container> &containers()
{
    // The order here is the order in which formats are offered to the user.
    static const QList<Container> table{
        {"mp4", words("h264 hevc mpeg4 av1 vp9"), words("aac mp3 ac3 eac3 alac opus flac")},
        {"mp3", {}, words("mp3")},
        {"m4a", {}, words("aac alac")},
        {"mov", words("h264 hevc mpeg4 prores mjpeg"), words("aac mp3 ac3 eac3 alac pcm")},
    };
    return table;
}

const Container *find(const QString &format)
{
    for (const Container &container : containers()) {
        if (format == QLatin1String(container.format))
            return &container;
    }
    return nullptr;
}

// The first stream the container cannot take, as "AAC audio" or "video".
QString refused(const Container &container, const MediaInfo &info)
{
    // Video is looked at first, so for a file with h264 and aac the MP3 entry answers "video" and
    // the audio is not mentioned.
    for (const QString &codec : info.videoCodecs) {
        if (container.video.isEmpty())
            return Texts::tr("video");
        // "other" is no codec name to show, so it gets a general wording in place of "OTHER
        // video".
        if (!container.video.contains(codec))
            return codec == QLatin1String("other") ? Texts::tr("this video")
                                                   : Texts::tr("%1 video").arg(codec.toUpper());
    }
    for (const QString &codec : info.audioCodecs) {
        if (!container.audio.contains(codec))
            return codec == QLatin1String("other") ? Texts::tr("this audio")
                                                   : Texts::tr("%1 audio").arg(codec.toUpper());
    }
    return {};
}

// With no codec listed there is nothing to judge by, so formatsHolding() offers every format and
// whyNot() stays silent.
bool unread(const MediaInfo &info)
{
    return info.videoCodecs.isEmpty() && info.audioCodecs.isEmpty();
}

} // namespace

QStringList formatsHolding(const MediaInfo &info)
{
    QStringList formats;
    for (const Container &container : containers()) {
        if (unread(info) || refused(container, info).isEmpty())
            formats << QLatin1String(container.format);
    }
    return formats;
}

QString whyNot(const QString &format, const MediaInfo &info)
{
    const Container *container = find(format);
    // An unknown format also gives an empty text, so an empty answer does not prove that the
    // format exists.
    if (!container || unread(info))
        return {};
    const QString stream = refused(*container, info);
    if (stream.isEmpty())
        return {};
    QStringList choices;
    // The refused format cannot turn up among the choices, as the same test has just failed for
    // it. For h264 with aac asked for as MP3, the choices are "MP4 or MOV"; for vp9 with pcm there
    // are none.
    for (const QString &other : formatsHolding(info))
        choices << other.toUpper();
    const QString text = Texts::tr("%1 cannot hold this file's %2 without converting it").arg(format.toUpper(), stream);
    if (choices.isEmpty())
        return Texts::tr("%1, and no other format can either.").arg(text);
    return Texts::tr("%1. Choose %2.").arg(text, choices.join(Texts::tr(" or ")));
}

} // namespace vexlo::cut_containers
