// Push for an IMAP account: between passes the program waits on a connection of its own, in
// IDLE (RFC 2177) on the filtered folder opened read-only, for the server to announce new
// mail; a pass then runs on its own session as any pass does. The wait is renewed before
// servers drop it, and a burst of deliveries is waited out so one pass takes it all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "mail/imap_session.h"

// How a wait for new mail ended.
struct PushWait {
    enum class Outcome {
        NewMail,    // new mail arrived and the folder has been quiet since
        NotOffered, // the server offers no IDLE: the interval is all there is
        Ended,      // the connection or the sign-in failed, or the server ended it (reason)
    } outcome = Outcome::Ended;
    std::string reason; // for Ended (and a refused IDLE): the server's or the system's words
};

struct ImapPushSetup {
    ImapAccount account;
    std::string folder = "INBOX";
    // OAuth 2.0: an access token, a refreshed one when asked (the server refused the last);
    // throws what the token keeper throws. Empty: the account's password signs in.
    std::function<std::string(bool refresh)> accessToken;
    // Each IDLE lasts this long at most before it is renewed: under the 29 minutes after
    // which servers may end it.
    int renewMs = ImapSession::MaxIdleMs - 60 * 1000;
    // New mail is taken once the folder has been quiet this long after the last
    // announcement, and at the latest this long after the first.
    int quietMs = 2000;
    int longestBurstMs = 30000;
    // The folder's UIDNEXT as the last pass saw it: mail that came in between that pass and
    // this wait is new mail at once. 0: unknown.
    std::uint32_t seenUidNext = 0;
};

class ImapPushWaiter {
public:
    // Nothing is sent before Wait. trace (may be empty) as ImapSession's.
    explicit ImapPushWaiter(ImapPushSetup setup, TraceFunction trace = {});

    // Connects, signs in, opens the folder read-only (nothing in it changes) and waits in
    // IDLE until new mail has come and settled, renewing the IDLE as needed; logs out before
    // it returns. waiting (may be empty) is called once the folder is open and the first IDLE
    // goes out. Throws SessionCancelled after Cancel, and what accessToken throws; what the
    // session raises for a broken server (ProtocolError, MailError) is returned as Ended with
    // its text, the socket closed.
    PushWait Wait(const std::function<void()>& waiting = {});
    // From any thread, also before Wait: the wait ends at once with SessionCancelled.
    void Cancel();

private:
    ImapPushSetup setup_;
    TraceFunction trace_;
    std::mutex mutex_; // Cancel comes from another thread while Wait replaces the session
    bool cancelled_ = false;
    std::unique_ptr<ImapSession> session_;

    bool SignIn();
    bool OpenWith(const std::string& token);
    PushWait AwaitNewMail();
};
