#include "app/demo_mode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

#include "core/demo_mailbox.h"
#include "core/pop3_session_factory.h"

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
    : dir_(QDir(QDir::tempPath()).filePath(QStringLiteral("sealgate-demo-XXXXXX"))), today_(today) {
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
    mailServer_ =
        std::make_unique<LoopbackPop3Server>(DemoServedMailbox(today), DemoUserId, password);
    server_ = "127.0.0.1:" + std::to_string(mailServer_->Port());
    WriteDemoDataDirectory(dataDir_, server_, password, today, store_);
    for (const std::string& stamp : DemoTrustedLists(today).stamps)
        stampsAnswered_.insert(stamp);
}

DemoMode::~DemoMode() {
    // The directory first: a demo starting now must not find it unlocked and half gone.
    dir_.remove();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

std::unique_ptr<MailboxSession> DemoMode::MakeSession(const PassInput& input) {
    if (input.account.server != server_)
        throw std::runtime_error(
            QCoreApplication::translate("DemoMode",
                                        "The demo mailbox reaches only its own server, %1. "
                                        "Set the POP Server back to it in User Information.")
                .arg(QString::fromStdString(server_))
                .toStdString());
    for (const std::string& stamp : input.stamps.Entries()) {
        if (stampsAnswered_.insert(stamp).second) {
            DemoMessage reply = DemoReplyCarrying(stamp, today_);
            mailServer_->Deliver(
                {"reply-" + std::to_string(stampsAnswered_.size()), std::move(reply.content)});
        }
    }
    return MakePop3Session(input);
}

void DemoMode::RemoveDataDir() {
    dir_.remove();
}
