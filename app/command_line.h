// The program's command line: --help, --version, --data-dir DIR, --demo and --sign-in.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

struct CommandLineOptions {
    enum class Action {
        Run,         // start the program
        ShowHelp,    // print message on standard output, end with 0
        ShowVersion, // print message on standard output, end with 0
        Refuse,      // print message on standard error, end with 1
    };
    Action action = Action::Run;
    std::string dataDir; // absolute; empty when --data-dir was not given
    bool demo = false;   // --demo: the demo mailbox, in a data directory of its own
    bool signIn = false; // --sign-in: the browser sign-in from the terminal, then exit
    QString message;     // the help, the version line or what was wrong
};

// Reads arguments (the program's name first, as QCoreApplication::arguments() gives them);
// a relative --data-dir is taken from the working directory. A wrong option, a missing or
// empty directory name, a stray argument, --demo with --data-dir and --sign-in with --demo are
// refused with a message
// saying so. Raises nothing.
CommandLineOptions ParseCommandLine(const QStringList& arguments, const QString& version);
