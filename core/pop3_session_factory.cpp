// Built only where the POP3 session exists (see core/CMakeLists.txt).
#include "core/pop3_session_factory.h"

#include "mail/pop3_session.h"

std::unique_ptr<MailboxSession> MakePop3Session(const PassInput& input) {
    // No trace: the window's passes trace nothing.
    return std::make_unique<Pop3Session>(input.account, nullptr);
}
