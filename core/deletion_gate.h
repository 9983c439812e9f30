// The one place that decides when a DELE may go out and what a session's QUIT commits.
//
// Deletions are asked for by the number the verdict session's listing gave. A session
// that ends without QUIT commits none of its DELEs. After any fresh login a DELE goes out
// only when the new listing begins with the verdict listing (same numbers and sizes, in
// order) and shows the same unique ids under the same numbers; a session without unique
// ids gets no DELE at all. Once a check fails, no more deletions go out this pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mail/mailbox_session.h"

class DeletionGate {
public:
    // What became of one message's deletion.
    enum class State {
        NotAsked,    // no DELE went out for it, or its reply said nothing
        Refused,     // its DELE was answered -ERR or not at all
        Lost,        // accepted, but its session ended without QUIT: nothing was deleted
        Pending,     // accepted in the session still open
        Committed,   // accepted, and the session's QUIT was answered +OK
        Unconfirmed, // accepted, and the QUIT went out but no reply came
    };

    // session has just been opened and its listing judged: that listing is the verdict
    // listing the gate compares later logins against.
    explicit DeletionGate(MailboxSession& session);

    // Whether a DELE (and the copy before it) may go out now. When the session is gone,
    // its accepted deletions become Lost and the gate logs in again and checks the new
    // listing. Once false it stays false (ClosedReason says why). Throws MailError.
    bool MayDelete();
    const std::string& ClosedReason() const { return closedReason_; }

    // DELE for numbers on the open session (call after MayDelete). Returns how many were
    // accepted; the one after them (if any) is Refused, the rest stay NotAsked. Throws
    // MailError; the accepted ones stay Pending until Finish or Abandon.
    std::size_t Delete(const std::vector<std::int32_t>& numbers);

    // QUIT: Pending deletions become Committed, Unconfirmed or (nothing sent) Lost.
    void Finish();

    // Ends the session without QUIT: Pending deletions become Lost. Never throws.
    void Abandon() noexcept;

    State StateOf(std::int32_t number) const;
    // The reply text of the refused DELE or the failed login, for the report.
    const std::string& RefusalReason() const { return refusalReason_; }

private:
    MailboxSession& session_;
    std::vector<ListingEntry> verdictListing_;
    bool verdictHadUniqueIds_;
    bool closed_ = false;
    std::string closedReason_;
    std::string refusalReason_;
    std::vector<std::int32_t> pending_;
    std::map<std::int32_t, State> states_;

    void SettlePending(State state);
    bool SameMailbox(std::string& why) const;
};
