// The filter pass as a job: a plain function over a snapshot of what it needs, so it can run
// on a worker thread and in tests with a fake session. Judge every message first (TOP), then
// act: copy, delete, QUIT. The window applies the result afterwards.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/deletion_gate.h"
#include "core/filter_rule.h"
#include "core/mail_protocol.h"
#include "core/trusted_list.h"
#include "mail/mailbox_session.h"
#include "mail/pop3_account.h"

// Copying before deletion: how long copies stay and how large a message is fetched whole.
struct KeepDeletedSettings {
    int days = 30;     // 0: no copies, no RETR
    int maxKb = 10240; // larger messages keep only their header lines
};

struct PassInput {
    Pop3Account account; // server, security and sign-in, whichever the protocol
    MailProtocol protocol = MailProtocol::Pop3;
    ImapSettings imap;             // protocol Imap only
    bool judgeOldImapMail = false; // judge every message already in the IMAP folder, once
    TrustedList stamps{TrustedList::Kind::Stamp};
    TrustedList senders{TrustedList::Kind::LowerCase};
    TrustedList mailingLists{TrustedList::Kind::LowerCase};
    bool readOnly = false; // any mode but Normal
    // Normal mode with a list that failed to load: judged and reported as Read-only would,
    // and nothing is deleted; the text says which list and why.
    std::string incompleteListsReason;
    UserText incompleteListsText; // the same for the window; empty: the English as it is
    KeepDeletedSettings keepDeleted;
    std::string dataDir; // ends with '/'; deleted/ and filter.log live here
    // The pass's clock for the log's time and the purge of old copies; left at the epoch,
    // the system clock is read.
    std::chrono::system_clock::time_point now{};
};

enum class PassOutcome {
    NotConnected, // the session could not be opened (or a refusal ended it before the listing)
    Filtered,     // the listing was judged and acted on
    Failed,       // an error ended the pass (errorText)
    // The listing was judged, but deletions it asked for did not all go out or were not
    // committed: a refused login again, a changed mailbox, a session out of step, a refused
    // deletion. Never an ordinary finish: withheldReason says why, and the messages stayed
    // on the server (their copies removed).
    DeletionsWithheld,
};

struct PassResult {
    PassOutcome outcome = PassOutcome::NotConnected;
    bool sessionOpened = false;   // Open succeeded at least once
    std::size_t messageCount = 0; // messages judged
    int deletedCount = 0;         // deletions the server confirmed at QUIT
    int unconfirmedCount = 0;     // deletions whose QUIT went out but was never answered
    int keptCount = 0;            // "*Kept* [" entries: unauthorized, left on the server
    int withheldCount = 0;        // of them, those a DeletionsWithheld pass did not delete
    std::string withheldReason;   // why (DeletionsWithheld); empty otherwise
    std::vector<ReportEntry> report;
    bool readOnly = false;            // the report replaces the old one instead of adding to it
    std::string failureReason;        // the server's reply or the system's reason, for tooltips
    std::string errorText;            // an error to report to the user; empty when none
    std::string untrustedFingerprint; // set when the error is an untrusted certificate
    std::string certificateServer;    // its "host:port", for the trust to be stored with
    std::string pinnedFingerprint;    // set when it differs from the one trusted for that server
    // What the session said about which messages it listed (an IMAP folder's first pass, a
    // folder replaced on the server); also on the log's pass line.
    SessionNote note;
    // withheldReason, failureReason and the lines of errorText as the window shows them, in
    // the user's language; the strings above stay English for filter.log.
    UserText withheldText;
    UserText failureText;
    std::vector<UserText> errorTexts;
};

// errorText, failureReason and withheldReason in the user's language (errors one a line);
// a result that carries only the English strings shows them as they are.
std::string ShownErrorText(const PassResult& result);
std::string ShownFailureReason(const PassResult& result);
std::string ShownWithheldReason(const PassResult& result);

// The step a running pass is at, so the window never shows an earlier step's text.
// Connected: logged in, the listing not read yet.
enum class PassPhase {
    Connecting,
    Connected,
    Filtering,
    KeepingCopies,
    Deleting,
    Moving,
    Finishing
};
// done of total where the step counts messages (both 0 where it does not).
using PhaseFunction = std::function<void(PassPhase phase, std::size_t done, std::size_t total)>;

// The rules the deletion gate applies to a pass with input.
ActionRules ActionRulesFor(const PassInput& input);

// Runs one whole pass on session: Open, the header summaries, the verdicts, then (Normal
// mode) a copy of each unauthorized message in deleted/ and its DELE, and QUIT; at the end
// the copies older than keepDeleted.days go and filter.log gets the pass's lines. A header
// the server refused for a listed message may mean its replies shifted: the pass then logs
// in again and judges afresh. Copies of messages that stayed on the server are removed.
// progress and phase (either may be empty) are called from the calling thread: progress
// for the headers read, phase for every step (the headers read among them). Never throws: what the
// session raises ends the pass as Failed with the entries judged so far, the session abandoned
// without QUIT so nothing it marked is committed; a failed purge or log write is added to
// errorText.
PassResult RunFilterPass(const PassInput& input, MailboxSession& session,
                         const ProgressFunction& progress, const PhaseFunction& phase = {});
