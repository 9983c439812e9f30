// The one place that decides whether an action on the server (a deletion: POP3's DELE, or
// another protocol's delete or move) may go out for a message, and what the session's
// commit (POP3's QUIT) made of it.
//
// Messages are named by their place in the judged listing (the listing whose headers were
// judged). Delete checks every condition in the call itself, for each message:
//  - the pass may act at all: Normal mode, every trusted list loaded, the gate not closed;
//  - the message was judged from a whole header and rejected;
//  - the session is open and is the judged mailbox: after any fresh login the new listing
//    must begin with the judged one (same numbers and sizes, in order) and show the same
//    unique ids; a login without unique ids gets no action at all;
//  - its header was fetched again (whole message or header alone) and is byte for byte the
//    header that was judged; a different one means the replies are out of step, and the gate
//    closes and abandons the session (no commit, nothing more goes out);
//  - its copy is kept, where copies are required.
// A session that ends without its commit commits none of its actions. Once closed, the gate
// stays closed for the pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mail/header_summary.h"
#include "mail/mailbox_session.h"

// What a pass may do on the server at all, from the settings it started with.
struct ActionRules {
    bool normalMode = false;     // the user's mode is Normal
    std::string listsIncomplete; // why a trusted list is not whole; empty when all loaded
    bool copiesRequired = true;  // a copy must be on disk before a message goes
};

class DeletionGate {
public:
    // What became of one message's action.
    enum class State {
        NotAsked,    // nothing went out for it (yet)
        Withheld,    // the gate would not let it go out (ReasonOf says why)
        Refused,     // the server refused it (or did not answer)
        Lost,        // accepted, but its session ended without the commit: nothing done
        Pending,     // accepted in the session still open
        Committed,   // accepted, and the commit was confirmed
        Unconfirmed, // accepted; the commit went out but was not confirmed (no reply, a
                     // refusal, or the session out of step): it may or may not be done
    };

    // How a fetch of a judged message (RetrieveRequest) reads against its judged header.
    enum class Fetch {
        Confirmed, // complete, and its header is the judged one (and, for a whole message,
                   // its size is plausible against the listed size)
        Unusable,  // incomplete, too large, or of an implausible size: no copy, no action
        OutOfStep, // a different header: the gate is closed and the session abandoned
    };

    // Whether rules let any action go out in a pass (Normal mode, every list whole). The
    // pass asks no unique ids, keeps no copies and sends no action when it is false.
    static bool ActionsPossible(const ActionRules& rules);

    // session is open; Judged follows before anything else.
    DeletionGate(MailboxSession& session, ActionRules rules);

    // The judged messages: the open session's summaries in listing order, and which of them
    // the verdicts reject. From here on a message is its index in this listing.
    void Judged(const std::vector<HeaderSummary>& summaries, const std::vector<bool>& rejected);

    // ActionsPossible for the rules, and the gate not closed.
    bool ActionsAllowed() const;
    // Why message can never be acted on in this pass (not rejected, its header not read
    // whole, the rules); empty when it may be once fetched and copied.
    std::string WhyNot(std::size_t message) const;

    // Whether the session is open and known to be the judged mailbox now. When the session
    // is gone, its accepted actions become Lost, and the gate logs in again and checks the
    // new listing. Once false it stays false (ClosedReason). Throws MailError.
    bool Ready();
    bool Closed() const { return closed_; }
    const std::string& ClosedReason() const { return closedReason_; }

    // A fetch of message on the open session, asked as request. Records a Confirmed one;
    // why gets the reason of any other. OutOfStep closes the gate, abandons the session and
    // sets ClosedReason.
    Fetch Fetched(std::size_t message, const RetrieveRequest& request,
                  const RetrievedMessage& fetched, std::string& why);
    bool HeaderConfirmed(std::size_t message) const;
    // The copy of message is on disk (a fetch of it was Confirmed).
    void CopyKept(std::size_t message);
    bool CopyIsKept(std::size_t message) const;

    // Sends the action for each of messages that passes every check now, in order, and only
    // for those; the rest become Withheld (ReasonOf), except that nothing goes out and they
    // stay NotAsked while the session is not open. After the first action the server does
    // not accept, that one is Refused and the rest stay NotAsked. Throws MailError; accepted
    // ones stay Pending until Finish or Abandon.
    void Delete(const std::vector<std::size_t>& messages);

    // The commit: Pending actions become Committed, Unconfirmed or (nothing sent) Lost; where
    // the session says what became of each message, Refused for one that stayed.
    void Finish();
    // Ends the session without its commit: Pending actions become Lost. Never throws.
    void Abandon() noexcept;

    State StateOf(std::size_t message) const;
    // Why message was Withheld or Refused, or why its commit was not confirmed.
    std::string ReasonOf(std::size_t message) const;

private:
    struct Message {
        std::int32_t number = 0;
        std::int64_t size = 0;
        std::string uniqueId;
        std::string headerDigest; // judged; empty when the header was not read whole
        std::string notWholeReason;
        bool rejected = false;
        bool headerConfirmed = false;
        bool copyKept = false;
        State state = State::NotAsked;
        std::string reason;
    };

    MailboxSession& session_;
    ActionRules rules_;
    std::vector<Message> messages_;
    std::vector<ListingEntry> judgedListing_;
    bool judgedHadUniqueIds_ = false;
    bool sessionChecked_ = false; // the open session is the judged one
    bool closed_ = false;
    std::string closedReason_;
    std::vector<std::size_t> pending_;

    void Close(const std::string& reason);
    void SettlePending(State state, const std::string& reason);
    // Settles the pending actions from the session's result for each message, where it
    // gives one for every one of them (a session that acts on each message itself).
    bool CommitEachOnItsOwn();
    bool SameMailbox(std::string& why) const;
    std::string Check(std::size_t message) const;
};
