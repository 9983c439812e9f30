// Program start: the application object, the command line, one program per data directory,
// the main window (whose construction runs the start-up steps and the first pass), the
// message loop. Exit code 0, or 1 when the command line or the data directory is refused.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTime>
#include <cstdio>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/sealgate_application.h"
#include "app/session_end.h"
#include "app/single_instance.h"
#include "app/ui_common.h"
#include "core/settings.h"
#include "mail/ip_misc.h"
#include "platform/secret_credential_store.h"

namespace {

// The data directory with its trailing '/': --data-dir when given (created 0700 when
// missing), else the program's directory. Empty when it cannot be made.
std::string ChooseDataDirectory(const CommandLineOptions& command) {
    if (command.dataDir.empty())
        return ProgramDirectory();
    const QString dir = QFile::decodeName(QByteArray::fromStdString(command.dataDir));
    if (!QDir(dir).exists()) {
        if (!QDir().mkpath(dir))
            return {};
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return command.dataDir.back() == '/' ? command.dataDir : command.dataDir + "/";
}

} // namespace

int main(int argc, char** argv) {
    StartSockets();
    // Before the window exists, so a signal during start-up waits for the loop.
    InstallSessionEndSignals();

    SealgateApplication app(argc, argv);
    app.setWindowIcon(ProgramIcon());

    const CommandLineOptions command = ParseCommandLine(app.arguments(), app.applicationVersion());
    if (command.action != CommandLineOptions::Action::Run) {
        const bool refused = command.action == CommandLineOptions::Action::Refuse;
        std::fputs(command.message.toLocal8Bit().constData(), refused ? stderr : stdout);
        return refused ? 1 : 0;
    }
    const std::string dataDir = ChooseDataDirectory(command);
    if (dataDir.empty()) {
        std::fprintf(stderr, "sealgate: cannot create the data directory %s\n",
                     command.dataDir.c_str());
        return 1;
    }

    SingleInstance instance(QFile::decodeName(QByteArray::fromStdString(dataDir)));
    switch (instance.Claim()) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::AlreadyRunning:
        return 0;
    case SingleInstance::Outcome::HeldElsewhere:
        app.Reporter().Report(instance.BusyMessage());
        return 1;
    }

    SystemClock clock([] {
        return Typed(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat));
    });
    SecretCredentialStore store;
    MainWindow::Options options;
    options.mailPort = MailPortFromEnvironment();
    options.dataDirOption = command.dataDir;
    {
        MainWindow window(dataDir, store, clock, app.Reporter(), options);
        QObject::connect(&instance, &SingleInstance::ShowRequested, &window,
                         &MainWindow::onShowRequested);
        // Quit from the tray during start-up's error report came before the loop could run.
        if (!window.QuitRequested())
            app.exec();
    }
    StopSockets();
    return 0;
}
