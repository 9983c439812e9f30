// Program start: the application object, the main window (whose construction runs the
// start-up steps and the first pass), the message loop. The exit code is 0.
#include <QLocale>
#include <QTime>
#include <cstdlib>

#include "app/main_window.h"
#include "app/sealgate_application.h"
#include "app/session_end.h"
#include "app/ui_common.h"
#include "core/settings.h"
#include "mail/ip_misc.h"
#include "platform/secret_credential_store.h"

int main(int argc, char** argv) {
    StartSockets();
    // Before the window exists, so a signal during start-up waits for the loop.
    InstallSessionEndSignals();

    SealgateApplication app(argc, argv);
    app.setWindowIcon(ProgramIcon());

    SystemClock clock([] {
        return Typed(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat));
    });
    SecretCredentialStore store;
    MainWindow::Options options;
    options.mailPort = MailPortFromEnvironment();
    {
        MainWindow window(ProgramDirectory(), store, clock, app.Reporter(), options);
        // Quit from the tray during start-up's error report came before the loop could run.
        if (!window.QuitRequested())
            app.exec();
    }
    StopSockets();
    return 0;
}
