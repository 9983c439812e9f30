// The command line as a table: what each set of arguments starts, or why it is refused.
#include <QDir>
#include <QTest>

#include "app/command_line.h"

using Action = CommandLineOptions::Action;
Q_DECLARE_METATYPE(CommandLineOptions::Action)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("arguments"); // after the program's name
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QString>("inMessage");
        const QString here = QDir::currentPath();
        QTest::newRow("none") << QStringList{} << Action::Run << ""
                              << "";
        QTest::newRow("--data-dir DIR")
            << QStringList{"--data-dir", "/srv/mail box"} << Action::Run << "/srv/mail box"
            << "";
        QTest::newRow("--data-dir=DIR")
            << QStringList{"--data-dir=/srv/mail"} << Action::Run << "/srv/mail"
            << "";
        QTest::newRow("relative DIR made absolute")
            << QStringList{"--data-dir", "box/../data/"} << Action::Run << here + "/data"
            << "";
        QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << ""
                                << "--data-dir <directory>";
        QTest::newRow("-h with other options")
            << QStringList{"--data-dir", "/x", "-h"} << Action::ShowHelp << ""
            << "--version";
        QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << ""
                                   << "Sealgate 1.4";
        QTest::newRow("-v") << QStringList{"-v"} << Action::ShowVersion << ""
                            << "Sealgate 1.4";
        QTest::newRow("--data-dir without a value")
            << QStringList{"--data-dir"} << Action::Refuse << ""
            << "data-dir";
        QTest::newRow("--data-dir empty") << QStringList{"--data-dir", ""} << Action::Refuse << ""
                                          << "needs a directory";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::Refuse << ""
                                        << "bogus";
        QTest::newRow("stray argument") << QStringList{"inbox"} << Action::Refuse << ""
                                        << "Unexpected argument 'inbox'";
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, dataDir);
        QFETCH(QString, inMessage);
        const CommandLineOptions options =
            ParseCommandLine(QStringList{"/usr/bin/sealgate"} + arguments, QStringLiteral("1.4"));
        QCOMPARE(options.action, action);
        QCOMPARE(QString::fromStdString(options.dataDir), dataDir);
        if (action == Action::Run)
            QVERIFY2(options.message.isEmpty(), qPrintable(options.message));
        else
            QVERIFY2(options.message.contains(inMessage), qPrintable(options.message));
        if (action == Action::Refuse)
            QVERIFY2(options.message.startsWith(QLatin1String("sealgate: ")),
                     qPrintable(options.message));
    }

    // --demo runs on a directory of its own, so it cannot share one named on the line.
    void demoOption() {
        const QString program = QStringLiteral("/usr/bin/sealgate");
        const QString version = QStringLiteral("1.4");
        const CommandLineOptions demo = ParseCommandLine({program, "--demo"}, version);
        QCOMPARE(demo.action, Action::Run);
        QVERIFY(demo.demo);
        QVERIFY(demo.dataDir.empty());
        QVERIFY(!ParseCommandLine({program}, version).demo);

        const CommandLineOptions both =
            ParseCommandLine({program, "--demo", "--data-dir", "/srv/mail"}, version);
        QCOMPARE(both.action, Action::Refuse);
        QVERIFY2(both.message.contains(QLatin1String("--data-dir")), qPrintable(both.message));

        const CommandLineOptions help = ParseCommandLine({program, "--help"}, version);
        QVERIFY2(help.message.contains(QLatin1String("--demo")), qPrintable(help.message));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
