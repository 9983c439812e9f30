// Makes the real POP3 session for a pass: the app's one way to reach the network.
#pragma once

#include <memory>

#include "core/filter_pass.h"
#include "mail/mailbox_session.h"

// A POP3 session for input's account (server, security, trusted fingerprint, user id,
// password), not yet open. Throws nothing; connecting is the session's Open().
std::unique_ptr<MailboxSession> MakePop3Session(const PassInput& input);
