#include "app/sealgate_application.h"

#include <exception>
#include <stdexcept>

#include "app/ui_common.h"

SealgateApplication::SealgateApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QLatin1String(Name));
    setApplicationVersion(QLatin1String(Version));
    // The desktop matches the windows to the installed entry sealgate.desktop.
    setDesktopFileName(QStringLiteral("sealgate"));
    // The window is hidden most of the time; closing a dialog must not end the program.
    setQuitOnLastWindowClosed(false);
}

bool SealgateApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reporter_.Report(ErrorMessage(error));
    }
    return false;
}

ErrorReporter& SealgateApplication::CurrentReporter() {
    auto* app = qobject_cast<SealgateApplication*>(QCoreApplication::instance());
    if (!app)
        throw std::logic_error("the application object is not Sealgate's");
    return app->Reporter();
}
