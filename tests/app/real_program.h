// For the tests that start the real program as a child process: a copy of it in a directory
// of its own, its end, and a private X display to start it on.
#pragma once

#include <QProcess>
#include <QString>

// Copies executable into dir, for the owner only, beside an empty home/ folder: a copy
// that keeps its data files beside it. The copy's path, or an empty string when a step
// failed.
QString CopyProgramInto(const QString& dir, const QString& executable);

// Waits at most ms for the child's own end: its exit code, -2 when it crashed, -1 when it
// did not end (it is killed then).
int ExitCodeWithin(QProcess& child, int ms);

// Xvfb on a display it picks itself and writes out, so two runs at once never share one.
// With -noreset it stays up when its last client leaves; without, a client that connects
// meanwhile (trayer, between two cases) is refused. Stopped with the object.
class PrivateDisplay {
public:
    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool Start();                                 // false: Error() says why
    const QString& Name() const { return name_; } // ":N" once started
    const QString& Error() const { return error_; }

private:
    QProcess xvfb_;
    QString name_;
    QString error_;
};
