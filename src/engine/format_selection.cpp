#include "engine/format_selection.h"

#include "engine/download_request.h"
#include "engine/media_details.h"

#include <QRegularExpression>

namespace vexlo::format_selection {

namespace {

// One way to get a file: a video stream merged with an audio stream, or
// one format that holds both.
struct Alternative
{
    QString video;
    QString audio; // empty: `video` is a single format
};

// The quality's own selection, as the presets have always meant it.
QList<Alternative> qualityAlternatives(const QString &quality)
{
    if (quality == QLatin1String("Best"))
        return {{QStringLiteral("bv*"), QStringLiteral("ba")}, {QStringLiteral("b"), {}}};
    if (quality == QLatin1String("Lowest Available"))
        return {{QStringLiteral("wv*"), QStringLiteral("wa")}, {QStringLiteral("w"), {}}};
    const int cap = quality.endsWith(u'p') ? quality.chopped(1).toInt() : 0;
    if (cap > 0) {
        // "<=?" keeps formats of unknown height, such as a direct file link;
        // a source offering nothing that low gives its lowest instead.
        const QString filter = QStringLiteral("[height<=?%1]").arg(cap);
        return {{QStringLiteral("bestvideo") + filter, QStringLiteral("bestaudio")},
                {QStringLiteral("best") + filter, {}},
                {QStringLiteral("wv*"), QStringLiteral("ba")},
                {QStringLiteral("w"), {}}};
    }
    return {{QStringLiteral("bestvideo"), QStringLiteral("bestaudio")}, {QStringLiteral("best"), {}}};
}

QString languageFilter(const QString &tag)
{
    return tag.isEmpty() ? QString() : QStringLiteral("[language^=%1]").arg(tag);
}

QString joined(const QList<Alternative> &alternatives)
{
    QStringList parts;
    for (const Alternative &a : alternatives)
        parts << (a.audio.isEmpty() ? a.video : a.video + u'+' + a.audio);
    return parts.join(u'/');
}

// Each alternative tried first with the preferred language, then as it is.
QList<Alternative> preferring(const QList<Alternative> &alternatives, const QString &filter)
{
    if (filter.isEmpty())
        return alternatives;
    QList<Alternative> result;
    for (const Alternative &a : alternatives) {
        if (a.audio.isEmpty())
            result << Alternative{a.video + filter, {}};
        else
            result << Alternative{a.video, a.audio + filter};
        result << a;
    }
    return result;
}

// The quality's video with exactly the picked audio; nothing without it.
QList<Alternative> withAudio(const QList<Alternative> &alternatives, const QString &audioId)
{
    QList<Alternative> result;
    for (const Alternative &a : alternatives) {
        if (!a.audio.isEmpty())
            result << Alternative{a.video, audioId};
    }
    return result;
}

QString videoSelector(const FormatChoice &choice, const QString &language)
{
    const FormatPicks &picks = choice.picks;
    if (!picks.videoFormatId.isEmpty())
        return picks.audioFormatId.isEmpty() ? picks.videoFormatId
                                             : picks.videoFormatId + u'+' + picks.audioFormatId;
    const QList<Alternative> quality = qualityAlternatives(choice.videoQuality);
    if (!picks.audioFormatId.isEmpty())
        return joined(withAudio(quality, picks.audioFormatId));
    return joined(preferring(quality, languageFilter(language)));
}

// Empty: yt-dlp's own choice for extracting audio ("bestaudio/best").
QString audioSelector(const FormatChoice &choice, const QString &language)
{
    const FormatPicks &picks = choice.picks;
    if (!picks.audioFormatId.isEmpty())
        return picks.audioFormatId;
    if (!picks.videoFormatId.isEmpty())
        return picks.videoFormatId;
    if (language.isEmpty())
        return {};
    const QString filter = languageFilter(language);
    return QStringLiteral("ba%1/ba/b%1/b").arg(filter);
}

} // namespace

QString sortText(const QString &codecPreference, bool audio)
{
    const QStringList &values = download_values::codecPreferences();
    if (codecPreference == values.at(1))
        return QStringLiteral("lang");
    if (codecPreference == values.at(2))
        return audio ? QStringLiteral("lang,acodec:opus")
                     : QStringLiteral("lang,res,fps,+hdr,vcodec:av01,acodec:opus");
    // The most compatible, also for a value this version does not know.
    return audio ? QStringLiteral("lang,acodec:aac") : QStringLiteral("lang,vcodec:h264,res,acodec:aac");
}

QString preferredLanguageTag(const QString &text)
{
    const QString tag = media_details::languageTag(text);
    if (tag.isEmpty())
        return {};
    QStringList parts = tag.split(u'-');
    parts[0] = parts[0].toLower();
    for (qsizetype i = 1; i < parts.size(); ++i)
        parts[i] = parts[i].size() == 2 ? parts[i].toUpper() : parts[i];
    return parts.join(u'-');
}

bool isPickable(const QString &formatId)
{
    // What yt-dlp's own ids are made of; its selector words are no ids.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_.:=~-]{1,80}$"));
    static const QRegularExpression word(
        QStringLiteral("^(b|w|best|worst|(b|w|best|worst)(v|a|video|audio)\\*?|all|mergeall)$"));
    return shape.match(formatId).hasMatch() && !word.match(formatId).hasMatch();
}

QStringList arguments(const FormatChoice &choice)
{
    const bool audio = download_values::isAudioFormat(choice.format);
    const QString language = preferredLanguageTag(choice.preferredLanguage);
    QStringList args{QStringLiteral("-S"), sortText(choice.codecPreference, audio)};
    const QString selector = audio ? audioSelector(choice, language) : videoSelector(choice, language);
    if (!selector.isEmpty())
        args << QStringLiteral("-f") << selector;
    return args;
}

} // namespace vexlo::format_selection
