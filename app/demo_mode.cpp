#include "app/demo_mode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <stdexcept>

#include "core/demo_mailbox.h"
#include "core/pop3_session_factory.h"

DemoMode::DemoMode(CalendarDate today)
    : dir_(QDir(QDir::tempPath()).filePath(QStringLiteral("sealgate-demo-XXXXXX"))), today_(today) {
    if (!dir_.isValid())
        throw std::runtime_error(QCoreApplication::translate(
                                     "DemoMode", "The demo mailbox needs a temporary directory: %1")
                                     .arg(dir_.errorString())
                                     .toStdString());
    dataDir_ = QFile::encodeName(dir_.path()).toStdString() + '/';
    SecureRandom random;
    const std::string password = DrawDemoPassword(random);
    mailServer_ =
        std::make_unique<LoopbackPop3Server>(DemoServedMailbox(today), DemoUserId, password);
    server_ = "127.0.0.1:" + std::to_string(mailServer_->Port());
    WriteDemoDataDirectory(dataDir_, server_, password, today, store_);
    for (const std::string& stamp : DemoTrustedLists(today).stamps)
        stampsAnswered_.insert(stamp);
}

DemoMode::~DemoMode() = default;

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
