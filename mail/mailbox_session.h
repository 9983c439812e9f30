// The mailbox as the filter pass sees it: log in, the listing, the header summaries, copies
// of messages, deletions and the QUIT that commits them. The POP3 session implements it;
// tests fill it in with a fake so a whole pass runs without a socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mail/header_summary.h"
#include "mail/user_text.h"

// One line of the listing, with the unique id UIDL gave for it (empty without UIDL).
struct ListingEntry {
    std::int32_t number = 0;
    std::int64_t size = 0;
    std::string uniqueId;
    bool operator==(const ListingEntry&) const = default;
};

// A message to fetch: whole (RETR n), or only its header lines (TOP n 0) for a message too
// large to keep.
struct RetrieveRequest {
    std::int32_t number = 0;
    bool headerOnly = false;
};

// One message fetched by RETR (or its header by TOP n 0).
struct RetrievedMessage {
    std::int32_t number = 0;
    bool complete = false; // +OK and read up to its "." line
    // The octets the server sent, dot-stuffing removed: each line with the line end it came
    // with (CR LF, or a bare LF from a server that sends one), a CR inside a line kept.
    std::string content;
    std::string failure; // why it is not complete (the server's reply, a lost connection)
    // Read up to its "." line, but past its size cap or with a line past the line limit:
    // nothing of it was kept (complete is false, failure says which).
    bool tooLarge = false;
    // The fingerprint of its header lines, made as HeaderSummary::headerDigest is.
    std::string headerDigest;
    // The octets of the reply's lines as they came (each line end counted as CR LF), the
    // "." line not counted: what the listing's size stands for.
    std::int64_t receivedOctets = 0;
};

enum class DeleteReply {
    Accepted, // +OK
    Refused,  // -ERR (the session is no longer Connected)
    NoReply,  // the connection ended before the reply (not Connected)
};

enum class QuitOutcome {
    Confirmed,   // QUIT answered +OK: the server carried out the deletions
    Unconfirmed, // QUIT went out but no reply came, or +OK came and the connection did not
                 // end there (out of step): they may or may not have been carried out
    Refused,     // QUIT answered -ERR: the server may have removed some of them
    NotSent,     // the session was not connected: nothing was committed
};

// What the commit did with one message, for a session that carries out each action on its
// own: Confirmed, Unconfirmed (it may or may not be done), Refused (partly done), NotSent
// (the message stayed where it was); reason says why for all but Confirmed.
struct CommitResult {
    QuitOutcome outcome = QuitOutcome::Confirmed;
    std::string reason;
};

using ProgressFunction = std::function<void(std::size_t done, std::size_t total)>;

// What a session tells the user about which messages it listed (a first pass on a folder, a
// folder replaced on the server): an English pattern with %1 for the folder's name, so the
// window can show it translated while the log keeps it in English. Empty pattern: nothing.
struct SessionNote {
    std::string pattern;
    std::string folder;
    bool operator==(const SessionNote&) const = default;
};

class MailboxSession {
public:
    virtual ~MailboxSession() = default;

    // Connects and logs in (greeting, CAPA, STLS where asked, USER, PASS), then LIST and
    // UIDL. A connection still open is closed first without QUIT. Returns false when the
    // connection failed or the server refused a step (FailureReason() says why). Throws
    // MailError (see mail_errors.h) for what the user must fix; the session is then closed.
    virtual bool Open() = 0;

    // Logged in and nothing has gone wrong since: false before Open, after a refused reply,
    // a lost connection or Quit/Abandon.
    virtual bool Connected() const = 0;

    // The listing of the last Open, in the server's order.
    virtual const std::vector<ListingEntry>& Listing() const = 0;

    // Whether the last Open's UIDL was answered (every listed message then has an id).
    virtual bool HasUniqueIds() const = 0;

    // TOP n 1 for every listed message (from the last to the first, pipelined where the
    // server offers it); the summaries come back in listing order. progress may be empty.
    // Throws MailError; a message whose header was not read whole has headerWhole false
    // (refused true when the server refused it: its replies may have shifted). A reply that
    // arrives before its command went out ends the session with ProtocolError.
    virtual std::vector<HeaderSummary> FetchHeaderSummaries(const ProgressFunction& progress) = 0;

    // FetchHeaderSummaries that hands each summary to judge as soon as it is made, so the
    // verdicts keep pace with the replies instead of waiting for the last one. judge gets
    // every summary once, with its place in the listing, and may then free the texts it no
    // longer needs; it returns whether the message may be acted on, and only then is the
    // header's fingerprint (headerDigest) kept. This default judges after the whole fetch.
    using SummaryJudge = std::function<bool(std::size_t index, HeaderSummary& summary)>;
    virtual std::vector<HeaderSummary> FetchAndJudgeHeaders(const ProgressFunction& progress,
                                                            const SummaryJudge& judge) {
        std::vector<HeaderSummary> summaries = FetchHeaderSummaries(progress);
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            if (!judge(i, summaries[i])) {
                summaries[i].headerDigest.clear();
            }
        }
        return summaries;
    }

    // RETR n (or TOP n 0) for each request, in order (pipelined where offered). sink gets
    // each message as its reply ends, in order; messages after a lost connection come back
    // incomplete. Throws MailError.
    virtual void Retrieve(const std::vector<RetrieveRequest>& requests,
                          const std::function<void(RetrievedMessage&&)>& sink) = 0;

    // DELE for each number, in order (pipelined where offered); one reply for each number.
    // After the first reply that is not Accepted the session is not Connected, and the
    // replies after it say nothing about what the server will do. Throws MailError.
    virtual std::vector<DeleteReply> Delete(const std::vector<std::int32_t>& numbers) = 0;

    // QUIT when connected, then closes the connection.
    virtual QuitOutcome Quit() = 0;

    // Closes the connection without QUIT, so the server commits nothing of this session.
    virtual void Abandon() = 0;

    // From any thread: shuts the connection down at once; the call blocked in the session
    // ends with SessionCancelled, and no QUIT goes out.
    virtual void Cancel() = 0;

    // Why the last step failed (the server's reply or the system's reason); empty when
    // nothing failed. Never holds the password.
    virtual std::string FailureReason() const = 0;
    // The same reason for the window, to be shown in the user's language.
    virtual UserText FailureText() const { return FailureReason(); }

    // After Quit: what the commit did with the accepted deletion of message number, where
    // that differs from message to message; nullopt where Quit's outcome holds for all.
    virtual std::optional<CommitResult> CommitOf(std::int32_t number) const {
        (void)number;
        return std::nullopt;
    }

    // The listed messages the verdicts reject, told before anything is acted on. A session
    // that keeps track of judged mail between passes judges these again next time unless
    // their action was carried out.
    virtual void NoteRejected(const std::vector<std::int32_t>& numbers) { (void)numbers; }

    // Whether a committed deletion moves the message into another folder (where the user's
    // mail program still finds it) instead of removing it.
    virtual bool ActionMoves() const { return false; }

    // The note of the last Open, if it has one.
    virtual SessionNote Note() const { return {}; }

    // Whether the server of the last Open can announce new mail while the program waits
    // (IMAP IDLE), so the program need not ask at every interval, and the mark past which
    // mail is new to this pass (IMAP's UIDNEXT when the folder was opened; 0: unknown).
    struct PushPoint {
        bool offered = false;
        std::uint32_t next = 0;
    };
    virtual PushPoint Push() const { return {}; }
};
