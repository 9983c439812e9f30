// What the window holds of a pass's session: the hook that makes it, the push point it
// leaves, and what the auto-filter waits for after it. The session itself is the mail
// library's; the window reaches it only through these names.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/filter_core.h"
#include "core/filter_pass.h"
#include "core/mail_protocol.h"
#include "mail/mailbox_session.h"

// Makes the session of each pass (tests and the demo put their own in).
using SessionMaker = std::function<std::unique_ptr<MailboxSession>(const PassInput&)>;

// Whether the server of the pass can announce new mail, and the mark past which mail is new.
using PushPoint = MailboxSession::PushPoint;

// How the auto-filter goes on after a pass.
struct WaitAfterPass {
    WaitMode mode = WaitMode::Interval;
    int intervalMs = 0; // for IntervalWithoutPush: the interval the status names
    // Start the wait for new mail (IDLE), with mail past seenUidNext new at once.
    bool startPush = false;
    std::uint32_t seenUidNext = 0;
};

// Only a running auto-filter on IMAP after a pass that went well waits for new mail, and
// only where the server offers it; otherwise the interval is all there is.
WaitAfterPass ChooseWaitAfterPass(MailProtocol protocol, bool autoFilterRunning, int intervalMs,
                                  bool passWentWell, const PushPoint& point);
