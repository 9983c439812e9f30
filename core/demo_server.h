// The demo mailbox's own server: the sample served on a loopback port, and the sessions of
// the demo's passes, which reach no other server.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>

#include "core/clock.h"
#include "core/filter_pass.h"
#include "mail/mailbox_session.h"
#include "mail/pop3_server.h"

class DemoServer {
public:
    // Starts serving a fresh sample mailbox for today to the demo user with password.
    // Throws std::system_error when the socket or its thread cannot be made.
    DemoServer(CalendarDate today, const std::string& password);
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // "127.0.0.1:<port>", the demo account's server.
    const std::string& Address() const { return address_; }
    // The messages the server holds (what past sessions' QUITs left, delivered replies
    // included), and the sessions it has served.
    std::size_t MessageCount() const { return mailbox_->MessageCount(); }
    std::size_t SessionCount() const { return mailbox_->SessionCount(); }

    // The session of a pass. An account changed to reach another server is refused
    // (UserError), so the demo never leaves this machine. A stamp new in the pass's list
    // first gets a reply that carries it, so its effect shows.
    std::unique_ptr<MailboxSession> MakeSession(const PassInput& input);

private:
    CalendarDate today_;
    std::unique_ptr<LoopbackPop3Server> mailbox_;
    std::string address_;
    std::set<std::string> stampsAnswered_;
};
