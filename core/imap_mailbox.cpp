/*
 * Runs a filtering pass over one IMAP folder behind message numbers like those of POP3. Open lists
 * and summarizes the messages to judge into three parallel vectors, in which message n stands at
 * index n - 1. Delete only queues UIDs; Quit moves or deletes them on the server, records the
 * moves and then saves how far the folder is judged. Rejected messages whose action did not go
 * through are saved to be judged again. Abandon drops the queue and keeps the pass from being
 * saved.
 */
#include "core/imap_mailbox.h"

#include <algorithm>
#include <utility>

#include "core/imap_moves.h"
#include "core/text_file.h"
#include "mail/mail_errors.h"

namespace {

// As a POP3 copy holds it: every line ended by LF, lone CRs kept.
std::string WithLfEnds(const std::string& octets) {
    std::string out;
    out.reserve(octets.size());
    for (std::size_t i = 0; i < octets.size(); ++i) {
        // Only a CR directly before an LF is dropped: a CRLF b CR c becomes a LF b CR c LF, the
        // last LF being added below. Empty content stays empty.
        if (octets[i] == '\r' && i + 1 < octets.size() && octets[i + 1] == '\n') {
            continue;
        }
        out += octets[i];
    }
    if (!out.empty() && out.back() != '\n') {
        out += '\n';
    }
    return out;
}

} // namespace

// Members are initialized in the order the class declares them, so setup_ has to be declared ahead
// of session_ and account_, which read it after the move.
ImapMailbox::ImapMailbox(ImapMailboxSetup setup, TraceFunction trace)
    : setup_(std::move(setup)), session_(setup_.account, std::move(trace)),
      account_(
          ImapStateAccount(setup_.account.userId, setup_.account.server, setup_.settings.folder)) {}

// Every result of an earlier pass is dropped first, so the object can be opened again.
// rejectedUids_ is not among them: it outlives a reopening for as long as the UIDVALIDITY stays
// the same.
bool ImapMailbox::Open() {
    listing_.clear();
    summaries_.clear();
    uids_.clear();
    pending_.clear();
    outcomes_.clear();
    failure_.clear();
    actionFailure_.clear();
    judged_ = false;
    fetchComplete_ = false;
    range_ = ImapJudgedRange{};
    // failure_ is still empty here, so FailureReason answers with the session's own reason.
    if (!session_.Open()) {
        return false;
    }
    // A read-only pass moves nothing, so it does not ask for the reject folder at all.
    const bool moves = !setup_.readOnly && setup_.settings.reject == ImapRejectAction::Move;
    if (moves) {
        rejectFolder_ = session_.RejectFolder(setup_.settings.rejectFolder);
        // The reason is copied before Logout, so that the answer of FailureReason no longer
        // depends on the state of the session.
        if (rejectFolder_.empty()) {
            failure_ = session_.FailureReason();
            session_.Logout();
            return false;
        }
    }
    if (!session_.OpenFolder(setup_.settings.folder, setup_.readOnly)) {
        failure_ = session_.FailureReason();
        session_.Logout();
        return false;
    }
    // Compared with the name the session reports for the opened folder, hence only after
    // OpenFolder. Moving mail into the folder being filtered would not take it out of there.
    if (moves && rejectFolder_ == session_.Folder().name) {
        failure_ = "The reject folder is the folder filtered (" + rejectFolder_ +
                   "); choose another imap_reject_folder";
        session_.Logout();
        return false;
    }
    // Kept as members because SaveState needs them even after the session has been abandoned.
    uidValidity_ = session_.Folder().uidValidity;
    uidNext_ = session_.Folder().uidNext;
    const std::optional<ImapFolderState> saved = LoadImapFolderState(setup_.statePath, account_);
    // Another UIDVALIDITY gives the same UID numbers to other messages, so the restored UIDs are
    // taken over only when it matches.
    stateUsable_ = saved && saved->uidValidity == uidValidity_;
    restored_.clear();
    highestRestored_ = 0;
    if (stateUsable_) {
        restored_.insert(saved->restored.begin(), saved->restored.end());
    }
    range_ =
        MessagesToJudge(saved, setup_.settings.folder, uidValidity_, uidNext_, setup_.judgeOldMail);
    if (notedValidity_ != uidValidity_) {
        rejectedUids_.clear(); // UIDs of another folder
    }
    std::vector<ImapMessage> messages;
    if (range_.firstUid != 0) {
        messages = session_.FetchHeaderSummaries(range_.firstUid, {}, range_.again);
    }
    // judged_ is still false at this point, so a connection lost during the fetch leaves the state
    // file as it was.
    if (!session_.Connected()) {
        failure_ = session_.FailureReason();
        return false;
    }
    // A refused fetch may have left out messages in the middle: none is taken as judged.
    fetchComplete_ = session_.FailureReason().empty();
    judged_ = true;
    for (ImapMessage& m : messages) {
        // Left out of the listing, so it gets no number and no verdict, but its UID is remembered
        // so that the saved mark can still move past it.
        if (restored_.count(m.uid) != 0) {
            // The user took it back out of the reject folder: that verdict stands.
            highestRestored_ = std::max(highestRestored_, m.uid);
            continue;
        }
        // Taken before the push_back calls below: the first message gets 1, and the number minus 1
        // is its index in listing_, uids_ and summaries_. Anything that skips a message has to
        // skip all three.
        const auto number = static_cast<std::int32_t>(listing_.size() + 1);
        HeaderSummary summary = std::move(m.summary);
        summary.number = number;
        // UIDVALIDITY 7 and UID 42 give 7.42. The UID alone would repeat once the folder is
        // replaced on the server.
        summary.uniqueId = std::to_string(uidValidity_) + "." + std::to_string(m.uid);
        // Both readings are replaced, because Judge accepts a message when either one authorizes
        // it; neither may rest on part of a header.
        if (!summary.headerWhole) {
            summary.literal = summary.decoded = RefusedHeaderReading(number);
        }
        // Reads summary.size and uniqueId, so it has to come before summary is moved away below.
        listing_.push_back({number, summary.size, summary.uniqueId});
        uids_.push_back(m.uid);
        summaries_.push_back(std::move(summary));
    }
    return true;
}

bool ImapMailbox::Connected() const {
    // A live connection is not enough: the UIDs held here mean something only in the folder that
    // was opened. Delete and Quit both ask this before they act.
    return session_.Connected() && session_.FolderOpen() && !session_.FolderChanged();
}

std::vector<HeaderSummary> ImapMailbox::FetchHeaderSummaries(const ProgressFunction& progress) {
    // Open has fetched the summaries already, so progress is reported once, as complete. The
    // caller gets a copy, as RecordMoves still reads summaries_ later.
    if (progress) {
        progress(summaries_.size(), summaries_.size());
    }
    return summaries_;
}

void ImapMailbox::Retrieve(const std::vector<RetrieveRequest>& requests,
                           const std::function<void(RetrievedMessage&&)>& sink) {
    // Requests go to the session in the caller's order, and a number outside the listing is sent
    // as UID 0 rather than left out, so that the replies can be matched by position.
    std::vector<ImapRetrieveRequest> asked;
    for (const RetrieveRequest& r : requests) {
        const bool listed = r.number >= 1 && static_cast<std::size_t>(r.number) <= uids_.size();
        const std::size_t index = listed ? static_cast<std::size_t>(r.number - 1) : 0;
        // A listed size of 3 MiB gives a cap of 7 MiB. The max with 0 keeps a negative sum from
        // turning into a huge cap in the cast to size_t.
        const std::int64_t size = listed ? listing_[index].size : 0;
        // As a POP3 reply may: twice the listed size and a mebibyte, or 4 MiB for a header.
        const std::size_t cap = r.headerOnly ? ImapSession::MaxHeaderLiteral
                                             : static_cast<std::size_t>(std::max<std::int64_t>(
                                                   0, size * 2 + std::int64_t{1024} * 1024));
        asked.push_back({listed ? uids_[index] : 0, r.headerOnly, cap});
    }
    std::size_t next = 0;
    session_.Retrieve(uidValidity_, asked, [&](ImapRetrievedMessage&& fetched) {
        RetrievedMessage message;
        // The n-th reply belongs to the n-th request, whatever UID it carries. This needs one
        // reply from the session for each request, in order.
        message.number = next < requests.size() ? requests[next].number : 0;
        ++next;
        message.complete = fetched.complete && fetched.uid != 0;
        message.tooLarge = fetched.tooLarge;
        message.failure = fetched.uid == 0 ? "the message is not listed" : fetched.failure;
        if (message.complete) {
            // The digest and the octet count are taken from the content as received, before
            // WithLfEnds shortens it: two lines of one letter with CRLF count 6 octets, while the
            // stored content has 4.
            message.headerDigest = ImapHeaderDigest(fetched.content);
            message.receivedOctets = static_cast<std::int64_t>(fetched.content.size());
            message.content = WithLfEnds(fetched.content);
        }
        sink(std::move(message));
    });
}

// Sends nothing to the server: Accepted means queued, and the real result is known only after
// Quit, through CommitOf.
std::vector<DeleteReply> ImapMailbox::Delete(const std::vector<std::int32_t>& numbers) {
    std::vector<DeleteReply> replies;
    for (const std::int32_t number : numbers) {
        const bool listed =
            Connected() && number >= 1 && static_cast<std::size_t>(number) <= uids_.size();
        // After the first number that is not accepted all later ones get NoReply too, as in a
        // session that has broken off: with two messages listed, 1, 9, 2 gives Accepted, NoReply,
        // NoReply.
        if (!listed || (!replies.empty() && replies.back() != DeleteReply::Accepted)) {
            replies.push_back(DeleteReply::NoReply);
            continue;
        }
        pending_.push_back(uids_[static_cast<std::size_t>(number - 1)]);
        // Noted at once, so that a message queued here is saved to be judged again if the
        // connection is lost before Quit.
        NoteRejectedUid(pending_.back());
        replies.push_back(DeleteReply::Accepted);
    }
    return replies;
}

// rejectedUids_ holds UIDs of a single UIDVALIDITY, the one in notedValidity_; the first UID noted
// under another one empties the set.
void ImapMailbox::NoteRejectedUid(std::uint32_t uid) {
    if (notedValidity_ != uidValidity_) {
        rejectedUids_.clear();
        notedValidity_ = uidValidity_;
    }
    rejectedUids_.insert(uid);
}

void ImapMailbox::NoteRejected(const std::vector<std::int32_t>& numbers) {
    // Because of this clearing, a call after Delete has to name the queued messages again, or they
    // are no longer known as rejected.
    rejectedUids_.clear(); // the verdicts of this pass replace any earlier ones
    for (const std::int32_t number : numbers) {
        if (number >= 1 && static_cast<std::size_t>(number) <= uids_.size()) {
            NoteRejectedUid(uids_[static_cast<std::size_t>(number - 1)]);
        }
    }
}

std::vector<std::pair<std::uint32_t, std::string>> ImapMailbox::HeadersToRecord() {
    std::vector<std::pair<std::uint32_t, std::string>> headers;
    // Without a path no record is kept, and the headers need not be fetched either.
    if (setup_.movesPath.empty()) {
        return headers;
    }
    std::vector<ImapRetrieveRequest> asked;
    // Has to run while pending_ is filled and before the move, after which the messages can no
    // longer be fetched from this folder by these UIDs. Each header may take up to 256 KiB.
    for (const std::uint32_t uid : pending_) {
        asked.push_back({uid, true, std::size_t{256} * 1024});
    }
    // Only for the Date and Message-ID of the record: a header that does not come leaves
    // them empty, and the move goes ahead all the same.
    session_.Retrieve(uidValidity_, asked, [&headers](ImapRetrievedMessage&& fetched) {
        if (fetched.complete) {
            headers.emplace_back(fetched.uid, std::move(fetched.content));
        }
    });
    return headers;
}

// Joins three sources by UID: the new UIDs the session learned from the move, the summaries from
// Open, and the headers fetched before the move. It reads session_, so Quit calls it before
// Logout.
void ImapMailbox::RecordMoves(const std::vector<std::pair<std::uint32_t, std::string>>& headers) {
    if (setup_.movesPath.empty()) {
        return;
    }
    const std::string now = UtcTimestampNow();
    std::vector<ImapMove> moves;
    for (const auto& [uid, outcome] : outcomes_) {
        // Only a message that left the folder is the reject folder's alone; a copy still
        // flagged here would come back as a second one.
        if (outcome != ImapActionOutcome::Moved) {
            continue;
        }
        ImapMove move;
        move.movedAt = now;
        move.account = account_;
        move.folder = session_.Folder().name;
        move.folderValidity = uidValidity_;
        move.uid = uid;
        move.rejectFolder = rejectFolder_;
        // Without a matching pair rejectValidity and rejectUid keep their defaults, and the move
        // is recorded all the same.
        for (const ImapCopiedUid& copied : session_.CopiedUids()) {
            if (copied.sourceUid == uid) {
                move.rejectValidity = copied.targetValidity;
                move.rejectUid = copied.targetUid;
            }
        }
        // The offset in uids_ is also the index in summaries_, as Open fills both together.
        const auto at = std::find(uids_.begin(), uids_.end(), uid);
        if (at != uids_.end()) {
            const HeaderSummary& summary = summaries_[static_cast<std::size_t>(at - uids_.begin())];
            move.size = summary.size;
            move.headerDigest = summary.headerDigest;
            move.from = summary.decoded.fromText;
            move.subject = summary.decoded.subjectText;
        }
        for (const auto& [fetchedUid, header] : headers) {
            if (fetchedUid == uid) {
                move.messageId = HeaderFieldValue(header, "Message-ID");
                move.date = HeaderFieldValue(header, "Date");
            }
        }
        moves.push_back(std::move(move));
    }
    try {
        RecordImapMoves(setup_.movesPath, moves);
    } catch (const FileError& error) {
        // The moves stand; only the way back from inside the program is lost.
        failure_ = std::string("The record of moved mail could not be saved: ") + error.what();
    }
}

void ImapMailbox::SaveState() {
    // False after a failed Open or an Abandon: the saved state then stays as it was, and the next
    // pass starts from the same place.
    if (!judged_) {
        return;
    }
    ImapFolderState state;
    // Say 50, 51 and 52 were listed, 51 and 52 rejected, 51 moved and 52 kept. With UIDNEXT 53 the
    // mark becomes 52 and judge_again holds 52 alone; 50 was accepted and is done with.
    if (!setup_.readOnly) {
        std::uint32_t highest = 0;
        std::vector<std::uint32_t> again;
        const std::set<std::uint32_t> fetched(uids_.begin(), uids_.end());
        for (const std::uint32_t uid : uids_) {
            highest = std::max(highest, uid);
            const auto outcome =
                std::find_if(outcomes_.begin(), outcomes_.end(),
                             [uid](const auto& done) { return done.first == uid; });
            // Copied or flagged is as far as this server lets the action go: another try
            // would only add a copy at every pass.
            const bool acted = outcome != outcomes_.end() &&
                               outcome->second != ImapActionOutcome::Kept &&
                               outcome->second != ImapActionOutcome::Unconfirmed;
            // Without an entry in outcomes_ acted is false, so a rejected message that Quit never
            // got to is judged again as well.
            if (rejectedUids_.count(uid) != 0 && !acted) {
                again.push_back(uid);
            }
        }
        // After a complete fetch, a UID from range_.again that did not come is no longer in the
        // folder and is dropped. After an incomplete one that cannot be told, so it is kept.
        if (!fetchComplete_) {
            // What the server left out is still to be judged.
            for (const std::uint32_t uid : range_.again) {
                if (fetched.count(uid) == 0) {
                    again.push_back(uid);
                }
            }
        }
        // If 50 was judged and 51 skipped as restored, the mark becomes 51, not 50; otherwise 51
        // would be fetched again at every pass.
        highest = std::max(highest, highestRestored_);
        // With an incomplete fetch 0 is passed, which leaves the mark just below the range's
        // start, so the whole range is judged again.
        state = StateAfterPass(range_, account_, uidValidity_, uidNext_,
                               fetchComplete_ ? highest : 0, std::move(again));
    } else if (!stateUsable_ && uidNext_ != 0) {
        // Read-only judges the same new mail again each pass, as POP3 does; it only records
        // where the old mail ends, so a later Normal pass never reaches it. Old mail judged
        // on request is still old mail: only the confirmed Normal pass may act on it.
        const ImapJudgedRange firstPass =
            MessagesToJudge(std::nullopt, setup_.settings.folder, uidValidity_, uidNext_, false);
        // With nothing counted as fetched, the mark lands just below UIDNEXT: 120 gives 119.
        state = StateAfterPass(firstPass, account_, uidValidity_, uidNext_, 0);
    } else {
        // Read-only with a usable state, or without a UIDNEXT to mark the end of the old mail: the
        // file is not touched.
        return;
    }
    try {
        // Held over both the reading and the writing; a restore that saved in between would
        // otherwise be overwritten.
        const std::lock_guard<std::mutex> hold(ImapFolderStateLock());
        // A restore may have added to the file since Open read it.
        std::set<std::uint32_t> restored = restored_;
        if (const auto now = LoadImapFolderState(setup_.statePath, account_);
            now && now->uidValidity == state.uidValidity) {
            restored.insert(now->restored.begin(), now->restored.end());
        }
        // The set yields its UIDs in ascending order, which the saved list needs. Those at or
        // below the mark are dropped, so the list shrinks as the mark moves on.
        for (const std::uint32_t uid : restored) {
            if (uid > state.lastJudgedUid && state.uidValidity == uidValidity_) {
                state.restored.push_back(uid);
            }
        }
        SaveImapFolderState(setup_.statePath, state);
    } catch (const FileError& error) {
        // The actions stand; the next pass judges the same messages again, and finds the
        // moved ones gone.
        failure_ = std::string("The IMAP folder state could not be saved: ") + error.what();
    }
}

QuitOutcome ImapMailbox::Quit() {
    outcomes_.clear();
    if (!Connected()) {
        // Nothing was carried out: the rejected messages are judged again next time.
        pending_.clear();
        // SaveState works from members and not from the session, so it can follow the abandoning.
        // With outcomes_ empty every rejected UID goes to judge_again, which is why rejectedUids_
        // is cleared only after it.
        session_.Abandon();
        SaveState();
        rejectedUids_.clear();
        return QuitOutcome::NotSent;
    }
    std::vector<ImapActionOutcome> done;
    std::vector<std::pair<std::uint32_t, std::string>> headers;
    if (!pending_.empty() && setup_.settings.reject == ImapRejectAction::Move) {
        headers = HeadersToRecord();
        done = session_.Move(uidValidity_, pending_, rejectFolder_);
    } else if (!pending_.empty()) {
        done = session_.Delete(uidValidity_, pending_);
    }
    std::size_t finished = 0;
    std::size_t kept = 0;
    std::size_t unconfirmed = 0;
    // done may be shorter than pending_. A UID without an outcome is in none of the three counts
    // but still in asked, so the pass cannot come out as Confirmed.
    for (std::size_t i = 0; i < pending_.size() && i < done.size(); ++i) {
        outcomes_.emplace_back(pending_[i], done[i]);
        finished += done[i] == ImapActionOutcome::Moved || done[i] == ImapActionOutcome::Deleted;
        kept += done[i] == ImapActionOutcome::Kept;
        unconfirmed += done[i] == ImapActionOutcome::Unconfirmed;
    }
    const std::size_t asked = pending_.size();
    pending_.clear();
    // Taken before Logout and kept for CommitOf, which explains single messages later on.
    const std::string why = session_.FailureReason();
    actionFailure_ = why;
    RecordMoves(headers);
    // Also when the session ended on the way: what is unconfirmed is judged again, and a
    // message that did move is simply not found then.
    SaveState();
    rejectedUids_.clear();
    session_.Logout();
    // Also true with nothing queued (0 of 0): a pass without rejected mail is Confirmed.
    if (finished == asked) {
        return QuitOutcome::Confirmed;
    }
    failure_ = why;
    // Of three messages, three kept give NotSent, two kept and one unconfirmed give Unconfirmed,
    // and two moved and one kept give Refused. CommitOf tells them apart message by message.
    if (kept == asked) {
        return QuitOutcome::NotSent;
    }
    if (unconfirmed > 0) {
        return QuitOutcome::Unconfirmed;
    }
    if (failure_.empty()) {
        failure_ = "the server cannot expunge by UID, so the messages were copied and flagged "
                   "for deletion; the mail program removes them";
    }
    return QuitOutcome::Refused;
}

// Differs from a Quit without a connection, which still saves the pass: here judged_ is cleared,
// so a later SaveState writes nothing.
void ImapMailbox::Abandon() {
    pending_.clear();
    // Abandoned: the session was not to be trusted (or the pass failed), so nothing it read
    // is taken as judged.
    judged_ = false;
    session_.Abandon();
}

void ImapMailbox::Cancel() {
    // Reaches the session alone; the queue and judged_ stay as they are, so Quit or Abandon still
    // decides what is saved.
    session_.Cancel();
}

std::string ImapMailbox::FailureReason() const {
    // A reason set by the mailbox itself, such as a state file that could not be saved, goes
    // before the session's. FailureText makes the same choice and has to stay in step.
    return failure_.empty() ? session_.FailureReason() : failure_;
}

UserText ImapMailbox::FailureText() const {
    return failure_.empty() ? session_.FailureText() : UserText(failure_);
}

SessionNote ImapMailbox::Note() const {
    if (range_.notePattern == nullptr) {
        return {};
    }
    return {range_.notePattern, setup_.settings.folder};
}

// Has an answer only between Quit and the next Open, which clears outcomes_. A number outside the
// listing and a message that was not acted on both give nullopt.
std::optional<CommitResult> ImapMailbox::CommitOf(std::int32_t number) const {
    if (number < 1 || static_cast<std::size_t>(number) > uids_.size()) {
        return std::nullopt;
    }
    const std::uint32_t uid = uids_[static_cast<std::size_t>(number - 1)];
    const auto found = std::find_if(outcomes_.begin(), outcomes_.end(),
                                    [uid](const auto& done) { return done.first == uid; });
    if (found == outcomes_.end()) {
        return std::nullopt;
    }
    // Two texts for an empty reason: for a kept message nothing more is known, while a message
    // flagged but not expunged has a known cause, the server's lack of expunging by UID.
    const std::string why = actionFailure_.empty() ? "the server gave no reason" : actionFailure_;
    const std::string notExpunged =
        actionFailure_.empty()
            ? std::string("the server cannot expunge by UID, so it waits for the mail program "
                          "to remove it")
            : actionFailure_;
    switch (found->second) {
    case ImapActionOutcome::Moved:
    case ImapActionOutcome::Deleted:
        return CommitResult{QuitOutcome::Confirmed, {}};
    case ImapActionOutcome::Kept:
        return CommitResult{QuitOutcome::NotSent, why};
    // NotSent because the original is still in the folder and not flagged. SaveState nevertheless
    // counts the message as acted on, so it is not copied a second time.
    case ImapActionOutcome::Copied:
        return CommitResult{QuitOutcome::NotSent, "it was copied into \"" + rejectFolder_ +
                                                      "\" and is now in both folders: " + why};
    // Unconfirmed, as the flagged original stays in the folder until something expunges it.
    case ImapActionOutcome::CopiedAndFlagged:
        return CommitResult{QuitOutcome::Unconfirmed,
                            "it was copied into \"" + rejectFolder_ +
                                "\" and flagged deleted, but not expunged: " + notExpunged};
    case ImapActionOutcome::Flagged:
        return CommitResult{QuitOutcome::Unconfirmed,
                            "it was flagged deleted, but not expunged: " + notExpunged};
    case ImapActionOutcome::Unconfirmed:
        return CommitResult{QuitOutcome::Unconfirmed,
                            "the connection ended before the server confirmed it: " + why};
    }
    // The switch has no default, so an outcome added to the enum without a case here ends up
    // without a result.
    return std::nullopt;
}

bool ImapMailbox::ActionMoves() const {
    // Gives the setting alone: unlike the test in Open it leaves readOnly out, so true does not
    // mean that this pass moves anything.
    return setup_.settings.reject == ImapRejectAction::Move;
}
