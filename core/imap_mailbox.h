// An IMAP folder as the filter pass drives a mailbox, so that the one pass and the one
// deletion gate decide for IMAP as they do for POP3. The listing holds the messages the
// folder state says are to be judged (above the last judged UID), numbered from 1 in UID
// order, each with "UIDVALIDITY.UID" as its unique id, so a folder replaced between logins
// never matches. Deletions asked for are only noted; the commit (Quit) carries them out
// by UID (moved into the reject folder, or deleted), then saves the folder state and logs
// out. A session abandoned before it carries out nothing. The state moves past every message
// judged, except that a rejected one whose action was not carried out (refused, or lost with
// the connection) is judged again by the next pass.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/config_file.h"
#include "core/imap_folder_state.h"
#include "mail/imap_session.h"
#include "mail/mailbox_session.h"

struct ImapMailboxSetup {
    ImapAccount account;
    ImapSettings settings;
    bool readOnly = true;      // EXAMINE, and nothing carried out
    std::string statePath;     // the folder state file (imapstate.cfg in the data directory)
    bool judgeOldMail = false; // judge every message in the folder, once
    std::string movesPath;     // the record of moved mail (imapmoves.txt); empty: none
};

class ImapMailbox : public MailboxSession {
public:
    explicit ImapMailbox(ImapMailboxSetup setup, TraceFunction trace = {});

    // Logs in, finds (Normal, move) the reject folder, opens the folder (EXAMINE in
    // Read-only), works out which messages to judge and fetches their headers. False (with
    // FailureReason) when a step was refused or the reject folder cannot be found or made.
    bool Open() override;
    bool Connected() const override;
    // The last Open failed because the server refused the sign-in.
    bool LoginRefused() const { return session_.LoginRefused(); }
    // Whether the server offered IDLE in the last session, and the folder's UIDNEXT then.
    PushPoint Push() const override { return {session_.HasCapability("IDLE"), uidNext_}; }
    const std::vector<ListingEntry>& Listing() const override { return listing_; }
    bool HasUniqueIds() const override { return true; }
    // The summaries fetched by Open; progress gets (n, n) once.
    std::vector<HeaderSummary> FetchHeaderSummaries(const ProgressFunction& progress) override;
    void Retrieve(const std::vector<RetrieveRequest>& requests,
                  const std::function<void(RetrievedMessage&&)>& sink) override;
    // Notes the messages for the commit: every listed number is Accepted.
    std::vector<DeleteReply> Delete(const std::vector<std::int32_t>& numbers) override;
    // Carries out the noted actions, saves the folder state and logs out. Confirmed when
    // every one was done, NotSent when none was (the messages stayed), Refused when only
    // some were or they were copied and flagged without being expunged, Unconfirmed when
    // the connection ended before the answer.
    QuitOutcome Quit() override;
    void Abandon() override;
    void Cancel() override;
    std::string FailureReason() const override;
    UserText FailureText() const override;
    bool ActionMoves() const override;
    // What Quit did with the message: moved or deleted (Confirmed), left where it was
    // (NotSent), or copied, flagged or lost on the way (Unconfirmed), with the reason.
    std::optional<CommitResult> CommitOf(std::int32_t number) const override;
    // The rejected messages are judged again by the next pass unless Quit carried out their
    // action; authorized ones are not.
    void NoteRejected(const std::vector<std::int32_t>& numbers) override;

    // What the report should say about which messages were judged (a first pass, a folder
    // replaced on the server); empty for an ordinary pass.
    const std::string& FolderNote() const { return range_.note; }
    // The same note as a pattern and the folder, for the pass to show and log.
    SessionNote Note() const override;
    // The outcome of each action the last Quit carried out, by UID.
    const std::vector<std::pair<std::uint32_t, ImapActionOutcome>>& Outcomes() const {
        return outcomes_;
    }

private:
    ImapMailboxSetup setup_;
    ImapSession session_;
    std::string account_; // the state file's account text
    std::string rejectFolder_;
    ImapJudgedRange range_;
    bool stateUsable_ = false; // a saved state under the folder's UIDVALIDITY was found
    std::uint32_t uidValidity_ = 0;
    std::uint32_t uidNext_ = 0;
    std::vector<std::uint32_t> uids_; // of the listed messages, by number - 1
    std::vector<ListingEntry> listing_;
    std::vector<HeaderSummary> summaries_;
    std::vector<std::uint32_t> pending_;
    std::vector<std::pair<std::uint32_t, ImapActionOutcome>> outcomes_;
    std::string failure_;
    std::string actionFailure_;         // why the last Quit's actions were not all carried out
    bool judged_ = false;               // the last Open opened the folder and fetched its headers
    bool fetchComplete_ = false;        // and the server gave every header it was asked for
    std::set<std::uint32_t> restored_;  // brought back by the user: not judged
    std::uint32_t highestRestored_ = 0; // of those the last fetch left out
    std::set<std::uint32_t> rejectedUids_; // under notedValidity_
    std::uint32_t notedValidity_ = 0;

    void NoteRejectedUid(std::uint32_t uid);
    // The header octets of the messages about to be moved, by UID, for the record.
    std::vector<std::pair<std::uint32_t, std::string>> HeadersToRecord();
    // Adds the messages the last Quit moved to the record of moved mail.
    void RecordMoves(const std::vector<std::pair<std::uint32_t, std::string>>& headers);
    // Records where filtering stands: above the last judged UID, and the rejected messages
    // whose action was not carried out. Nothing when the last Open did not judge.
    void SaveState();
};
