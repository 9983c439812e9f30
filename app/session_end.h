// SIGTERM, SIGHUP and SIGINT carried into the event loop through a self-pipe: the signal
// handler only writes one byte; the loop reads it and asks the window to end.
#pragma once

#include <QObject>

class QSocketNotifier;

// Installs the handlers; call once, before the main window is created, so a signal that
// comes during start-up waits in the pipe until the loop runs.
void InstallSessionEndSignals();

// True once InstallSessionEndSignals ran.
bool SessionEndSignalsInstalled();

// Emits EndRequested when a signal arrived (also inside a modal dialog's loop).
class SessionEndWatcher : public QObject {
    Q_OBJECT
public:
    explicit SessionEndWatcher(QObject* parent);

signals:
    void EndRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
