/*
 * Copies an executable into a folder, collects a child's exit code within a time limit, and runs
 * an Xvfb server for its caller. These parts share no state. In PrivateDisplay, Start must return
 * true before Name has a value; the destructor stops what Start launched, even when Start failed
 * half way.
 */
#include "real_program.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

QString CopyProgramInto(const QString& dir, const QString& executable) {
    const QString program = QDir(dir).filePath(QStringLiteral("sealgate"));
    const bool made =
        QFile::copy(executable, program) &&
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
        QDir(dir).mkpath(QStringLiteral("home"));
    return made ? program : QString();
}

int ExitCodeWithin(QProcess& child, int ms) {
    if (!child.waitForFinished(ms)) {
        child.kill();
        child.waitForFinished(5000);
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
}

PrivateDisplay::~PrivateDisplay() {
    if (xvfb_.state() == QProcess::NotRunning)
        return;
    // A polite request comes first, since Xvfb removes its lock file and socket on SIGTERM but
    // cannot on SIGKILL.
    xvfb_.terminate();
    if (!xvfb_.waitForFinished(5000)) {
        xvfb_.kill();
        xvfb_.waitForFinished(5000);
    }
}

bool PrivateDisplay::Start() {
    xvfb_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!xvfb_.waitForStarted(5000)) {
        error_ = QStringLiteral("Xvfb did not start: ") + xvfb_.errorString();
        return false;
    }
    QByteArray number;
    const QDeadlineTimer deadline(15000);
    // The number can arrive in pieces, so reading goes on to the newline: "9" and then "9\n" give
    // ":99". One 15 s deadline covers all the reads.
    while (!number.endsWith('\n')) {
        if (deadline.hasExpired() || !xvfb_.waitForReadyRead(int(deadline.remainingTime()))) {
            error_ = QStringLiteral("Xvfb named no display: ") +
                     QString::fromLocal8Bit(xvfb_.readAllStandardError());
            return false;
        }
        number += xvfb_.readAllStandardOutput();
    }
    name_ = QStringLiteral(":%1").arg(QString::fromLatin1(number.trimmed()));
    return true;
}
