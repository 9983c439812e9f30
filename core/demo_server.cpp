#include "core/demo_server.h"

#include <utility>

#include "core/demo_mailbox.h"
#include "core/pop3_session_factory.h"
#include "mail/user_text.h"

DemoServer::DemoServer(CalendarDate today, const std::string& password)
    : today_(today), mailbox_(std::make_unique<LoopbackPop3Server>(DemoServedMailbox(today),
                                                                   DemoUserId, password)),
      address_("127.0.0.1:" + std::to_string(mailbox_->Port())) {
    // The stamps the sample lists already have their mail in the sample.
    for (const std::string& stamp : DemoTrustedLists(today).stamps)
        stampsAnswered_.insert(stamp);
}

std::unique_ptr<MailboxSession> DemoServer::MakeSession(const PassInput& input) {
    if (input.account.server != address_)
        throw UserError(UserText("DemoMode", "The demo mailbox reaches only its own server, %1. "
                                             "Set the POP Server back to it in User Information.")
                            .Arg(address_));
    for (const std::string& stamp : input.stamps.Entries()) {
        if (stampsAnswered_.insert(stamp).second) {
            DemoMessage reply = DemoReplyCarrying(stamp, today_);
            mailbox_->Deliver(
                {"reply-" + std::to_string(stampsAnswered_.size()), std::move(reply.content)});
        }
    }
    return MakePop3Session(input);
}
