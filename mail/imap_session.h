// The IMAP client (IMAP4rev1, RFC 3501, with MOVE from RFC 6851, UIDPLUS from RFC 4315,
// SPECIAL-USE from RFC 6154 and IDLE from RFC 2177) over one LineConnection. Every action
// names messages by UID and only under the UIDVALIDITY they were judged under, so an
// EXPUNGE from another client, or a folder that was replaced meanwhile, never turns an
// action onto another message. Anything that is not IMAP ends the session at once, with
// nothing further sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mail/header_summary.h"
#include "mail/imap_response.h"
#include "mail/line_connection.h"
#include "mail/mail_errors.h"
#include "mail/pop3_account.h"
#include "mail/sasl.h"

// IMAP starts at TLS from the first octet (port 993), as providers offer it.
struct ImapAccount : MailAccount {
    ImapAccount() { security = Security::Tls; }
};

// A fingerprint of a message's header lines as the server sent them (the octets before the
// first empty line), from a header or a whole message: equal fingerprints, equal octets.
std::string ImapHeaderDigest(std::string_view octets);

// 993 for Tls, else 143.
std::uint16_t ImapDefaultPort(Security security);

// The folder the session has open.
struct ImapFolder {
    std::string name;
    bool readOnly = true; // EXAMINE (or the server opened it read-only)
    std::uint32_t uidValidity = 0;
    std::uint32_t uidNext = 0; // 0 when the server did not say
    std::uint32_t exists = 0;  // messages in it now (EXISTS less EXPUNGE since)
};

// One message of a fetch. summary.uniqueId is the UID in decimal, summary.number the
// message's sequence number when it was fetched, summary.size its RFC822.SIZE,
// summary.headerDigest the ImapHeaderDigest of its header.
struct ImapMessage {
    std::uint32_t uid = 0;
    HeaderSummary summary;
};

// What became of one message an action named.
enum class ImapActionOutcome {
    Moved,            // in the reject folder and gone from this one
    Deleted,          // flagged \Deleted and expunged by UID
    CopiedAndFlagged, // copied and flagged \Deleted; the user's mail program expunges it
    Flagged,          // flagged \Deleted only (no UIDPLUS, so no expunge of ours)
    Copied,           // copied, but the flag was refused or unconfirmed: it is in both folders
    Kept,             // refused or never sent: the message stays where it was
    Unconfirmed,      // the connection ended before the answer: it may or may not have moved
};

// What a COPYUID response code (RFC 4315) said a message became in the folder it went to.
struct ImapCopiedUid {
    std::uint32_t sourceUid = 0;
    std::uint32_t targetValidity = 0; // the UIDVALIDITY of the folder it went to
    std::uint32_t targetUid = 0;
    bool operator==(const ImapCopiedUid&) const = default;
};

// (messages so far, messages in all)
using ImapProgress = std::function<void(std::size_t done, std::size_t total)>;

// A message to fetch again: whole, or only its header.
struct ImapRetrieveRequest {
    std::uint32_t uid = 0;
    bool headerOnly = false;
    std::size_t maxOctets = 0; // more than this is refused as too large (0: 4 MiB)
};

struct ImapRetrievedMessage {
    std::uint32_t uid = 0;
    bool complete = false; // the server gave it whole, within its cap
    bool tooLarge = false; // it came, but past its cap: nothing of it was kept
    std::string content;   // as the server sent it (CR LF line ends)
    std::string failure;   // why it is not complete
};

enum class IdleOutcome {
    NewMail,    // the server announced new messages
    Renew,      // the wait ran out (or the server ended IDLE itself); the session is fine
    NotOffered, // no IDLE in the capabilities, or it was refused; nothing waited
    Ended,      // the server said BYE or the connection ended
};

class ImapSession {
public:
    // Octets of one header this session reads at most; more is a ProtocolError.
    static constexpr std::size_t MaxHeaderLiteral = std::size_t{4} * 1024 * 1024;
    // The body's first line is read from this many octets at most.
    static constexpr std::size_t BodyLineOctets = 1024;
    // Messages one fetch takes at most; more is taken for a hostile server.
    static constexpr std::size_t MaxFetchedMessages = 1000000;
    // UID sets are split so that no command line grows past this (servers limit lines).
    static constexpr std::size_t MaxUidSetLength = 7000;
    // IDLE is renewed before servers may drop it (RFC 2177: 29 minutes).
    static constexpr int MaxIdleMs = 29 * 60 * 1000;

    // Nothing is sent before Open. trace gets each command (the password as "*****"), each
    // response line and the socket events; it may be empty.
    explicit ImapSession(ImapAccount account, TraceFunction trace = {});
    ~ImapSession(); // closes without LOGOUT
    ImapSession(const ImapSession&) = delete;
    ImapSession& operator=(const ImapSession&) = delete;

    // Connects and logs in: greeting, CAPABILITY, STARTTLS where asked, then AUTHENTICATE
    // with the strongest SASL mechanism offered (SCRAM, PLAIN; OAUTHBEARER or XOAUTH2 for a
    // token), else LOGIN. Returns false when the connection failed or the login
    // was refused (FailureReason says why). Throws MailError before anything is sent for a
    // user id or password holding CR, LF or NUL or an unreadable server field;
    // MailError/CertificateError when STARTTLS is refused or fails, or the server allows no
    // login without TLS (no credentials went out); ProtocolError, SessionTimeout,
    // SessionCancelled. Every failure closes the socket.
    bool Open();
    bool Connected() const { return connected_; }
    // The last Open failed because the server refused the sign-in (not the connection).
    bool LoginRefused() const { return loginRefused_; }
    bool HasCapability(const std::string& name) const; // name in upper case
    const std::set<std::string>& Capabilities() const { return capabilities_; }

    // EXAMINE (readOnly) or SELECT. False when refused (the session stays logged in) or the
    // connection ended. A folder name holding CR, LF, NUL or octets above 126 is a MailError,
    // with nothing sent.
    bool OpenFolder(const std::string& folder, bool readOnly);
    bool FolderOpen() const { return folderOpen_; }
    const ImapFolder& Folder() const { return folder_; }
    // The server announced another UIDVALIDITY for the open folder after it was opened:
    // every action is refused from then on.
    bool FolderChanged() const { return folderChanged_; }

    // Header summaries of the open folder's messages whose UID is firstUid or above, and of
    // those of again below it, in UID order, in one UID FETCH that marks nothing seen (and
    // one before it for again). A message whose header the server
    // did not give (NIL) has headerWhole false and the readings of a refused TOP. progress
    // (may be empty) gets (messages so far, messages in the folder). Throws ProtocolError,
    // SessionTimeout, SessionCancelled.
    std::vector<ImapMessage> FetchHeaderSummaries(std::uint32_t firstUid,
                                                  const ImapProgress& progress = {},
                                                  const std::vector<std::uint32_t>& again = {});

    // The folder to move rejected mail into: configured when not empty, else the folder
    // marked \Junk, else "Junk"; created when the server lacks it. Empty (FailureReason
    // says why) when it cannot be found or created.
    std::string RejectFolder(const std::string& configured);

    // Moves the messages with these UIDs to folder: UID MOVE where offered, else UID COPY,
    // UID STORE +FLAGS.SILENT (\Deleted) and, with UIDPLUS, UID EXPUNGE of exactly them;
    // never a plain EXPUNGE or CLOSE. One outcome per UID, in order. Nothing is sent (every
    // UID Kept) unless the open folder is writable, its UIDVALIDITY is uidValidity and has
    // not changed, and the session is connected.
    std::vector<ImapActionOutcome> Move(std::uint32_t uidValidity,
                                        const std::vector<std::uint32_t>& uids,
                                        const std::string& folder);
    // The new UIDs the server gave (COPYUID) for the messages of the last Move, in the order
    // it gave them; empty when it gave none (no UIDPLUS).
    const std::vector<ImapCopiedUid>& CopiedUids() const { return copiedUids_; }
    // Flags the messages \Deleted and, with UIDPLUS, expunges exactly them. As Move.
    std::vector<ImapActionOutcome> Delete(std::uint32_t uidValidity,
                                          const std::vector<std::uint32_t>& uids);

    // Fetches the messages again (BODY.PEEK[] or BODY.PEEK[HEADER]: nothing marked seen), in
    // sets as Move sends them; sink gets one result per request, in request order. Not
    // connected, or another UIDVALIDITY: every one incomplete, nothing sent. Throws
    // ProtocolError, SessionTimeout, SessionCancelled.
    void Retrieve(std::uint32_t uidValidity, const std::vector<ImapRetrieveRequest>& requests,
                  const std::function<void(ImapRetrievedMessage&&)>& sink);

    // Waits in IDLE on the open folder for at most waitMs (at most MaxIdleMs), then ends it
    // with DONE. Cancel ends the wait at once (SessionCancelled).
    IdleOutcome Idle(int waitMs);

    // A fresh pass deadline from now, for a session kept open between passes.
    void RestartPassDeadline();

    // LOGOUT when connected (never CLOSE: that would expunge what others flagged), then
    // closes the connection.
    void Logout();
    // Closes the connection without a word.
    void Abandon();
    // From any thread: shuts the connection down; the blocked call ends with
    // SessionCancelled.
    void Cancel();
    // Why the last step failed (the server's text or the system's reason); empty when
    // nothing failed. Never holds the password.
    std::string FailureReason() const { return failure_.English(); }
    const UserText& FailureText() const { return failure_; }

private:
    enum class Status { Ok, No, Bad, Lost };
    // Gets an untagged response the session itself does not handle: its keyword in upper
    // case ("FETCH", "LIST"), its leading number (0 without), and the reader after the
    // keyword.
    using UntaggedHandler =
        std::function<void(const std::string& word, std::uint32_t number, ImapTokenReader&)>;

    ImapAccount account_;
    bool tracing_ = false; // a trace function was given: response lines are scrubbed for it
    LineConnection connection_;
    std::set<std::string> capabilities_;
    ImapFolder folder_;
    bool connected_ = false;
    bool folderOpen_ = false;
    bool folderChanged_ = false;
    bool selecting_ = false;
    bool loggingOut_ = false;
    bool newMail_ = false;
    bool loginRefused_ = false;
    unsigned tagNumber_ = 0;
    std::string tag_;
    UserText failure_;
    std::vector<ImapCopiedUid> copiedUids_;
    std::size_t copyUidsAsked_ = 0; // UIDs a COPYUID code may name at most (the Move's own)

    void CheckCredentials() const;
    void ReadCopyUid(const std::string& argument);
    std::string Scrubbed(std::string text) const;
    void Drop();
    std::string NextTag();
    // Reads one whole response (its literals included, at most maxOctets); false when the
    // input ended (the session is then dropped).
    bool ReadResponse(ImapResponse& response, std::size_t maxOctets);
    // Handles what any untagged response means for the session (BYE, EXISTS, EXPUNGE,
    // CAPABILITY, response codes); hands the rest to onUntagged. Returns false after BYE.
    bool HandleUntagged(const ImapResponse& response, const UntaggedHandler& onUntagged);
    void ReadCode(const std::string& text);
    // Sends one command line and reads up to its tagged status; reply gets the status text.
    Status Command(const std::string& text, std::string& reply,
                   const UntaggedHandler& onUntagged = {}, const std::string& traced = {},
                   std::size_t maxOctets = std::size_t{64} * 1024);
    // Reads responses up to the tagged status of the command in flight.
    Status AwaitTagged(std::string& reply, const UntaggedHandler& onUntagged,
                       std::size_t maxOctets);
    // Reads up to a continuation request ("+", Ok); or the command's tagged status when it
    // ended first (*ended set).
    Status AwaitContinuation(std::string& reply, bool& ended);
    Status ReadUntil(bool continuation, std::string& reply, const UntaggedHandler& onUntagged,
                     std::size_t maxOctets, bool& ended);
    bool SendTagged(const std::string& text, const std::string& traced);
    Status Lost();
    bool AskCapabilities();
    bool LogIn();
    // One AUTHENTICATE exchange; false when refused or lost. inlineResponse: the first
    // response rides on the command (SASL-IR, RFC 4959).
    bool Authenticate(SaslMechanism mechanism, bool inlineResponse);
    // LOGIN with quoted strings, or literals for octets beyond ASCII.
    Status LoginCommand(std::string& reply);
    // The secret the sign-in sends: the password or the access token.
    const std::string& Secret() const;
    bool ActionsAllowed(std::uint32_t uidValidity);
    // Sets every message of the set's UIDs to outcome.
    using Settle = std::function<void(ImapActionOutcome outcome)>;
    // One outcome per UID, Kept until act settles it; act gets the UIDs in sets, each only
    // while ActionsAllowed still holds.
    std::vector<ImapActionOutcome>
    ActOnSets(std::uint32_t uidValidity, const std::vector<std::uint32_t>& uids,
              const std::function<void(const std::string& set, const Settle& settle)>& act);
    // What becomes of a set as UID STORE +FLAGS.SILENT (\Deleted) and UID EXPUNGE confirm it.
    struct FlagSteps {
        std::optional<ImapActionOutcome> lost; // the connection ended before the flag's answer
        ImapActionOutcome flagged;
        ImapActionOutcome expunged;
        UserText flagRefused;    // %1: the server's text
        UserText expungeRefused; // %1: the server's text
    };
    // Flags the set \Deleted and, with expungeByUid (UIDPLUS), expunges exactly it.
    void FlagAndExpunge(const std::string& set, std::uint32_t uidValidity, bool expungeByUid,
                        const Settle& settle, const FlagSteps& steps);
    // Runs step with a failure's socket closed first, so nothing further goes out.
    template <typename Step> auto Guarded(Step&& step) -> decltype(step()) {
        try {
            return step();
        } catch (const MailError&) {
            Drop();
            throw;
        }
    }
};
