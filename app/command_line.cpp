#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <QFile>

// The context of the texts below.
struct CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

CommandLineOptions ParseCommandLine(const QStringList& arguments, const QString& version) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        CommandLine::tr("Deletes unauthorized mail from a POP3 or IMAP mailbox, or moves it to "
                        "a junk folder."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        CommandLine::tr("Keep the lists and settings in <directory> instead of the usual place."),
        CommandLine::tr("directory"));
    parser.addOption(dataDir);
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        CommandLine::tr("Filter a sample mailbox on a server inside the program, in a temporary "
                        "data directory; your own settings, lists and keyring are not used."));
    parser.addOption(demo);
    const QCommandLineOption signIn(
        QStringLiteral("sign-in"),
        CommandLine::tr("Sign in with the browser (OAuth 2.0) for the account of the data "
                        "directory, print the outcome and exit."));
    parser.addOption(signIn);

    CommandLineOptions options;
    auto refuse = [&options, &arguments](const QString& why) {
        const QString program =
            arguments.isEmpty() ? QStringLiteral("sealgate") : arguments.first().section('/', -1);
        options.action = CommandLineOptions::Action::Refuse;
        options.message =
            CommandLine::tr("%1: %2\nTry '%1 --help' for more information.\n").arg(program, why);
        return options;
    };
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.isSet(help)) {
        options.action = CommandLineOptions::Action::ShowHelp;
        options.message = parser.helpText();
        return options;
    }
    if (parser.isSet(versionOption)) {
        options.action = CommandLineOptions::Action::ShowVersion;
        options.message = QStringLiteral("Sealgate %1\n").arg(version);
        return options;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(
            CommandLine::tr("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    options.demo = parser.isSet(demo);
    if (options.demo && parser.isSet(dataDir))
        return refuse(CommandLine::tr("The option --demo keeps its own temporary data directory; "
                                      "it cannot be combined with --data-dir."));
    options.signIn = parser.isSet(signIn);
    if (options.signIn && options.demo)
        return refuse(CommandLine::tr("The demo mailbox needs no sign-in: --sign-in cannot be "
                                      "combined with --demo."));
    if (parser.isSet(dataDir)) {
        const QString dir = parser.value(dataDir);
        if (dir.isEmpty())
            return refuse(CommandLine::tr("The option --data-dir needs a directory name."));
        // Absolute, because the autostart entry and a second start must find the same one.
        options.dataDir =
            QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(dir))).toStdString();
    }
    return options;
}
