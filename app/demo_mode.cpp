#include "app/demo_mode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

#include "core/demo_mailbox.h"

namespace {

const char* const LockName = ".demo-lock";

// Holds an exclusive lock on dir/.demo-lock for as long as the descriptor stays open. The
// file is locked under another name first and then renamed, so no other demo ever finds
// it unlocked while this one lives. Returns -1 when it cannot (the directory is then never
// taken for abandoned either: it has no lock file).
int LockDemoDirectory(const QString& dir) {
    const QByteArray taking = QFile::encodeName(dir + QStringLiteral("/.demo-lock-taking"));
    const int fd = ::open(taking.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX) != 0 ||
        ::rename(taking.constData(),
                 QFile::encodeName(dir + QLatin1Char('/') + QLatin1String(LockName))) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

void RemoveAbandonedDemoDirectories(const QString& tempDir) {
    const QFileInfoList found =
        QDir(tempDir).entryInfoList({QStringLiteral("sealgate-demo-*")}, QDir::Dirs | QDir::Hidden);
    for (const QFileInfo& dir : found) {
        if (dir.isSymLink() || dir.ownerId() != ::getuid())
            continue;
        const QByteArray lock =
            QFile::encodeName(dir.filePath() + QLatin1Char('/') + QLatin1String(LockName));
        const int fd = ::open(lock.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue; // no lock file: not ours to judge
        // The lock is free only when the demo that held it has ended without tidying up.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(dir.filePath()).removeRecursively();
        ::close(fd);
    }
}

DemoMode::DemoMode(CalendarDate today)
    : dir_(QDir(QDir::tempPath()).filePath(QStringLiteral("sealgate-demo-XXXXXX"))) {
    if (!dir_.isValid())
        throw std::runtime_error(QCoreApplication::translate(
                                     "DemoMode", "The demo mailbox needs a temporary directory: %1")
                                     .arg(dir_.errorString())
                                     .toStdString());
    dataDir_ = QFile::encodeName(dir_.path()).toStdString() + '/';
    lockFd_ = LockDemoDirectory(dir_.path());
    // What a demo killed outright left behind (it had no chance to remove its directory).
    RemoveAbandonedDemoDirectories(QDir::tempPath());
    SecureRandom random;
    const std::string password = DrawDemoPassword(random);
    mailServer_ = std::make_unique<DemoServer>(today, password);
    WriteDemoDataDirectory(dataDir_, mailServer_->Address(), password, today, store_);
}

DemoMode::~DemoMode() {
    // The directory first: a demo starting now must not find it unlocked and half gone.
    dir_.remove();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

void DemoMode::RemoveDataDir() {
    dir_.remove();
}
