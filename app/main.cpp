// Program start: the process hardening, the application object, the command line, the data
// directory, one program per data directory, the main window (whose construction runs the
// start-up steps and the first pass), the message loop. Exit code 0, or 1 when the command
// line or the data directory is refused. With --demo the program runs on the demo mailbox: its
// own temporary data directory, the password in memory, no lock shared with the real set-up.
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTime>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

#include "app/browser_sign_in.h"
#include "app/command_line.h"
#include "app/demo_mode.h"
#include "app/main_window.h"
#include "app/sealgate_application.h"
#include "app/session_end.h"
#include "app/single_instance.h"
#include "app/translation.h"
#include "app/ui_common.h"
#include "core/config_file.h"
#include "core/data_directory.h"
#include "core/settings.h"
#include "platform/http_token_client.h"
#include "platform/process_hardening.h"
#include "platform/secret_credential_store.h"

namespace {

SystemClock ProgramClock() {
    return SystemClock([] {
        return TypedBytes(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat));
    });
}

// The demo mailbox: no lock (two demos, or a demo beside the real program, share nothing), no
// keyring, and its directory goes also when the close request ends the process at once.
int RunDemo(SealgateApplication& app) {
    SystemClock clock = ProgramClock();
    std::unique_ptr<DemoMode> demo;
    try {
        demo = std::make_unique<DemoMode>(clock.Today());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sealgate: %s\n", error.what());
        return 1;
    }
    std::printf("sealgate: demo mailbox on %s, data directory %s\n", demo->Server().c_str(),
                demo->DataDir().c_str());
    std::fflush(stdout);
    MainWindow::Options options;
    options.demoServer = demo->Server();
    {
        MainWindow window(demo->DataDir(), demo->Store(), clock, app.Reporter(), options);
        // Start-up's first pass went to the account just written; from now on a changed
        // account cannot lead a pass off this machine.
        DemoMode* running = demo.get();
        window.makeSession = [running](const PassInput& input) {
            return running->MakeSession(input);
        };
        window.endProcess = [running](int code) {
            running->RemoveDataDir();
            ::_exit(code);
        };
        if (!window.QuitRequested())
            app.exec();
    }
    return 0;
}

// sealgate --sign-in: the browser sign-in for the data directory's account, from a terminal.
// Exit code 0 once a refresh token is in the keyring.
int RunSignIn(const std::string& dataDir) {
    const DataPaths paths = ResolveDataPaths(dataDir);
    std::string userId;
    std::string server;
    OAuthEndpoints endpoints;
    try {
        const ProgramConfig config = ReadProgramConfig(LoadConfigFile(paths.config), paths.config);
        endpoints = ResolveOAuthEndpoints(config.oauth, config.protocol);
        SecretCredentialStore passwords;
        const UserSettings user = LoadUserSettings(paths.userInfo, passwords);
        userId = user.userId;
        server = user.mailServer;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sealgate: %s\n", error.what());
        return 1;
    }
    SecretCredentialStore refreshTokens;
    HttpTokenClient client;
    TokenKeeper keeper(client, refreshTokens, RefreshTokenAccount(userId, server));
    BrowserSignIn flow;
    QObject::connect(&flow, &BrowserSignIn::Waiting, [](const QString& url, bool opened) {
        std::printf("%s\n  %s\n",
                    (opened ? BrowserSignIn::tr("Sign in in the browser window that opened; if "
                                                "none did, open this address:")
                            : BrowserSignIn::tr("No browser could be started; open this "
                                                "address to sign in:"))
                        .toLocal8Bit()
                        .constData(),
                    url.toLocal8Bit().constData());
        std::fflush(stdout);
    });
    const BrowserSignInResult result = flow.Run(endpoints, userId, client, keeper);
    std::fprintf(result.signedIn ? stdout : stderr, "sealgate: %s\n",
                 result.message.toLocal8Bit().constData());
    return result.signedIn ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The process will hold the password: no core file of it, from the first moment. A
    // refusal is told and the program goes on, as it would have without the step.
    try {
        DisableCoreDumps();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sealgate: %s\n", error.what());
    }
    // Before the window exists, so a signal during start-up waits for the loop.
    InstallSessionEndSignals();

    // Read without a display: --help and --version must answer where no window can open.
    // --help speaks the desktop's language too.
    CommandLineOptions command;
    {
        QCoreApplication reading(argc, argv);
        reading.setApplicationName(QLatin1String(SealgateApplication::Name));
        reading.setApplicationVersion(QLatin1String(SealgateApplication::Version));
        InstallTranslations(TranslationsDirectory());
        command = ParseCommandLine(reading.arguments(), reading.applicationVersion());
    }
    if (command.action != CommandLineOptions::Action::Run) {
        const bool refused = command.action == CommandLineOptions::Action::Refuse;
        std::fputs(command.message.toLocal8Bit().constData(), refused ? stderr : stdout);
        return refused ? 1 : 0;
    }

    SealgateApplication app(argc, argv);
    // Before any text is made: the error boxes speak the desktop's language too.
    InstallTranslations(TranslationsDirectory());
    app.setWindowIcon(ProgramIcon());
    if (command.demo)
        return RunDemo(app);
    std::string dataDir;
    try {
        std::optional<std::string> option;
        if (!command.dataDir.empty())
            option = command.dataDir;
        dataDir = ChooseDataDirectory(GatherDataDirectoryFacts(option));
        EnsureDataDirectory(dataDir);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sealgate: %s\n", error.what());
        return 1;
    }

    if (command.signIn)
        return RunSignIn(dataDir);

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

    SystemClock clock = ProgramClock();
    SecretCredentialStore store;
    MainWindow::Options options;
    options.dataDirOption = command.dataDir;
    // The close request ends the process without destructors; the socket file in the
    // temporary directory and the lock must go all the same.
    options.beforeExit = [&instance] { instance.Release(); };
    {
        MainWindow window(dataDir, store, clock, app.Reporter(), options);
        QObject::connect(&instance, &SingleInstance::ShowRequested, &window,
                         &MainWindow::onShowRequested);
        // Quit from the tray during start-up's error report came before the loop could run.
        if (!window.QuitRequested())
            app.exec();
    }
    return 0;
}
