// The POP3 client (RFC 1939, CAPA and PIPELINING from RFC 2449, STLS from RFC 2595, AUTH
// from RFC 5034) over one LineConnection. Every reply is read in step with its command; anything
// that is not POP3 ends the session without QUIT, so the server commits nothing of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mail/line_connection.h"
#include "mail/mailbox_session.h"
#include "mail/pop3_account.h"
#include "mail/sasl.h"

class Pop3Session : public MailboxSession {
public:
    // Commands outstanding at most while pipelining: enough to keep a server busy for a
    // round trip of tens of milliseconds (a thousand headers), yet at about 12 bytes a
    // command far less than the socket buffers of both sides, so a write of them never waits
    // on a server that is itself waiting for us to read.
    static constexpr std::size_t PipelineWindow = 1024;
    // A listing longer than this is taken for a hostile server (ProtocolError), so that
    // memory stays bounded whatever it sends.
    static constexpr std::size_t MaxListedMessages = 1000000;

    // Nothing is sent before Open. trace gets each command (the password as "PASS *****",
    // every SASL response as "*****"), each status line and the socket events; it may be
    // empty.
    explicit Pop3Session(Pop3Account account, TraceFunction trace = {});
    ~Pop3Session() override; // closes without QUIT

    // Signs in with the strongest mechanism the CAPA (after STLS) offers for the account's
    // kind of sign-in: AUTH SCRAM-SHA-256, SCRAM-SHA-1 or PLAIN, else USER/PASS; with OAuth2
    // AUTH OAUTHBEARER or XOAUTH2 and nothing else. A refused AUTH ends the login: nothing
    // weaker is tried after it.
    // Throws MailError before anything is sent when the user id, password or token holds
    // CR, LF or NUL, or the server field cannot be read; MailError/CertificateError when STLS
    // is refused or the TLS handshake fails (no credential went out); MailError when OAuth2
    // is asked and the server offers neither token mechanism (nothing sent), or when a SCRAM
    // server fails to prove it knows the password (nothing more sent); ProtocolError for a
    // SASL challenge that has no place or cannot be read, SessionTimeout, SessionCancelled.
    // A refused USER, PASS, AUTH or LIST is answered with QUIT; in every failure the socket
    // is closed before Open returns or throws.
    bool Open() override;
    bool Connected() const override { return connected_; }
    const std::vector<ListingEntry>& Listing() const override { return listing_; }
    bool HasUniqueIds() const override { return hasUniqueIds_; }

    // A refused TOP gives RefusedHeaderReading (refused) and the later TOPs still go; a lost
    // connection leaves the rest not whole. A TOP reply over 4 MiB or a line over 64 KiB is
    // read through and leaves that header not whole. Sends nothing when not Connected.
    std::vector<HeaderSummary> FetchHeaderSummaries(const ProgressFunction& progress) override;
    // Each summary is judged once the next TOP is out, while the server answers it.
    std::vector<HeaderSummary> FetchAndJudgeHeaders(const ProgressFunction& progress,
                                                    const SummaryJudge& judge) override;
    // A RETR reply may hold at most twice the listed size plus 1 MiB (TOP n 0: 4 MiB); more,
    // or a line over 64 KiB, is read through and comes back tooLarge. Not Connected: every
    // message comes back incomplete, nothing sent.
    void Retrieve(const std::vector<RetrieveRequest>& requests,
                  const std::function<void(RetrievedMessage&&)>& sink) override;
    // After the first reply that is not Accepted no further DELE goes out, and every later
    // number is NoReply. Not Connected: all NoReply, nothing sent.
    std::vector<DeleteReply> Delete(const std::vector<std::int32_t>& numbers) override;
    // Confirmed only when +OK is followed by the end of the connection (RFC 1939: the
    // server closes it). A reply waiting before QUIT means the session is out of step:
    // QUIT is not sent (NotSent).
    QuitOutcome Quit() override;
    void Abandon() override;
    void Cancel() override;
    std::string FailureReason() const override { return failure_.English(); }
    UserText FailureText() const override { return failure_; }

    // Whether commands go out in windows: CAPA listed PIPELINING and the account allows it.
    bool Pipelining() const { return pipelining_; }
    // The last Open's way in: "SCRAM-SHA-256", "PLAIN", ..., "USER" for USER/PASS; empty
    // before a login was tried.
    const std::string& SignInMechanism() const { return signInMechanism_; }
    // The last Open failed because the server refused the credential (not the connection).
    bool LoginRefused() const { return loginRefused_; }

private:
    // A header summary needs a few kilobytes; this much means the peer is not sending one.
    static constexpr std::size_t MaxTopReply = std::size_t{4} * 1024 * 1024;
    static UserText LostText() {
        return UserText("MailErrors", "The server closed the connection");
    }

    enum class Status { Ok, Err, Lost };

    Pop3Account account_;
    LineConnection connection_;
    std::vector<ListingEntry> listing_;
    bool hasUniqueIds_ = false;
    bool connected_ = false;
    bool pipelining_ = false;
    bool lost_ = false;
    bool loginRefused_ = false;
    UserText failure_;
    std::vector<std::string> saslOffered_; // CAPA's SASL line
    std::string signInMechanism_;

    void CheckCredentials() const;
    // A server that echoes the password must not carry it into an error text.
    std::string Scrubbed(std::string text) const;
    void Drop(); // closes without QUIT
    // Reads a status line: +OK, -ERR, or the input ended (Lost, the socket closed). Anything
    // else closes the session and throws ProtocolError.
    Status ReadStatus(std::string& reply);
    Status Command(const std::string& text, std::string& reply,
                   const std::string& traced = std::string());
    // How a multi-line reply ended.
    enum class Body {
        Whole,    // up to its "." line
        TooLarge, // up to its "." line, but past cap or with a line past the limit: onLine
                  // was not called for the lines after that (why says which)
        Lost,     // the input ended first (the session is closed)
    };
    struct BodyEnd {
        Body body = Body::Whole;
        std::string why;         // for TooLarge
        std::int64_t octets = 0; // the lines as received, each line end as CR LF
    };
    // Reads the lines of a multi-line reply up to its ".", each as received with its line
    // end removed (dot-stuffing still in place) and whether that end was CR LF or a bare LF.
    // A reply past cap octets, or a line past MaxLineLength, is read through to its end
    // without handing on the rest.
    using BodyLineFunction = std::function<void(const std::string& line, bool endedByCrLf)>;
    BodyEnd ReadBody(const BodyLineFunction& onLine, std::size_t cap);
    // ReadBody for the replies of the login (CAPA, UIDL): too large is a ProtocolError.
    bool ReadWholeBody(const std::function<void(const std::string&)>& onLine, std::size_t cap);
    // A reply waiting before its command went out: the replies are out of step, so the
    // session closes (no QUIT) and ProtocolError is thrown.
    void ThrowIfUnasked(const UserText& where);
    // QUIT after a refusal in the login (nothing was marked), then close.
    bool EndRefused(Status status, const std::string& reply);
    bool AskCapabilities();
    // USER/PASS or AUTH, as the account and the capabilities decide; false when refused or
    // lost (the session then closed).
    bool LogIn();
    bool Authenticate(SaslMechanism mechanism);
    // LIST, and with uniqueIdsToo UIDL in the same write (ReadUniqueIds(true) reads its reply).
    bool ReadListing(bool uniqueIdsToo);
    bool ReadUniqueIds(bool alreadySent);
    // Sends count commands (in windows when pipelining), and hands each reply's status to
    // onReply in order; a command never sent, or whose reply never came, is Lost. onReply
    // returns false to send no further commands (replies already asked for are still read).
    // whileWaiting (may be empty) runs after each write, while the server answers it.
    void RunCommands(std::size_t count, const std::function<std::string(std::size_t)>& command,
                     const std::function<bool(std::size_t, Status, const std::string&)>& onReply,
                     const std::function<void()>& whileWaiting = {});
};
