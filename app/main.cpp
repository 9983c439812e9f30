// Program start: the application object, the main window (whose construction runs the
// start-up steps and the first pass), the message loop. No arguments of our own; the exit
// code is 0.
#include <QLocale>
#include <QTime>

#include "mail/ip_misc.h"
#include "app/pop_main.h"
#include "app/sealgate_application.h"
#include "platform/secret_credential_store.h"
#include "app/session_end.h"
#include "core/settings.h"
#include "app/ui_common.h"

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
    {
        Tmainform window(ProgramDirectory(), store, clock);
        // Quit from the tray during start-up's error report came before the loop could run.
        if (!window.QuitRequested)
            app.exec();
    }
    StopSockets();
    return 0;
}
