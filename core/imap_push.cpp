/*
 * Signs in, opens the folder read-only and stays in IDLE until new mail has come and settled, then
 * tells how the wait ended. Wait runs the steps in order and turns each result into an outcome.
 * Every sign-in attempt builds a new session, so the mutex guards that replacement and the
 * cancelled flag against a Cancel from another thread.
 */
#include "core/imap_push.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "mail/mail_errors.h"

ImapPushWaiter::ImapPushWaiter(ImapPushSetup setup, TraceFunction trace)
    : setup_(std::move(setup)), trace_(std::move(trace)),
      session_(std::make_unique<ImapSession>(setup_.account, trace_)) {}

void ImapPushWaiter::Cancel() {
    const std::lock_guard<std::mutex> guard(mutex_);
    // The flag is not reset, so a session that OpenWith builds later is cancelled too.
    cancelled_ = true;
    session_->Cancel();
}

bool ImapPushWaiter::OpenWith(const std::string& token) {
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        ImapAccount account = setup_.account;
        account.accessToken = token;
        session_ = std::make_unique<ImapSession>(account, trace_);
        // Checked under the same lock as the replacement: a Cancel reaches either the new session
        // itself or the flag read here, and is not lost with the old session.
        if (cancelled_) {
            session_->Cancel();
        }
    }
    // Opened outside the lock, or Cancel would have to wait until the connection attempt was over.
    return session_->Open();
}

bool ImapPushWaiter::SignIn() {
    if (!setup_.accessToken) {
        return OpenWith(setup_.account.accessToken);
    }
    // As a pass does: one fresh token after a refused one, and no more.
    return OpenWith(setup_.accessToken(false)) ||
           (session_->LoginRefused() && OpenWith(setup_.accessToken(true)));
}

PushWait ImapPushWaiter::Wait(const std::function<void()>& waiting) {
    try {
        if (!SignIn()) {
            return {PushWait::Outcome::Ended, session_->FailureReason()};
        }
        if (!session_->HasCapability("IDLE")) {
            session_->Logout();
            return {PushWait::Outcome::NotOffered, {}};
        }
        if (!session_->OpenFolder(setup_.folder, true)) {
            // Read before Logout, so that the answer carries the reason the folder was not opened.
            const std::string why = session_->FailureReason();
            session_->Logout();
            return {PushWait::Outcome::Ended, why};
        }
        // UIDNEXT grows as messages arrive: if the pass saw 120 and the folder now says 121, a
        // message has taken UID 120 since.
        if (setup_.seenUidNext != 0 && session_->Folder().uidNext > setup_.seenUidNext) {
            // Delivered after the last pass looked: no announcement will come for it.
            session_->Logout();
            return {PushWait::Outcome::NewMail, {}};
        }
        if (waiting) {
            waiting();
        }
        PushWait wait = AwaitNewMail();
        session_->Logout();
        return wait;
    } catch (const SessionCancelled&) {
        // Passed on, so that the caller sees a cancel as an exception and not as an Ended result.
        throw;
    } catch (const MailError& error) {
        session_->Abandon();
        return {PushWait::Outcome::Ended, error.what()};
    }
}

PushWait ImapPushWaiter::AwaitNewMail() {
    for (;;) {
        const IdleOutcome outcome = session_->Idle(setup_.renewMs);
        // A renewal is no result: the next round sends a new IDLE on the same session, as often as
        // needed.
        if (outcome == IdleOutcome::Renew) {
            continue;
        }
        if (outcome == IdleOutcome::NotOffered) {
            return {PushWait::Outcome::NotOffered, session_->FailureReason()};
        }
        if (outcome == IdleOutcome::Ended) {
            const std::string why = session_->FailureReason();
            return {PushWait::Outcome::Ended,
                    why.empty() ? std::string("The server ended the wait for new mail") : why};
        }
        break;
    }
    // A burst of deliveries is taken by one pass: wait until the folder is quiet.
    const auto first = std::chrono::steady_clock::now();
    for (;;) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - first)
                                .count();
        const auto left = setup_.longestBurstMs - waited;
        if (left <= 0) {
            break;
        }
        // The last wait is cut to the time left: with the defaults, an announcement 29000 ms after
        // the first leaves 1000 ms, not 2000. Before that, each announcement starts the quiet time
        // again.
        const int quiet = static_cast<int>(std::min<long long>(setup_.quietMs, left));
        const IdleOutcome outcome = session_->Idle(quiet);
        if (outcome != IdleOutcome::NewMail) {
            // Quiet, or the connection went: the new mail is there either way.
            break;
        }
    }
    return {PushWait::Outcome::NewMail, {}};
}
