/*
 * Turns what yt-dlp printed about itself, a scan of the plugins folder and the last failure into
 * rows with a level, a value and one advice. Each row function starts a row with the yt-dlp line
 * it rests on, then goes through its cases in order and returns at the first that fits, so the
 * order of the tests decides the verdict. Output that could not be read is kept apart from output
 * that reports a lack: the first is unknown and amber, the second gets a level of its own. The
 * functions share no state and only read the inputs.
 */
#include "engine/youtube_readiness.h"

#include <QCoreApplication>

namespace vexlo {

namespace {

// Gives the free functions below a tr() with one translation context; changing that context's name
// would orphan the existing translations.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(YoutubeReadiness)
};

using Kind = ReadinessRow::Kind;
using Level = ReadinessLevel;

// The level stays at its default, amber, until set or unknown decides it.
ReadinessRow row(Kind kind, const QString &name, const QString &line)
{
    ReadinessRow made;
    made.kind = kind;
    made.name = name;
    made.line = line;
    return made;
}

// Hands back the row it was given, so a caller can fill it in and return it in one statement. It
// leaves the unknown flag alone, which is why unknown can raise the flag first.
ReadinessRow &set(ReadinessRow &made, Level level, const QString &value, const QString &advice)
{
    made.level = level;
    made.value = value;
    made.advice = advice;
    return made;
}

// Nothing we could read: amber, never green, with yt-dlp's line as it was.
ReadinessRow &unknown(ReadinessRow &made, const QString &advice)
{
    made.unknown = true;
    return set(made, Level::amber, Texts::tr("unknown"), advice);
}

QString itemText(const PreambleItem &item)
{
    return item.version.isEmpty() ? item.name : item.name + QLatin1Char(' ') + item.version;
}

ReadinessRow versionRow(const ReadinessInputs &in)
{
    const YtdlpPreamble &p = in.preamble;
    ReadinessRow made = row(Kind::version, Texts::tr("Download component"), p.versionLine);
    // All three are needed: the version for the text, both dates for the age.
    if (p.version.isEmpty() || !p.versionDate.isValid() || !in.today.isValid())
        return unknown(made, Texts::tr("yt-dlp did not say its version in a form this program reads: "
                                       "press Check Now in the Components window."));
    // Positive when the version lies in the past. A version dated after today, as a clock that
    // runs behind would give, has a negative age; it is shown as 0 days and ends up green.
    const qint64 age = p.versionDate.daysTo(in.today);
    const QString channel = p.channel.isEmpty() ? Texts::tr("no channel named") : p.channel;
    // Both texts go into one arg call, so a percent sign inside the version is not taken for the
    // next placeholder.
    const QString value = Texts::tr("%1 (%2), %n day(s) old", nullptr, int(qMax<qint64>(age, 0)))
                              .arg(p.version, channel);
    // The higher limit is tested first, or the amber case would swallow it. With a limit of 45,
    // day 45 is green, 46 to 90 are amber and 91 is red.
    if (age > 2 * readinessAgeWarningDays)
        return set(made, Level::red, value,
                   Texts::tr("YouTube downloads tend to fail with a yt-dlp this old: press Check Now, "
                             "or choose the nightly channel."));
    if (age > readinessAgeWarningDays)
        return set(made, Level::amber, value,
                   Texts::tr("A newer yt-dlp may be out: press Check Now in the Components window."));
    return set(made, Level::green, value, Texts::tr("Nothing to do."));
}

ReadinessRow runtimeRow(const ReadinessInputs &in)
{
    const PreambleList &runtimes = in.preamble.jsRuntimes;
    ReadinessRow made = row(Kind::jsRuntime, Texts::tr("JavaScript runtime"), runtimes.line);
    const QString install = Texts::tr("Press Check Now in the Components window: it installs Deno, "
                                      "which yt-dlp needs for YouTube.");
    // An unread list may also be empty, so this test comes before the one for no items; otherwise
    // silence would be shown as a missing runtime.
    if (!runtimes.read)
        return unknown(made, Texts::tr("yt-dlp did not name its JavaScript runtime in a form this "
                                       "program reads. ") + install);
    if (runtimes.disabled)
        return set(made, Level::red, Texts::tr("turned off"), install);
    if (runtimes.items.isEmpty())
        return set(made, Level::red, Texts::tr("none found"), install);
    // The best one yt-dlp reports: a supported runtime with its version.
    for (const PreambleItem &item : runtimes.items) {
        // One usable runtime is enough, wherever it stands in the list: an unsupported one ahead
        // of it does not spoil the row.
        if (!item.version.isEmpty() && !item.notes.contains(QLatin1String("unsupported")))
            return set(made, Level::green, itemText(item), Texts::tr("Nothing to do."));
    }
    // Here the list has items but none is usable, and the first speaks for all. If its notes say
    // unsupported the row is red; if it only lacks a version the row is unknown, even when a later
    // item is unsupported. The empty list has returned above, which constFirst relies on.
    const PreambleItem &first = runtimes.items.constFirst();
    if (first.notes.contains(QLatin1String("unsupported")))
        return set(made, Level::red, Texts::tr("%1 (too old)").arg(itemText(first)),
                   Texts::tr("yt-dlp cannot use this version. ") + install);
    return unknown(made, Texts::tr("yt-dlp could not tell this runtime's version. ") + install);
}

ReadinessRow solverRow(const ReadinessInputs &in)
{
    const YtdlpPreamble &p = in.preamble;
    // Null when the library is not listed. The pointer is used only while the inputs are alive,
    // within this call.
    const PreambleItem *package = p.libraries.find(QStringLiteral("yt_dlp_ejs"));
    // The same order as the tests below, so that the line shown is the one behind the verdict.
    ReadinessRow made = row(Kind::solverScripts, Texts::tr("Challenge solver scripts"),
                            !p.solverProblems.isEmpty() ? p.solverProblems.constFirst()
                            : !p.solverLine.isEmpty()  ? p.solverLine
                            : package                  ? p.libraries.line
                                                       : QString());
    // A reported problem outranks a solver line: both may be in one output, and the row must not
    // be green then.
    if (!p.solverProblems.isEmpty())
        return set(made, Level::red, Texts::tr("not usable"),
                   Texts::tr("The scripts yt-dlp has are missing or too old: press Check Now for a "
                             "newer yt-dlp, which carries them."));
    if (!p.solverLine.isEmpty())
        return set(made, Level::green, Texts::tr("%1 (%2)").arg(p.solverVersion, p.solverSource),
                   Texts::tr("Nothing to do."));
    // Weaker evidence than a solver at work: the package is listed with its version, though this
    // run solved nothing with it. Without a version it falls through to unknown.
    if (package && !package->version.isEmpty())
        return set(made, Level::green, package->version, Texts::tr("Nothing to do."));
    return unknown(made, Texts::tr("yt-dlp names its solver scripts only when it solves a YouTube "
                                   "challenge; check again with a YouTube link that downloads."));
}

ReadinessRow impersonationRow(const ReadinessInputs &in)
{
    const YtdlpPreamble &p = in.preamble;
    ReadinessRow made = row(Kind::impersonation, Texts::tr("Impersonation"), p.libraries.line);
    // Only a list that was read can prove a library absent; without this test, a null from find
    // would be taken for a build that lacks it.
    if (!p.libraries.read)
        return unknown(made, Texts::tr("yt-dlp did not list its optional libraries in a form this "
                                       "program reads."));
    const PreambleItem *curl = p.libraries.find(QStringLiteral("curl_cffi"));
    if (!curl)
        return set(made, Level::amber, Texts::tr("not available"),
                   Texts::tr("This yt-dlp has no curl_cffi: YouTube does not need it, a few other "
                             "sites do; the official yt-dlp builds carry it."));
    // Being listed as a library shows that curl_cffi is there, being among the request handlers
    // shows that yt-dlp uses it. Only both together make the row green.
    if (!p.requestHandlers.find(QStringLiteral("curl_cffi"))) {
        // The verdict now rests on the handlers, so their line replaces the library line when
        // there is one.
        made.line = p.requestHandlers.line.isEmpty() ? p.libraries.line : p.requestHandlers.line;
        return set(made, Level::amber, Texts::tr("curl_cffi %1, not used").arg(curl->version),
                   Texts::tr("yt-dlp does not use this curl_cffi (not a version it supports): a "
                             "newer yt-dlp build mends it."));
    }
    return set(made, Level::green, Texts::tr("curl_cffi %1").arg(curl->version), Texts::tr("Nothing to do."));
}

QString misplacedAdvice(const PluginFolderScan &plugins)
{
    // Only the first misplaced plugin is described, to keep the advice to one sentence. Empty
    // means that none is misplaced, and both callers test for that.
    const QList<PluginEntry> wrong = plugins.misplaced();
    return wrong.isEmpty() ? QString() : pluginLayoutAdvice(wrong.constFirst());
}

ReadinessRow poTokenRow(const ReadinessInputs &in)
{
    const PreambleList &providers = in.preamble.poTokenProviders;
    ReadinessRow made = row(Kind::poTokenProviders, Texts::tr("PO-token providers"), providers.line);
    const QString misplaced = misplacedAdvice(in.plugins);
    // An unread list has two readings: without the YouTube extractor yt-dlp had no reason to print
    // it, with it the form was not understood. The advice differs accordingly.
    if (!providers.read) {
        if (!in.preamble.youtubeExtractorRan)
            return unknown(made, Texts::tr("yt-dlp names them only for a YouTube link: check again "
                                           "with one."));
        return unknown(made, Texts::tr("yt-dlp did not list its PO-token providers in a form this "
                                       "program reads."));
    }
    QStringList working;
    QStringList unavailable;
    // Splits by the note yt-dlp adds to each provider. The conditional picks the list, and the
    // text is appended to it.
    for (const PreambleItem &item : providers.items)
        (item.notes.contains(QLatin1String("unavailable")) ? unavailable : working) << itemText(item);
    // A misplaced plugin makes the row red even while another provider works, since it may be the
    // one the user put there; the value still names those that work.
    if (!misplaced.isEmpty())
        return set(made, Level::red, working.isEmpty() ? Texts::tr("none loaded") : working.join(QStringLiteral(", ")),
                   misplaced);
    if (!working.isEmpty())
        return set(made, Level::green, working.join(QStringLiteral(", ")), Texts::tr("Nothing to do."));
    // Reached only when no provider works. With one working and one unavailable the row is already
    // green and names just the first.
    if (!unavailable.isEmpty())
        return set(made, Level::amber, Texts::tr("%1 (unavailable)").arg(unavailable.join(QStringLiteral(", "))),
                   Texts::tr("The provider is loaded but not working: start the service it needs, "
                             "or see its own instructions."));
    return set(made, Level::amber, Texts::tr("none loaded"),
               Texts::tr("Without a PO-token provider some YouTube formats fail or are left out: "
                         "put one in the plugins folder (the README says how)."));
}

ReadinessRow pluginsRow(const ReadinessInputs &in)
{
    const PluginFolderScan &plugins = in.plugins;
    const PreambleList &found = in.preamble.pluginDirectories;
    ReadinessRow made = row(Kind::pluginsFolder, Texts::tr("Plugins folder"), found.line);
    // From here the tests go from the folder itself to its contents and last to yt-dlp's view of
    // it; each later test has a meaning only if the earlier ones passed.
    if (!plugins.exists)
        return set(made, Level::amber, Texts::tr("missing"),
                   Texts::tr("The plugins folder %1 is missing: restart the program to make it.")
                       .arg(plugins.path));
    if (!plugins.usable)
        return set(made, Level::red, Texts::tr("skipped"),
                   Texts::tr("%1 cannot be used, so downloads run without plugins: %2")
                       .arg(plugins.path, plugins.problem));
    if (const QString misplaced = misplacedAdvice(plugins); !misplaced.isEmpty())
        return set(made, Level::red, Texts::tr("wrong layout"), misplaced);
    int ready = 0;
    for (const PluginEntry &entry : plugins.entries)
        ready += entry.misplaced() ? 0 : 1;
    // An empty folder is green, as plugins are optional. This stands before the test of yt-dlp's
    // list, which is not needed when there is nothing to look for in it.
    if (ready == 0)
        return set(made, Level::green, Texts::tr("empty"),
                   Texts::tr("Put a PO-token provider in %1 when YouTube asks for one.").arg(plugins.path));
    if (!found.read)
        return unknown(made, Texts::tr("yt-dlp did not list the plugin folders it found in a form this "
                                       "program reads."));
    // Each plugin we see should be among the folders yt-dlp found.
    for (const PluginEntry &entry : plugins.entries) {
        bool seen = false;
        // The slash keeps names apart that begin alike: for the entry "/p/foo",
        // "/p/foo/yt_dlp_plugins" counts and "/p/foobar/yt_dlp_plugins" does not.
        for (const PreambleItem &item : found.items)
            seen = seen || item.name.startsWith(entry.path + QLatin1Char('/'));
        // One plugin that yt-dlp missed is enough for red, and the first such one is named.
        if (!entry.misplaced() && !seen)
            return set(made, Level::red, Texts::tr("not found by yt-dlp"),
                       Texts::tr("yt-dlp did not find a plugin in \"%1\": it needs %1/yt_dlp_plugins/ "
                                 "with the provider in its extractor/ folder.")
                           .arg(entry.name));
    }
    return set(made, Level::green, Texts::tr("%n plugin(s)", nullptr, ready), Texts::tr("Nothing to do."));
}

ReadinessRow cookiesRow(const ReadinessInputs &in)
{
    const YtdlpPreamble &p = in.preamble;
    // The strongest statement first, in the order in which the tests below use them.
    ReadinessRow made = row(Kind::cookies, Texts::tr("Cookies and sign-in"),
                            !p.cookiesRotatedLine.isEmpty() ? p.cookiesRotatedLine
                            : !p.accountCookiesLine.isEmpty() ? p.accountCookiesLine
                                                              : p.cookiesLoadedLine);
    const QString source = in.cookiesSource.isEmpty() ? Texts::tr("no cookies") : in.cookiesSource;
    // This line is proof on its own, so it is tested before the question whether this yt-dlp
    // speaks about sign-in at all. It also outranks an account line in the same output.
    if (!p.cookiesRotatedLine.isEmpty())
        return set(made, Level::red, Texts::tr("%1, signed out").arg(source),
                   Texts::tr("YouTube no longer takes these cookies: open YouTube in the browser, "
                             "sign in again, then check again."));
    // yt-dlp versions that print their providers also say when they have
    // account cookies; older ones say nothing either way.
    if (!p.poTokenProviders.present() && !p.challengeProviders.present())
        return unknown(made, Texts::tr("yt-dlp says whether it is signed in only for a YouTube link, "
                                       "and only a recent one: check again with one."));
    // Past the test above, the output is of a kind that would mention account cookies. That is
    // what lets the missing line below mean signed out and not unknown.
    if (!p.accountCookiesLine.isEmpty())
        return set(made, Level::green, Texts::tr("%1, signed in").arg(source), Texts::tr("Nothing to do."));
    // Both remaining cases are signed out; they are separated because the user has to choose
    // cookies in one and sign in again in the other.
    if (in.cookiesSource.isEmpty())
        return set(made, Level::amber, Texts::tr("no cookies, signed out"),
                   Texts::tr("If YouTube asks you to confirm you are not a bot, choose browser cookies "
                             "in the download options."));
    return set(made, Level::amber, Texts::tr("%1, signed out").arg(source),
               Texts::tr("These cookies hold no YouTube sign-in: sign in to YouTube in that browser, "
                         "then check again."));
}

ReadinessRow lastFailureRow(const ReadinessInputs &in)
{
    // This row rests on the inputs alone and not on yt-dlp's output, so it has no unknown case.
    ReadinessRow made = row(Kind::lastFailure, Texts::tr("Last YouTube failure"), in.lastFailure);
    if (in.lastFailure.isEmpty())
        return set(made, Level::green, Texts::tr("none"), Texts::tr("Nothing to do."));
    return set(made, Level::red, in.lastFailure,
               in.lastFailureAdvice.isEmpty() ? Texts::tr("Copy the report and send it to yt-dlp's "
                                                          "issue tracker if it keeps failing.")
                                              : in.lastFailureAdvice);
}

} // namespace

QList<ReadinessRow> youtubeReadinessRows(const ReadinessInputs &inputs)
{
    // The list keeps this order, which is also that of ReadinessRow::Kind.
    return {versionRow(inputs),   runtimeRow(inputs),  solverRow(inputs),
            impersonationRow(inputs), poTokenRow(inputs), pluginsRow(inputs),
            cookiesRow(inputs),   lastFailureRow(inputs)};
}

QString readinessLevelName(ReadinessLevel level)
{
    // There is no default, so a compiler that warns about unhandled enumerators points here when a
    // level is added. A value outside the enum gives an empty text.
    switch (level) {
    case ReadinessLevel::green:
        return QStringLiteral("green");
    case ReadinessLevel::amber:
        return QStringLiteral("amber");
    case ReadinessLevel::red:
        return QStringLiteral("red");
    }
    return {};
}

} // namespace vexlo
