/*
 * Turns the argument list into a CommandLine value without printing or ending the process itself.
 * Parse errors, --help and --version fill in the output and exit status and return early.
 * Otherwise the links are collected, their target is chosen, and each is checked so the terminal
 * can name those refused.
 */
#include "app/command_line.h"

#include "platform/incoming_links.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace vexlo {

namespace {

struct CommandLineTexts
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// Made when asked: a translation is installed only once the application runs.
QString description()
{
    return CommandLineTexts::tr(
    "Saves online video and audio, runs a queue of links and cuts local media files.\n"
    "With one link, Vexlo puts it into the main window's link field; with several,\n"
    "or with --queue, into the Bulk Download queue. When Vexlo already runs, the\n"
    "links go to that window. Nothing is downloaded until you press Download or\n"
    "Start. A link may also be written as vexlo:<link>, the form a browser\n"
    "bookmarklet opens. Only http and https links are taken.");
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments, const QString &version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    // Makes "-queue" mean the same as "--queue" instead of a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  CommandLineTexts::tr("Shows this help and ends."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           CommandLineTexts::tr("Shows the version and ends."));
    const QCommandLineOption queue(QStringLiteral("queue"),
                                   CommandLineTexts::tr("Adds the links to the Bulk Download queue."));
    parser.addOption(help);
    parser.addOption(versionOption);
    parser.addOption(queue);
    parser.addPositionalArgument(QStringLiteral("links"),
                                 CommandLineTexts::tr("Links to open, http, https or vexlo:."),
                                 CommandLineTexts::tr("[links...]"));

    CommandLine result;
    // The usage line names the program as it is installed, not as started.
    QStringList named = arguments;
    if (!named.isEmpty())
        named.first() = QStringLiteral("vexlo");
    // parse() reports an error through its return value, where process() would end the program
    // itself.
    if (!parser.parse(named)) {
        result.exitStatus = 2;
        result.output = parser.errorText() + CommandLineTexts::tr("\nTry \"vexlo --help\".\n");
        return result;
    }
    // Asked before the version, so "--help --version" shows the help.
    if (parser.isSet(help)) {
        result.exitStatus = 0;
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.exitStatus = 0;
        result.output = QStringLiteral("Vexlo ") + version + u'\n';
        return result;
    }
    result.message.links = parser.positionalArguments();
    // The count includes links that are refused below: two links of which one is bad still go to
    // the queue. Otherwise the target keeps its default.
    if (parser.isSet(queue) || result.message.links.size() > 1)
        result.message.target = HandoffMessage::Target::queue;
    // The check only fills the refusals. The message keeps every link as it was typed, and a bad
    // link does not set an exit status.
    for (const QString &link : std::as_const(result.message.links)) {
        const incoming_links::Checked checked = incoming_links::check(link);
        if (checked.link.isEmpty())
            result.refusals.append(incoming_links::refusalLine(link, checked.refusal));
    }
    return result;
}

} // namespace vexlo
