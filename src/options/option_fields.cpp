/*
 * Describes each download option as a row of data, so that controls, defaults and checks of stored
 * values can work from one table. A row reaches its member through a getter and setter that
 * convert between the member's type and a stored form of bool, int or text. The table is built on
 * first use and then stays unchanged, which lets other code hold pointers to its rows. Values from
 * the settings file go through readOptionValue() first, because the setters convert without
 * checking. Default options are made by running each row's fallback through its setter.
 */
#include "options/option_fields.h"

#include "engine/download_request.h"
#include "engine/format_selection.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QUrl>

namespace vexlo {

namespace {

namespace values = more_option_values;

// Conversions between a member and its stored form.
QVariant stored(bool value) { return value; }
QVariant stored(int value) { return value; }
QVariant stored(const QString &value) { return value; }
// A list is stored as one text with commas, so a key must not contain a comma itself.
QVariant stored(const QStringList &value) { return value.join(QLatin1Char(',')); }
// Enums are stored by key rather than by number, so reordering the enumerators does not change
// what a stored value means.
QVariant stored(SubtitleMode value) { return values::keyOf(value); }
QVariant stored(SponsorBlockMode value) { return values::keyOf(value); }
QVariant stored(FileNamePattern value) { return values::keyOf(value); }

void take(const QVariant &from, bool &to) { to = from.toBool(); }
// A value that is no number becomes 0 without an error; the check belongs to readOptionValue().
void take(const QVariant &from, int &to) { to = from.toInt(); }
void take(const QVariant &from, QString &to) { to = from.toString(); }
void take(const QVariant &from, QStringList &to)
{
    const QString text = from.toString();
    // Splitting an empty text would give a list with one empty entry, so "nothing chosen" is
    // handled apart.
    to = text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}
void take(const QVariant &from, SubtitleMode &to) { to = values::subtitleModeOf(from.toString()); }
void take(const QVariant &from, SponsorBlockMode &to) { to = values::sponsorBlockModeOf(from.toString()); }
void take(const QVariant &from, FileNamePattern &to) { to = values::fileNamePatternOf(from.toString()); }

// A row on a member of DownloadOptions, or on a member of one of its parts.
template<typename T>
OptionField on(T DownloadOptions::*member)
{
    OptionField field;
    // The member's type picks the overloads of stored() and take() at compile time, so a member of
    // a new type needs one of each.
    field.get = [member](const DownloadOptions &options) { return stored(options.*member); };
    field.set = [member](DownloadOptions &options, const QVariant &value) { take(value, options.*member); };
    return field;
}

// Reaches one level deeper: the first pointer selects the part inside DownloadOptions, the second
// the member inside that part.
template<typename Part, typename T>
OptionField on(Part DownloadOptions::*part, T Part::*member)
{
    OptionField field;
    field.get = [part, member](const DownloadOptions &options) { return stored(options.*part.*member); };
    field.set = [part, member](DownloadOptions &options, const QVariant &value) {
        take(value, options.*part.*member);
    };
    return field;
}

// Adds the columns that all rows fill in to the accessors made by on(). Limits, choices,
// conditions and flags keep their defaults until the caller sets them on the finished row.
template<typename Access>
OptionField row(Access access, const char *key, const char *label, OptionKind kind, QVariant fallback,
                OptionStore store, OptionGroup group, const char *controlName)
{
    OptionField field = std::move(access);
    field.key = QString::fromLatin1(key);
    // Only the pointer is kept, so the label must outlive the table, as a string literal does.
    field.label = label;
    field.kind = kind;
    field.fallback = std::move(fallback);
    field.store = store;
    field.group = group;
    field.controlName = QString::fromLatin1(controlName);
    return field;
}

// For choices whose key is also their label, such as "1080p": changing the wording of one changes
// what is stored.
QList<OptionValue> plainChoices(const QStringList &keys)
{
    QList<OptionValue> choices;
    for (const QString &key : keys)
        choices << OptionValue{key, key};
    return choices;
}

// Only an http(s) address is handed to yt-dlp; anything else leaves its own.
std::optional<QVariant> serviceAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    // An empty text is accepted as "no address", which differs from the empty optional that
    // refuses a text.
    if (trimmed.isEmpty())
        return QVariant(QString());
    // Strict mode refuses a malformed address instead of repairing it.
    const QUrl url(trimmed, QUrl::StrictMode);
    // QUrl lowercases the scheme, so "HTTPS" passes too. A host name without a scheme, or an ftp
    // address, is refused, and so is a URL that parses but names no host.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty())
        return QVariant(url.toString());
    return std::nullopt;
}

// A language tag ("fr", "pt-BR") or nothing: the original language.
std::optional<QVariant> audioLanguage(const QString &text)
{
    // Tested before the tag is worked out, because further down an empty tag means that the text
    // was refused.
    if (text.trimmed().isEmpty())
        return QVariant(QString());
    const QString tag = format_selection::preferredLanguageTag(text);
    if (tag.isEmpty())
        return std::nullopt;
    return QVariant(tag);
}

// The codec preferences' labels, for the translation template.
[[maybe_unused]] const char *const codecPreferenceLabels[] = {
    QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Most compatible (H.264/AAC)"),
    QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Best quality (any codec)"),
    QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Smallest (AV1/VP9/Opus where offered)"),
};

// Builds the table row by row: on() ties a row to its member, row() fills the common columns, and
// fields.last() then adjusts the row just appended. Those adjustments must stay directly below
// their row, or they would change another one. The order of the rows is also the order of display.
QList<OptionField> makeFields()
{
    using K = OptionKind;
    using S = OptionStore;
    using G = OptionGroup;
    using D = DownloadOptions;
    using M = MoreOptions;
    // Shortens the two-step access: more(&M::subtitles) stands for on(&D::more, &M::subtitles).
    const auto more = [](auto member) { return on(&D::more, member); };
    const auto browser = [](auto member) { return on(&D::browserCookies, member); };
    QList<OptionField> fields;

    // Each launch starts from these.
    fields << row(on(&D::format), "Format", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Format"), K::choice, QStringLiteral("MP3"),
                  S::never, G::choice, "formatPicker");
    fields.last().choices = plainChoices(download_values::formats());
    fields << row(on(&D::videoQuality), "VideoQuality", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Video Quality"), K::choice,
                  QStringLiteral("1080p"), S::never, G::choice, "videoQualityPicker");
    fields.last().choices = plainChoices(download_values::videoQualities());
    fields << row(on(&D::audioQuality), "AudioQuality", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Audio Quality"), K::choice,
                  QStringLiteral("192k"), S::never, G::choice, "audioQualityPicker");
    fields.last().choices = plainChoices(download_values::audioQualities());
    // Only the bulk window keeps a chosen folder ("bulkDownloadOutputPath").
    fields << row(on(&D::outputPath), "DownloadOutputPath", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Output Path"), K::text,
                  app_paths::downloadsFolderPath(), S::onPickWhereKept, G::choice, "outputPathField");
    fields << row(on(&D::downloadPlaylists), "DownloadPlaylists", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Download Playlists"),
                  K::toggle, false, S::never, G::actions, "playlistToggle");

    // Connection.
    fields << row(on(&D::useProxy), "UseProxy", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Use Proxies"), K::toggle, false, S::atStart,
                  G::connection, "useProxyToggle");
    fields << row(on(&D::proxyURL), "ProxyURL", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Proxies"), K::text, QString(), S::atStart,
                  G::connection, "proxyField");
    fields.last().secret = true;
    // The condition reads another row's member, so switching the proxy off disables this field but
    // keeps its text.
    fields.last().enabledWhen = [](const D &options) { return options.useProxy; };
    fields.last().hint = QStringLiteral("http://proxy.example.com:8080, socks5://proxy.example.net:1080");
    fields.last().width = 455;
    fields << row(on(&D::useCookies), "UseCookies", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Use cookies.txt"), K::toggle, false,
                  S::atStart, G::connection, "useCookiesToggle");
    fields << row(on(&D::cookiesFilePath), "CookiesFilePath", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "cookies.txt path"), K::text,
                  QString(), S::atStart, G::connection, "cookiesField");
    fields.last().enabledWhen = [](const D &options) { return options.useCookies; };
    fields.last().width = 365;
    fields.last().picksFile = true;
    // Cookies from a browser: the choice only, never a cookie.
    fields << row(on(&D::useBrowserCookies), "UseBrowserCookies", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Use Browser Cookies"),
                  K::toggle, false, S::atStart, G::connection, "useBrowserCookiesToggle");
    fields << row(browser(&BrowserCookiesChoice::browser), "CookiesBrowser", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Browser"),
                  K::text, QString(), S::atStart, G::connection, "cookiesBrowserPicker");
    fields << row(browser(&BrowserCookiesChoice::profile), "CookiesBrowserProfile", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Profile"),
                  K::text, QString(), S::atStart, G::connection, "cookiesProfilePicker");
    fields << row(browser(&BrowserCookiesChoice::keyring), "CookiesBrowserKeyring", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Keyring"),
                  K::text, QString(), S::atStart, G::connection, "cookiesKeyringPicker");
    // Covers the last four rows, from the browser cookies switch to the keyring: with 13 rows so
    // far, indexes 9 to 12. A row added among them needs the 4 raised, and one added between them
    // and this loop would shift the range.
    for (qsizetype i = fields.size() - 4; i < fields.size(); ++i) {
        fields[i].writtenOnceChosen = true;
        fields[i].ownView = true;
    }
    // Written once it has been on, so a file from before the switch stays as it was.
    fields << row(on(&D::skipAlreadyDownloaded), "SkipAlreadyDownloaded",
                  QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Skip downloads I already have"), K::toggle, false, S::atStart, G::actions,
                  "skipDownloadedToggle");
    fields.last().writtenOnceChosen = true;

    // "More Options": stored at each change, apart from the time range.
    fields << row(more(&M::subtitles), "SubtitleMode", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Subtitles"), K::choice,
                  QStringLiteral("off"), S::atOnce, G::more, "subtitleModePicker");
    fields.last().choices = values::subtitleModes();
    fields << row(more(&M::subtitleLanguages), "SubtitleLanguages", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Subtitle languages"),
                  K::text, QString(), S::atOnce, G::more, "subtitleLanguagesField");
    // With subtitles off the languages cannot be edited, but they stay stored for the next time.
    fields.last().enabledWhen = [](const D &o) { return o.more.subtitles != SubtitleMode::off; };
    fields << row(more(&M::automaticCaptions), "AutomaticCaptions", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Automatic captions"),
                  K::toggle, false, S::atOnce, G::more, "automaticCaptionsToggle");
    fields.last().enabledWhen = [](const D &o) { return o.more.subtitles != SubtitleMode::off; };
    fields << row(more(&M::sponsorBlock), "SponsorBlockMode", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "SponsorBlock"), K::choice,
                  QStringLiteral("off"), S::atOnce, G::more, "sponsorBlockPicker");
    fields.last().choices = values::sponsorBlockModes();
    // The fallback is joined with commas because a row of this kind holds its value as one text,
    // not as a list.
    fields << row(more(&M::sponsorBlockCategories), "SponsorBlockCategories",
                  QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "SponsorBlock categories"), K::picks,
                  values::defaultSponsorBlockCategories().join(QLatin1Char(',')), S::atOnce, G::more,
                  "sponsorBlockCategories");
    // This order also decides the order in which the chosen keys are written back by
    // readOptionValue().
    fields.last().choices = values::sponsorBlockCategories();
    fields.last().enabledWhen = [](const D &o) { return o.more.sponsorBlock != SponsorBlockMode::off; };
    fields << row(more(&M::sponsorBlockAPI), "sponsorBlockAPIURL", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "SponsorBlock service"),
                  K::text, QString(), S::readOnly, G::hidden, "");
    // A shared row is stored without a window prefix, so both windows read the same entry.
    fields.last().shared = true;
    // The kind alone would accept any text; this narrows it to an empty text or a web address.
    fields.last().parseText = serviceAddress;
    fields << row(more(&M::embedThumbnail), "EmbedThumbnail", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Thumbnail"), K::toggle, false,
                  S::atOnce, G::more, "embedThumbnailToggle");
    fields << row(more(&M::embedMetadata), "EmbedMetadata", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Metadata"), K::toggle, true,
                  S::atOnce, G::more, "embedMetadataToggle");
    fields << row(more(&M::embedChapters), "EmbedChapters", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Chapters"), K::toggle, true,
                  S::atOnce, G::more, "embedChaptersToggle");
    fields << row(more(&M::rangeStart), "RangeStart", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Time range start"), K::time, QString(),
                  S::never, G::more, "rangeStartField");
    fields << row(more(&M::rangeEnd), "RangeEnd", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Time range end"), K::time, QString(),
                  S::never, G::more, "rangeEndField");
    // Kilobytes per second; 0: no limit.
    fields << row(more(&M::speedLimitKilobytes), "SpeedLimitKilobytes", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Speed limit"),
                  K::number, 0, S::atOnce, G::more, "speedLimitField");
    // Both limits start at 0, so without this line the spin box could only show 0 and any other
    // stored number would be refused.
    fields.last().maximum = 10'000'000;
    // Fragments of a stream fetched at once; a server that caps each
    // connection serves four in about a third of the time of one.
    fields << row(more(&M::parallelFragments), "ParallelFragments", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Parallel fragments"),
                  K::number, 4, S::atOnce, G::more, "parallelFragmentsField");
    // At least one fragment has to be fetched, so a stored 0 is refused here, unlike in the speed
    // limit, where 0 has a meaning.
    fields.last().minimum = 1;
    fields.last().maximum = 16;
    fields << row(more(&M::fileNamePattern), "FileNamePattern", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "File name"), K::choice,
                  QStringLiteral("title"), S::atOnce, G::more, "fileNamePicker");
    fields.last().choices = values::fileNamePatterns();
    fields << row(more(&M::skipLiveStreams), "SkipLiveStreams",
                  QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Skip live streams in playlists and channels"),
                  K::toggle, false, S::atOnce, G::more, "skipLiveStreamsToggle");
    // Which tracks a download takes; set once for both windows.
    fields << row(on(&D::codecPreference), "codecPreference", QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Codecs"), K::choice,
                  download_values::codecPreferences().first(), S::atOnce, G::more, "codecPreferencePicker");
    fields.last().shared = true;
    fields.last().choices = plainChoices(download_values::codecPreferences());
    fields << row(on(&D::preferredAudioLanguage), "preferredAudioLanguage",
                  QT_TRANSLATE_NOOP("vexlo::OptionsPanel", "Preferred audio language"), K::text, QString(), S::atOnce,
                  G::more, "preferredAudioLanguageField");
    fields.last().shared = true;
    // Unlike the subtitle languages, this text is checked when it is read, and one that yields no
    // language tag is refused.
    fields.last().parseText = audioLanguage;
    return fields;
}

// Compares exactly, including upper and lower case, so "mp3" does not match the choice "MP3".
bool hasChoice(const OptionField &field, const QString &key)
{
    for (const OptionValue &choice : field.choices) {
        if (choice.key == key)
            return true;
    }
    return false;
}

// A text from the settings file; a list (an unquoted text with commas) or
// anything else is no text.
std::optional<QString> storedText(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return std::nullopt;
}

} // namespace

const QList<OptionField> &optionFields()
{
    // Built once, at the first call, so the downloads folder used as a fallback is also looked up
    // only then. The list is constant afterwards, which keeps the addresses of its rows valid
    // until the program ends.
    static const QList<OptionField> fields = makeFields();
    return fields;
}

// Searches by the key without a window prefix and returns null for an unknown one, which callers
// have to handle or rule out.
const OptionField *optionField(const QString &key)
{
    for (const OptionField &field : optionFields()) {
        if (field.key == key)
            return &field;
    }
    return nullptr;
}

// Turns a raw value from the settings into the form the row's setter expects. An empty optional
// means that the value was refused; the fallback is not applied here, so the caller decides what
// happens then.
std::optional<QVariant> readOptionValue(const OptionField &field, const QVariant &stored,
                                        QStringList *dropped)
{
    switch (field.kind) {
    case OptionKind::toggle: {
        if (stored.typeId() == QMetaType::Bool)
            return stored;
        const std::optional<QString> text = storedText(stored);
        // A settings file may hold a switch as text. Only these two exact words count, so "1" or
        // "True" is refused, and a value that was no text equals neither of them.
        if (text == QLatin1String("true") || text == QLatin1String("false"))
            return QVariant(*text == QLatin1String("true"));
        return std::nullopt;
    }
    case OptionKind::number: {
        bool ok = false;
        const int number = stored.toInt(&ok);
        // A bool converts to 1 or 0 without complaint, so it is refused by its type; otherwise a
        // stored true would pass as one parallel fragment. The limits themselves are allowed: with
        // 1 to 16, "16" passes as 16 and "17" is refused.
        if (!ok || stored.typeId() == QMetaType::Bool || number < field.minimum || number > field.maximum)
            return std::nullopt;
        return QVariant(number);
    }
    case OptionKind::choice: {
        const std::optional<QString> text = storedText(stored);
        if (!text || !hasChoice(field, *text))
            return std::nullopt;
        return QVariant(*text);
    }
    case OptionKind::picks: {
        const std::optional<QString> text = storedText(stored);
        if (!text)
            return std::nullopt;
        // In the row's order, the unknown ones left out.
        const QStringList keys = text->split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList known;
        // Walking the row's choices sorts the result and removes duplicates: with the choices a,
        // b, c, the text "c,x,a,a" becomes "a,c" and x is reported as dropped.
        for (const OptionValue &choice : field.choices) {
            if (keys.contains(choice.key))
                known << choice.key;
        }
        // Names are appended and the list is not cleared, so a caller can collect them over
        // several rows.
        if (dropped) {
            for (const QString &key : keys) {
                if (!known.contains(key))
                    *dropped << key;
            }
        }
        // Text with no known key gives an empty selection, not a refusal, so the row's default
        // does not come back through this path.
        return QVariant(known.join(QLatin1Char(',')));
    }
    case OptionKind::text:
    case OptionKind::time: {
        const std::optional<QString> text = storedText(stored);
        if (!text)
            return std::nullopt;
        if (field.parseText)
            return field.parseText(*text);
        // A time without a parser is taken as it stands; its form is not checked here.
        return QVariant(*text);
    }
    }
    return std::nullopt;
}

// Runs each fallback through the same setter as a stored value, so a row's fallback wins over the
// member's own initial value. A member without a row keeps that initial value.
DownloadOptions defaultDownloadOptions()
{
    DownloadOptions options;
    for (const OptionField &field : optionFields())
        field.set(options, field.fallback);
    return options;
}

} // namespace vexlo
