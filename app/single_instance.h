// One running program per data directory. On this machine a local socket named after the
// directory reaches the running one; a lock file in the directory guards it against a
// program on another machine that shares the home directory.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        First,          // this is the only one: go on, and show the window on ShowRequested
        AlreadyRunning, // the running one was asked to show its window: end with 0
        HeldElsewhere,  // another program holds the lock but cannot be reached: say
                        // BusyMessage() and end
    };

    // dataDir must exist; nothing is claimed yet.
    explicit SingleInstance(const QString& dataDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock file and listens, replacing a socket or lock that a crashed run left;
    // or, when a running program holds them, asks it to show its window. Where the lock
    // cannot be written at all (a read-only directory) the socket alone guards this
    // machine. Raises nothing.
    Outcome Claim();

    // Stops listening and gives the lock up, removing the socket file and the lock file: for
    // an end that skips destructors (_exit). Raises nothing.
    void Release();

    // Who holds the lock, for the message box of HeldElsewhere.
    QString BusyMessage() const;

    // The socket's name for a data directory: from its canonical path and the user id, so
    // two users or two directories never meet. Raises nothing.
    static QString ServerName(const QString& dataDir);
    // The lock file's path in a data directory.
    static QString LockPath(const QString& dataDir);

signals:
    // A second start asked for the main window.
    void ShowRequested();

private slots:
    void onNewConnection();

private:
    bool AskRunningToShow();
    void Listen();

    QString dataDir_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};
