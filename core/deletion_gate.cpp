#include "core/deletion_gate.h"

DeletionGate::DeletionGate(MailboxSession& session)
    : session_(session), verdictListing_(session.Listing()),
      verdictHadUniqueIds_(session.HasUniqueIds()) {}

void DeletionGate::SettlePending(State state) {
    for (const std::int32_t number : pending_) {
        states_[number] = state;
    }
    pending_.clear();
}

bool DeletionGate::SameMailbox(std::string& why) const {
    if (!session_.HasUniqueIds()) {
        why = "the server gave no unique ids after logging in again";
        return false;
    }
    const std::vector<ListingEntry>& now = session_.Listing();
    if (now.size() < verdictListing_.size()) {
        why = "the mailbox changed since it was judged";
        return false;
    }
    for (std::size_t i = 0; i < verdictListing_.size(); ++i) {
        const ListingEntry& then = verdictListing_[i];
        const bool same = then.number == now[i].number && then.size == now[i].size &&
                          (!verdictHadUniqueIds_ || then.uniqueId == now[i].uniqueId);
        if (!same) {
            why = "the mailbox changed since it was judged";
            return false;
        }
    }
    return true;
}

bool DeletionGate::MayDelete() {
    if (closed_) {
        return false;
    }
    if (session_.Connected()) {
        return true;
    }
    // The session that accepted these DELEs will never send QUIT.
    SettlePending(State::Lost);
    if (!session_.Open()) {
        closed_ = true;
        closedReason_ = "could not log in again: " + session_.FailureReason();
        return false;
    }
    std::string why;
    if (!SameMailbox(why)) {
        closed_ = true;
        closedReason_ = why;
        return false;
    }
    return true;
}

std::size_t DeletionGate::Delete(const std::vector<std::int32_t>& numbers) {
    if (numbers.empty()) {
        return 0;
    }
    const std::vector<DeleteReply> replies = session_.Delete(numbers);
    std::size_t accepted = 0;
    while (accepted < numbers.size() && accepted < replies.size() &&
           replies[accepted] == DeleteReply::Accepted) {
        pending_.push_back(numbers[accepted]);
        states_[numbers[accepted]] = State::Pending;
        ++accepted;
    }
    if (accepted < numbers.size()) {
        states_[numbers[accepted]] = State::Refused;
        refusalReason_ = session_.FailureReason();
    }
    return accepted;
}

void DeletionGate::Finish() {
    if (pending_.empty()) {
        // Nothing marked: a QUIT commits nothing and just ends the session politely.
        session_.Quit();
        return;
    }
    switch (session_.Quit()) {
    case QuitOutcome::Confirmed:
        SettlePending(State::Committed);
        break;
    case QuitOutcome::Unconfirmed:
        SettlePending(State::Unconfirmed);
        break;
    case QuitOutcome::NotSent:
        SettlePending(State::Lost);
        break;
    }
}

void DeletionGate::Abandon() noexcept {
    try {
        session_.Abandon();
    } catch (...) {
        // The connection is dropped either way; nothing of it is committed.
    }
    SettlePending(State::Lost);
}

DeletionGate::State DeletionGate::StateOf(std::int32_t number) const {
    const auto it = states_.find(number);
    return it == states_.end() ? State::NotAsked : it->second;
}
