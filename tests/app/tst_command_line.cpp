// What `vexlo [--queue] [links...]`, --help and --version ask for.
#include "app/command_line.h"
#include "support/test_sandbox.h"

#include <QtTest/QtTest>

using namespace vexlo;

// One table drives the parser through its outcomes: whether to run or exit, where the links go,
// how many there are and how many were refused. The texts of help and version are checked
// separately.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitStatus"); // -1: the application runs
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("refusals");
        const int runs = -1;
        // Held as int so that the table columns need no metatype for the enum.
        const int main = int(HandoffMessage::Target::mainWindow);
        const int queue = int(HandoffMessage::Target::queue);
        const QString link = QStringLiteral("https://youtu.be/a");
        QTest::newRow("nothing") << QStringList{} << runs << main << 0 << 0;
        QTest::newRow("one link") << QStringList{link} << runs << main << 1 << 0;
        QTest::newRow("browser link") << QStringList{QStringLiteral("vexlo:") + link} << runs << main << 1 << 0;
        // Two links go to the queue even without the option, while a single link goes to the main
        // window.
        QTest::newRow("several links") << QStringList{link, QStringLiteral("https://youtu.be/b")} << runs << queue << 2 << 0;
        QTest::newRow("queue") << QStringList{QStringLiteral("--queue"), link} << runs << queue << 1 << 0;
        // A refused link still counts as a link and does not stop the application: one link, one
        // refusal, no exit status.
        QTest::newRow("refused") << QStringList{QStringLiteral("vexlo:javascript:alert(1)")} << runs << main << 1 << 1;
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << main << 0 << 0;
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << main << 0 << 0;
        // An unknown option ends with status 2, unlike help and version, which end with 0.
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--delete-everything")} << 2 << main << 0 << 0;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitStatus);
        QFETCH(int, target);
        QFETCH(int, links);
        QFETCH(int, refusals);
        // The first argument is the program's path and is not taken for a link: the row with no
        // arguments expects 0 links.
        const CommandLine line =
            CommandLine::parse(QStringList{QStringLiteral("/usr/bin/vexlo")} + arguments, QStringLiteral("1.2.3"));
        // An unset status means that the application goes on running. The fallback of -1 stands
        // for that in the table.
        QCOMPARE(line.exitStatus.value_or(-1), exitStatus);
        QCOMPARE(int(line.message.target), target);
        QCOMPARE(line.message.links.size(), links);
        QCOMPARE(line.refusals.size(), refusals);
    }

    void helpAndVersionTexts()
    {
        // The short forms are used here, as the table covers the long ones.
        const CommandLine help = CommandLine::parse({QStringLiteral("vexlo"), QStringLiteral("-h")}, QStringLiteral("1.2.3"));
        QVERIFY(help.output.contains(QStringLiteral("--queue")));
        QVERIFY(help.output.contains(QStringLiteral("vexlo:")));
        const CommandLine version = CommandLine::parse({QStringLiteral("vexlo"), QStringLiteral("-v")}, QStringLiteral("1.2.3"));
        // Compared whole, with the final newline. The number is the one passed to the parser.
        QCOMPARE(version.output, QStringLiteral("Vexlo 1.2.3\n"));
    }
};

VEXLO_TEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
