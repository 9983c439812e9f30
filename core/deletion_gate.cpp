/*
 * Decides which judged messages may be deleted from the mailbox and records what became of them.
 * Judged snapshots the listing and the header digests; a message then has to pass Fetched, and
 * CopyKept where the rules require copies, before Check lets Delete send it. Accepted deletions
 * wait in pending_ until Finish sends QUIT and sorts them by its outcome, or until a lost session
 * settles them as Lost. Ready comes before further work on the session, because Delete sends
 * nothing while sessionChecked_ is false. Once Close has run, no method here reopens the gate.
 */
#include "core/deletion_gate.h"

namespace {

// A whole message may come back smaller or larger than listed (servers count line ends and
// stuffing differently), but not by half: a body cut short, or another message's reply.
bool PlausibleSize(std::int64_t listed, std::int64_t received) {
    // Integer division rounds the bound down: a message listed at 1001 octets passes with 500
    // received and fails with 499.
    return received >= listed / 2;
}

} // namespace

// listsIncomplete is a reason text, so empty means there is no objection; WhyNot hands the same
// text on as its answer.
bool DeletionGate::ActionsPossible(const ActionRules& rules) {
    return rules.normalMode && rules.listsIncomplete.empty();
}

DeletionGate::DeletionGate(MailboxSession& session, ActionRules rules)
    : session_(session), rules_(std::move(rules)) {}

// The position in summaries becomes the message index that the other methods take. pending_ holds
// such indices and is not cleared here, so call this with no deletions pending.
void DeletionGate::Judged(const std::vector<HeaderSummary>& summaries,
                          const std::vector<bool>& rejected) {
    judgedListing_ = session_.Listing();
    judgedHadUniqueIds_ = session_.HasUniqueIds();
    // The snapshot was just taken from this very session, so while it is connected Ready has
    // nothing to compare.
    sessionChecked_ = session_.Connected();
    messages_.assign(summaries.size(), Message{});
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        Message& m = messages_[i];
        const HeaderSummary& s = summaries[i];
        m.number = s.number;
        m.size = s.size;
        m.uniqueId = s.uniqueId;
        // An empty digest marks a header that was not read whole; WhyNot and Fetched both turn
        // such a message away.
        m.headerDigest = s.headerWhole ? s.headerDigest : std::string();
        m.notWholeReason = s.notWholeReason;
        // A rejected vector shorter than summaries counts the remainder as authorized, so they are
        // not deleted.
        m.rejected = i < rejected.size() && rejected[i];
    }
}

bool DeletionGate::ActionsAllowed() const {
    return ActionsPossible(rules_) && !closed_;
}

// Gives the reasons that were fixed at judging, empty when there is none. Check adds what changes
// during the pass: a closed gate, an earlier action, the confirmed header and the kept copy.
std::string DeletionGate::WhyNot(std::size_t message) const {
    if (!rules_.normalMode) {
        return "the pass is read-only";
    }
    if (!rules_.listsIncomplete.empty()) {
        return rules_.listsIncomplete;
    }
    if (message >= messages_.size()) {
        return "the message was not judged";
    }
    const Message& m = messages_[message];
    if (!m.rejected) {
        return "the message is authorized";
    }
    if (m.headerDigest.empty()) {
        // A header that was refused or cut off was never examined.
        return m.notWholeReason.empty() ? "the header was not read whole"
                                        : "the header was not read whole: " + m.notWholeReason;
    }
    return {};
}

// The first reason stays, so a later failure cannot hide what really stopped the deletions.
void DeletionGate::Close(const std::string& reason) {
    if (!closed_) {
        closed_ = true;
        closedReason_ = reason;
    }
}

void DeletionGate::SettlePending(State state, const std::string& reason) {
    for (const std::size_t i : pending_) {
        messages_[i].state = state;
        messages_[i].reason = reason;
    }
    pending_.clear();
}

// Compares the judged listing with the start of the present one, so mail that arrived behind it
// does no harm: with 3 messages judged and 5 listed now, the first 3 must match. Unique ids are
// required of the present session even when the judged one had none; in that case number and size
// alone are compared.
bool DeletionGate::SameMailbox(std::string& why) const {
    if (!session_.HasUniqueIds()) {
        why = "the server gave no unique ids after logging in again";
        return false;
    }
    const std::vector<ListingEntry>& now = session_.Listing();
    if (now.size() < judgedListing_.size()) {
        why = "the mailbox changed since it was judged";
        return false;
    }
    for (std::size_t i = 0; i < judgedListing_.size(); ++i) {
        const ListingEntry& then = judgedListing_[i];
        const bool same = then.number == now[i].number && then.size == now[i].size &&
                          (!judgedHadUniqueIds_ || then.uniqueId == now[i].uniqueId);
        if (!same) {
            why = "the mailbox changed since it was judged";
            return false;
        }
    }
    return true;
}

// A connected session that is unchecked, as after a refused deletion, skips the login and goes
// straight to the comparison. A failed login or comparison closes the gate, so later calls return
// false at once.
bool DeletionGate::Ready() {
    if (!ActionsAllowed()) {
        return false;
    }
    if (session_.Connected() && sessionChecked_) {
        return true;
    }
    if (!session_.Connected()) {
        // The session that accepted these actions will never commit them.
        SettlePending(State::Lost, "the session ended before its deletions were committed");
        sessionChecked_ = false;
        if (!session_.Open()) {
            Close("could not log in again: " + session_.FailureReason());
            return false;
        }
    }
    std::string why;
    if (!SameMailbox(why)) {
        Close(why); // nothing is marked in this session: its QUIT commits nothing
        return false;
    }
    sessionChecked_ = true;
    return true;
}

// Unusable concerns this one message and leaves the gate open. OutOfStep means message numbers can
// no longer be relied on, so the whole gate closes.
DeletionGate::Fetch DeletionGate::Fetched(std::size_t message, const RetrieveRequest& request,
                                          const RetrievedMessage& fetched, std::string& why) {
    if (message >= messages_.size()) {
        why = "the message was not judged";
        return Fetch::Unusable;
    }
    Message& m = messages_[message];
    if (!fetched.complete) {
        why = fetched.failure.empty() ? "the reply was incomplete" : fetched.failure;
        return Fetch::Unusable;
    }
    // The test for an empty digest matters: two empty digests would compare equal and confirm a
    // header nobody had read.
    if (fetched.number != m.number || request.number != m.number || fetched.headerDigest.empty() ||
        fetched.headerDigest != m.headerDigest) {
        why = "the session was out of step: the header fetched for message " +
              std::to_string(m.number) + " is not the one judged; nothing more was sent";
        Close(why);
        // Deletions already accepted in this session are dropped with it, since they may have hit
        // the wrong messages.
        Abandon();
        return Fetch::OutOfStep;
    }
    // A header-only request brings no body, so its octets say nothing about the listed size.
    if (!request.headerOnly && !PlausibleSize(m.size, fetched.receivedOctets)) {
        why = "the server sent " + std::to_string(fetched.receivedOctets) +
              " octets for a message listed at " + std::to_string(m.size);
        return Fetch::Unusable;
    }
    m.headerConfirmed = true;
    return Fetch::Confirmed;
}

bool DeletionGate::HeaderConfirmed(std::size_t message) const {
    return message < messages_.size() && messages_[message].headerConfirmed;
}

// Ignored until Fetched has confirmed the header, so a copy of some other message cannot count as
// this one's.
void DeletionGate::CopyKept(std::size_t message) {
    if (message < messages_.size() && messages_[message].headerConfirmed) {
        messages_[message].copyKept = true;
    }
}

bool DeletionGate::CopyIsKept(std::size_t message) const {
    return message < messages_.size() && messages_[message].copyKept;
}

std::string DeletionGate::Check(std::size_t message) const {
    std::string why = WhyNot(message);
    if (!why.empty()) {
        return why;
    }
    if (closed_) {
        return closedReason_;
    }
    const Message& m = messages_[message];
    if (m.state != State::NotAsked) {
        return "an action already went out for it";
    }
    if (!m.headerConfirmed) {
        return "its header was not fetched again to confirm it";
    }
    if (rules_.copiesRequired && !m.copyKept) {
        return "no copy of it is kept";
    }
    return {};
}

void DeletionGate::Delete(const std::vector<std::size_t>& messages) {
    // With the gate closed the messages become Withheld for good. With the session merely gone or
    // unchecked they stay NotAsked, so they can be passed again after Ready.
    if (closed_ || !session_.Connected() || !sessionChecked_) {
        for (const std::size_t i : messages) {
            if (closed_ && i < messages_.size() && messages_[i].state == State::NotAsked) {
                messages_[i].state = State::Withheld;
                messages_[i].reason = closedReason_;
            }
        }
        return;
    }
    std::vector<std::size_t> going;
    std::vector<std::int32_t> numbers;
    for (const std::size_t i : messages) {
        const std::string why = Check(i);
        if (!why.empty()) {
            if (i < messages_.size() && messages_[i].state == State::NotAsked) {
                messages_[i].state = State::Withheld;
                messages_[i].reason = why;
            }
            continue;
        }
        going.push_back(i);
        numbers.push_back(messages_[i].number);
    }
    if (numbers.empty()) {
        return;
    }
    const std::vector<DeleteReply> replies = session_.Delete(numbers);
    std::size_t accepted = 0;
    // Replies are matched to messages by position, up to the first that is not Accepted or is
    // missing. With three sent and replies Accepted, then a refusal, the first becomes Pending,
    // the second Refused and the third stays NotAsked.
    while (accepted < going.size() && accepted < replies.size() &&
           replies[accepted] == DeleteReply::Accepted) {
        pending_.push_back(going[accepted]);
        messages_[going[accepted]].state = State::Pending;
        ++accepted;
    }
    if (accepted < going.size()) {
        Message& refused = messages_[going[accepted]];
        refused.state = State::Refused;
        refused.reason = "the server did not accept the deletion: " + session_.FailureReason();
        // Makes Ready compare the listing again before another deletion goes out.
        sessionChecked_ = false;
    }
}

void DeletionGate::Finish() {
    if (pending_.empty()) {
        // Nothing marked: a QUIT commits nothing and just ends the session politely.
        session_.Quit();
        return;
    }
    const QuitOutcome outcome = session_.Quit();
    // Results per message, where the session has them, take precedence over the single outcome of
    // QUIT.
    if (CommitEachOnItsOwn()) {
        return;
    }
    switch (outcome) {
    case QuitOutcome::Confirmed:
        SettlePending(State::Committed, {});
        break;
    case QuitOutcome::Unconfirmed:
        SettlePending(State::Unconfirmed,
                      "QUIT went out but was not confirmed: " + session_.FailureReason());
        break;
    case QuitOutcome::Refused:
        SettlePending(State::Unconfirmed, "the server refused QUIT: " + session_.FailureReason());
        break;
    case QuitOutcome::NotSent:
        SettlePending(State::Lost, "the session ended before its deletions were committed: " +
                                       session_.FailureReason());
        break;
    }
}

// Collects every result before changing any state: if one is missing it returns false with
// pending_ untouched, and Finish applies the overall outcome to all of them.
bool DeletionGate::CommitEachOnItsOwn() {
    std::vector<std::optional<CommitResult>> results;
    for (const std::size_t i : pending_) {
        results.push_back(session_.CommitOf(messages_[i].number));
        if (!results.back()) {
            return false;
        }
    }
    for (std::size_t k = 0; k < pending_.size(); ++k) {
        Message& m = messages_[pending_[k]];
        switch (results[k]->outcome) {
        case QuitOutcome::Confirmed:
            m.state = State::Committed;
            break;
        case QuitOutcome::Unconfirmed:
        case QuitOutcome::Refused:
            m.state = State::Unconfirmed;
            break;
        case QuitOutcome::NotSent:
            // Here NotSent concerns a single message and gives Refused, whereas in Finish it
            // concerns the whole session and gives Lost.
            m.state = State::Refused;
            break;
        }
        m.reason = results[k]->reason;
    }
    pending_.clear();
    return true;
}

// Two separate try blocks, so a throw while dropping the connection does not keep the pending
// messages from being settled.
void DeletionGate::Abandon() noexcept {
    try {
        session_.Abandon();
    } catch (...) {
        // The connection is dropped either way; nothing of it is committed.
    }
    sessionChecked_ = false;
    try {
        SettlePending(State::Lost, "the session ended before its deletions were committed");
    } catch (...) {
        // Only the reason's text could fail to be made; the states are set below.
        for (const std::size_t i : pending_) {
            // SettlePending clears pending_ after its loop, so a throw inside it leaves every
            // index here to be set, some for the second time.
            messages_[i].state = State::Lost;
        }
        pending_.clear();
    }
}

DeletionGate::State DeletionGate::StateOf(std::size_t message) const {
    return message < messages_.size() ? messages_[message].state : State::NotAsked;
}

std::string DeletionGate::ReasonOf(std::size_t message) const {
    return message < messages_.size() ? messages_[message].reason : std::string();
}
