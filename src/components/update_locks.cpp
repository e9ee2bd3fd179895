/*
 * Decides whether a lock in a release's update file holds a build back. parse() turns the file
 * into locks, identifier() builds the text their patterns are matched against, and holdingLock()
 * brings the two together with the latest version. The functions share no results, so the caller
 * passes them along. The locks must stay in file order, because an earlier match can end the
 * search.
 */
#include "components/update_locks.h"

#include "components/component_version.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace vexlo::update_locks {

namespace {

const QString debugPrefix = QStringLiteral("[debug] ");

// yt-dlp's own test for a tag that is a version: digits and dots.
bool isVersionTag(const QString &tag)
{
    static const QRegularExpression version(QStringLiteral("^(?:\\d+\\.)*\\d+$"));
    return version.match(tag).hasMatch();
}

} // namespace

std::optional<Parsed> parse(const QByteArray &locksFile, const QString &repository, QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<Parsed> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (locksFile.size() > maxBytes)
        return refuse(QStringLiteral("it is larger than %1 bytes").arg(maxBytes));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(locksFile);
    if (decoder.hasError() || text.contains(QChar(0)))
        return refuse(QStringLiteral("it is no UTF-8 text"));

    // The CRLF alternative stands first so that such a line end counts as one break and not two.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // One lockV2 line, for whatever repository, switches the whole file to the newer form. Plain
    // lock lines are then skipped even when no lockV2 line names this repository.
    const bool version2 = std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(QLatin1String("lockV2 "));
    });
    const QString prefix = version2 ? QStringLiteral("lockV2 %1 ").arg(repository) : QStringLiteral("lock ");
    Parsed parsed;
    for (const QString &line : lines) {
        if (!line.startsWith(prefix))
            continue;
        // The pattern is the rest of the line, spaces and all.
        const QString rest = line.mid(prefix.size());
        // The first space parts tag and pattern: "2026.01.02 linux_exe .+" gives the tag
        // 2026.01.02 and the pattern "linux_exe .+". A missing space, an empty tag or an empty
        // pattern refuses the whole file.
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        if (space <= 0 || space == rest.size() - 1)
            return refuse(QStringLiteral("its line \"%1\" lacks a tag or a pattern").arg(line.left(200)));
        Lock lock{rest.left(space), rest.mid(space + 1)};
        // Unlike a missing field, a pattern that does not compile costs just its own line.
        if (!QRegularExpression(lock.pattern).isValid()) {
            parsed.ignored << QStringLiteral("the pattern of \"%1\" does not compile").arg(line.left(200));
            continue;
        }
        parsed.locks << lock;
    }
    return parsed;
}

std::optional<QString> identifier(const QString &verboseOutput)
{
    std::optional<QString> variant;
    std::optional<QString> system;
    for (const QString &raw : verboseOutput.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!line.startsWith(debugPrefix))
            continue;
        const QString rest = line.mid(debugPrefix.size());
        if (!variant && rest.startsWith(QLatin1String("yt-dlp version "))) {
            // "(<variant>)" closes the line, with "*" when the build is not
            // updatable; a line without it is the "unknown" variant.
            static const QRegularExpression closing(QStringLiteral("\\(([A-Za-z0-9_]+)\\*?\\)$"));
            // A line ending in "(linux_exe)" or "(linux_exe*)" gives linux_exe.
            const QRegularExpressionMatch match = closing.match(rest);
            variant = match.hasMatch() ? match.captured(1) : QStringLiteral("unknown");
        } else if (!system && rest.startsWith(QLatin1String("Python "))) {
            system = rest;
        }
    }
    if (!variant || !system)
        return std::nullopt;
    return *variant + QLatin1Char(' ') + *system;
}

std::optional<Lock> holdingLock(const QList<Lock> &locks, const QString &identifier, const QString &latest)
{
    for (const Lock &lock : locks) {
        // Python's re.match: anchored at the start, not at the end.
        const QRegularExpression pattern(lock.pattern);
        if (!pattern.match(identifier, 0, QRegularExpression::NormalMatch,
                           QRegularExpression::AnchorAtOffsetMatchOption)
                 .hasMatch())
            continue;
        // A matching lock with a version tag settles the question. With the tag 2026.01.02, a
        // latest of 2026.02.01 is held back; a latest of 2026.01.02 is not, and the locks after it
        // are not consulted.
        if (isVersionTag(lock.tag)) {
            if (component_version::isNewer(latest, lock.tag))
                return lock;
            return std::nullopt;
        }
        // A tag that is no version holds only by equalling the latest one; otherwise the loop
        // moves on to the next lock.
        if (lock.tag == component_version::normalized(latest))
            return lock;
    }
    return std::nullopt;
}

} // namespace vexlo::update_locks
