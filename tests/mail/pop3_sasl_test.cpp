// Signing in with AUTH: against real Dovecots that offer one set of mechanisms each (SCRAM
// only refuses USER/PASS), and against a scripted peer for what a real server will not do:
// a SCRAM signature that does not verify, a success without one, challenges where none
// belongs or without end, and a refusal that must not be followed by a weaker try.
#include "fixtures/dovecot_server.h"
#include "fixtures/script_peer.h"
#include "fixtures/trace_log.h"
#include "mail/mail_errors.h"
#include "mail/pop3_session.h"
#include "mail/sasl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The scripted dialogues spell these two values out again, inside the AUTH PLAIN response and the
// USER and PASS lines, so a change here has to be made there too.
const char* const User = "ann";
const char* const Pass = "pw-Secret7";

using Client = TracedSession<Pop3Session>;

Pop3Account AccountFor(const std::string& address, std::uint16_t port, const std::string& user,
                       const std::string& password) {
    Pop3Account account;
    account.server = address + ":" + std::to_string(port);
    account.userId = user;
    account.password = password;
    account.receiveTimeoutMs = 10000;
    return account;
}

TEST(Pop3SaslDovecot, EachOfferedMechanismIsChosenAndSignsIn) {
    struct Row {
        const char* mechanisms;
        const char* chosen;
    };
    // The choice follows strength and not the server's order: the third row names plain first and
    // still ends in SCRAM-SHA-256. Where PLAIN and LOGIN are both offered, PLAIN is taken.
    const Row rows[] = {
        {"scram-sha-256", "SCRAM-SHA-256"},
        {"scram-sha-1", "SCRAM-SHA-1"},
        {"plain login scram-sha-1 scram-sha-256", "SCRAM-SHA-256"},
        {"plain login", "PLAIN"},
    };
    for (const Row& row : rows) {
        DovecotOptions options;
        options.mechanisms = row.mechanisms;
        DovecotServer server(options);
        server.Deliver(DovecotServer::MakeMessage("a@example.com", "ann@example.com", "hi"));
        Client c(AccountFor(server.Address(), server.Port(), server.User(), server.Password()));
        ASSERT_TRUE(c.session.Open()) << row.mechanisms << ": " << c.session.FailureReason();
        EXPECT_EQ(row.chosen, c.session.SignInMechanism()) << row.mechanisms;
        EXPECT_EQ(1u, c.session.Listing().size()) << row.mechanisms;
        EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit());
        const std::vector<std::string> commands = c.trace.Commands();
        ASSERT_GE(commands.size(), 2u);
        // One command goes out before AUTH, so the sign-in is at index 1. The trace names the
        // mechanism and masks the response that follows it.
        EXPECT_EQ(std::string("AUTH ") + row.chosen + " *****", commands[1]) << row.mechanisms;
        EXPECT_FALSE(c.trace.Mentions(server.Password())) << row.mechanisms;
        for (const std::string& command : commands) {
            EXPECT_NE(0u, command.rfind("USER", 0)) << row.mechanisms;
        }
    }
}

TEST(Pop3SaslDovecot, AWrongPasswordUnderScramIsARefusalWithNothingWeakerAfterIt) {
    DovecotOptions options;
    // PLAIN is offered as well, so a fallback would be possible. It would hand the password itself
    // to a server that has just refused the SCRAM proof.
    options.mechanisms = "plain scram-sha-256";
    DovecotServer server(options);
    Client c(AccountFor(server.Address(), server.Port(), server.User(), "not-the-password"));
    EXPECT_FALSE(c.session.Open());
    EXPECT_TRUE(c.session.LoginRefused());
    EXPECT_FALSE(c.session.FailureReason().empty());
    const std::vector<std::string> commands = c.trace.Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ("AUTH SCRAM-SHA-256 *****", commands[1]);
    // A refused sign-in still ends in an orderly way, with QUIT as the last command.
    EXPECT_EQ("QUIT", commands.back());
    for (const std::string& command : commands) {
        EXPECT_EQ(std::string::npos, command.find("PLAIN")) << command;
        EXPECT_NE(0u, command.rfind("USER", 0)) << command;
    }
    EXPECT_FALSE(c.trace.Mentions("not-the-password"));
}

// What the scripted peer's transcript holds of SCRAM: the client's messages carry a random
// nonce, the peer's first message is computed from it.
std::string Masked(const std::string& transcript) {
    std::string out;
    std::size_t at = 0;
    while (at < transcript.size()) {
        // If the last line has no LF, end is npos. The count npos - at is then huge, so substr
        // takes the rest, and at moves to the end of the text, which stops the loop.
        std::size_t end = transcript.find('\n', at);
        std::string line = transcript.substr(at, end - at);
        at = end == std::string::npos ? transcript.size() : end + 1;
        // Only what follows the mechanism's name is replaced, so a client that picked the wrong
        // mechanism still fails the comparison.
        for (const char* auth : {"C: AUTH SCRAM-SHA-256 ", "C: AUTH SCRAM-SHA-1 "}) {
            if (line.rfind(auth, 0) == 0) {
                line = std::string(auth) + "<scram>";
            }
        }
        if (line.rfind("C: ", 0) == 0) {
            // The client's final SCRAM message is known by its decoded beginning. Decoding alone
            // would not be enough: "QUIT" consists of base64 letters too, but what it decodes to
            // lacks the prefix, so the line stays.
            const auto decoded = Base64Decode(line.substr(3));
            if (decoded && decoded->rfind("c=biws,r=", 0) == 0) {
                line = "C: <scram>";
            }
        }
        // Only a challenge that decodes to a nonce is masked, because its text is computed at run
        // time. Others, such as the bad signature or "e=other-error", are compared as they are.
        if (line.rfind("S: + ", 0) == 0) {
            const auto decoded = Base64Decode(line.substr(5));
            if (decoded && decoded->rfind("r=", 0) == 0) {
                line = "S: (answer)";
            }
        }
        out += line + "\n";
    }
    return out;
}

// The server's first SCRAM message for the client's AUTH line: our nonce extended.
std::string ServerFirst(const std::string& authLine) {
    // The last word of the AUTH line is the client's first message in base64, and the nonce
    // follows its ",r=". A nonce "abc" is answered with "r=abcpeer", then salt and iteration
    // count: SCRAM wants the server's nonce to begin with the client's. If the word does not
    // decode, the nonce is left empty.
    const auto first = Base64Decode(authLine.substr(authLine.rfind(' ') + 1));
    const std::string nonce = first ? first->substr(first->find(",r=") + 3) : std::string();
    return "+ " + Base64Encode("r=" + nonce + "peer,s=" + Base64Encode("salt-salt") + ",i=4096");
}

enum class Outcome { SignedIn, Refused, ProtocolFault, Impostor, NoTokenMechanism };

struct FaultRow {
    const char* name;
    std::string sasl; // the CAPA line; empty: none
    bool token;       // sign in with an access token instead of the password
    std::function<void(ScriptPeer&)> dialogue; // from the client's first sign-in line on
    Outcome outcome;
    const char* reasonHolds = ""; // part of the failure text or of the error
};

TEST(Pop3SaslFaults, ScriptedServers) {
    // The count of 15 keeps the NULs in the string: one, "ann", another, and the ten octets of the
    // password. Without it the literal would end at its first octet.
    const std::string plainLine =
        "AUTH PLAIN " + Base64Encode(std::string("\0ann\0pw-Secret7", 15));
    const std::string token = "ya29.token-for-ann";
    // The literal is split after \x01 because a hex escape takes every hex digit that follows.
    // Written in one piece, the a of "auth" would become part of the escape.
    const std::string xoauth = "AUTH XOAUTH2 " + Base64Encode("user=ann\x01"
                                                              "auth=Bearer " +
                                                              token + "\x01\x01");
    const std::string tokenError = "+ " + Base64Encode(R"({"status":"401","schemes":"bearer"})");
    // 32 octets is the length of a SHA-256 result, so this signature has the right form and fails
    // on its value alone.
    const auto badSignature = "+ " + Base64Encode("v=" + Base64Encode(std::string(32, 'x')));
    const FaultRow rows[] = {
        {"a SCRAM signature that does not verify", "SASL SCRAM-SHA-256 PLAIN", false,
         [&](ScriptPeer& p) {
             // "<scram>" is the mark that Masked puts in place of the real line. Answer works out
             // the server's message from the line the client just sent, since the nonce is not
             // known when the script is written.
             p.Client("AUTH SCRAM-SHA-256 <scram>").Answer(ServerFirst).Client("<scram>");
             p.Server(badSignature);
         },
         Outcome::Impostor, "not the real server"},
        {"+OK without a SCRAM signature", "SASL SCRAM-SHA-1", false,
         [&](ScriptPeer& p) {
             p.Client("AUTH SCRAM-SHA-1 <scram>").Answer(ServerFirst).Client("<scram>");
             // The server says yes where its signature was due. SCRAM proves both sides, so a
             // success without that proof counts as an impostor and not as a login.
             p.Server("+OK logged in");
         },
         Outcome::Impostor, "without proving"},
        {"+OK at once to SCRAM", "SASL SCRAM-SHA-256", false,
         [&](ScriptPeer& p) { p.Client("AUTH SCRAM-SHA-256 <scram>").Server("+OK welcome"); },
         Outcome::Impostor, "without proving"},
        {"-ERR to AUTH: nothing weaker after it", "SASL PLAIN SCRAM-SHA-256", false,
         [&](ScriptPeer& p) {
             p.Client("AUTH SCRAM-SHA-256 <scram>").Server("-ERR [AUTH] no SCRAM today");
             // The scripted QUIT straight after the refusal is the point of the row: any further
             // AUTH or USER line would show up in the transcript, although PLAIN was on offer.
             p.Client("QUIT").Server("+OK bye");
         },
         Outcome::Refused, "no SCRAM today"},
        {"-ERR to AUTH PLAIN: no USER/PASS after it", "SASL PLAIN", false,
         [&](ScriptPeer& p) {
             p.Client(plainLine).Server("-ERR [AUTH] Authentication failed.");
             p.Client("QUIT").Server("+OK bye");
         },
         Outcome::Refused, "Authentication failed"},
        {"a SCRAM error from the server is cancelled", "SASL SCRAM-SHA-256", false,
         [&](ScriptPeer& p) {
             p.Client("AUTH SCRAM-SHA-256 <scram>").Server("+ " + Base64Encode("e=other-error"));
             // A lone "*" is how a client cancels a SASL exchange. The server's own error has to
             // survive into the failure text, and not the "cancelled" that answers the star.
             p.Client("*").Server("-ERR cancelled").Client("QUIT").Server("+OK");
         },
         Outcome::Refused, "other-error"},
        {"a + challenge to PLAIN", "SASL PLAIN", false,
         [&](ScriptPeer& p) { p.Client(plainLine).Server("+ "); }, Outcome::ProtocolFault, "PLAIN"},
        {"a challenge that is not base64", "SASL SCRAM-SHA-256", false,
         [&](ScriptPeer& p) { p.Client("AUTH SCRAM-SHA-256 <scram>").Server("+ r=abc,s=x"); },
         Outcome::ProtocolFault, "not base64"},
        {"a reply that is no reply to AUTH", "SASL PLAIN", false,
         [&](ScriptPeer& p) { p.Client(plainLine).Server("OK fine"); }, Outcome::ProtocolFault,
         "OK fine"},
        {"an endless challenge", "SASL XOAUTH2", true,
         [&](ScriptPeer& p) { p.Client(xoauth).Server(tokenError).Client("").Server(tokenError); },
         Outcome::ProtocolFault, "another challenge"},
        {"a refused token", "SASL XOAUTH2", true,
         [&](ScriptPeer& p) {
             // The server explains the refusal in a challenge, which the client must answer with
             // an empty line before the final -ERR comes. The reason is expected to keep the 401
             // from the challenge.
             p.Client(xoauth).Server(tokenError).Client("");
             p.Server("-ERR [AUTH] Authentication failed.").Client("QUIT").Server("+OK");
         },
         Outcome::Refused, "401"},
        {"the token mechanisms are not offered", "SASL PLAIN SCRAM-SHA-256", true,
         [&](ScriptPeer&) {}, Outcome::NoTokenMechanism, "no OAuth 2.0 sign-in"},
        {"no mechanism of ours offered: USER/PASS", "SASL CRAM-MD5 LOGIN", false,
         [&](ScriptPeer& p) {
             // USER and PASS are used here because none of the offered mechanisms is one the
             // client takes, which differs from the rows where an offered mechanism was tried and
             // refused.
             p.Client("USER ann").Server("+OK").Client("PASS pw-Secret7").Server("+OK");
             p.Client("LIST").Server("+OK").Server(".").Client("UIDL").Server("+OK").Server(".");
         },
         Outcome::SignedIn, ""},
    };
    for (const FaultRow& row : rows) {
        ScriptPeer peer;
        // Greeting and capability list are common to the rows: the row's SASL line slips in before
        // the closing dot, and its dialogue starts after that.
        peer.Server("+OK ready").Client("CAPA").Server("+OK").Server("TOP");
        if (!row.sasl.empty()) {
            peer.Server(row.sasl);
        }
        peer.Server(".");
        row.dialogue(peer);
        peer.Start();
        Pop3Account account = AccountFor("127.0.0.1", peer.Port(), User, Pass);
        if (row.token) {
            account.signIn = SignIn::OAuth2;
            account.accessToken = token;
        }
        Outcome outcome = Outcome::SignedIn;
        std::string reason;
        TraceLog trace;
        {
            // The session ends with this block, before the transcript is compared. Its trace
            // entries are copied out at the end because they go with the client.
            Client c(account);
            try {
                if (!c.session.Open()) {
                    outcome = Outcome::Refused;
                    reason = c.session.FailureReason();
                    EXPECT_TRUE(c.session.LoginRefused()) << row.name;
                }
            } catch (const ProtocolError& e) {
                outcome = Outcome::ProtocolFault;
                reason = e.what();
            } catch (const MailError& e) {
                reason = e.what();
                // Two outcomes arrive as a MailError that is no ProtocolError, and the text tells
                // them apart: a mention of OAuth means that no token mechanism was offered,
                // anything else is taken as an impostor.
                outcome = reason.find("OAuth") != std::string::npos ? Outcome::NoTokenMechanism
                                                                    : Outcome::Impostor;
            }
            trace.entries = c.trace.entries;
        }
        // The casts let a failed comparison print plain numbers, as a scoped enum has no output
        // operator of its own.
        EXPECT_EQ(static_cast<int>(row.outcome), static_cast<int>(outcome))
            << row.name << ": " << reason;
        EXPECT_NE(std::string::npos, reason.find(row.reasonHolds)) << row.name << ": " << reason;
        // Exactly the scripted lines and nothing more: after an impostor or a fault the
        // client falls silent and closes.
        EXPECT_EQ(Masked(peer.ExpectedText()), Masked(peer.TranscriptText())) << row.name;
        EXPECT_FALSE(trace.Mentions(token)) << row.name;
        EXPECT_FALSE(trace.Mentions(Pass)) << row.name;
    }
}

TEST(Pop3SaslFaults, AFirstResponseTooLongForTheCommandLineWaitsForTheEmptyChallenge) {
    // With this token the response is 323 octets, or 432 in base64, well past the 255 octets POP3
    // allows for a command line. The 18-octet token of the table above makes 56 base64 characters
    // and travels with the AUTH command.
    const std::string token(300, 't');
    ScriptPeer peer;
    peer.Server("+OK ready").Client("CAPA").Server("+OK").Server("SASL XOAUTH2").Server(".");
    // AUTH goes out bare, and the empty challenge invites the response, which then follows on a
    // line of its own.
    peer.Client("AUTH XOAUTH2").Server("+ ");
    peer.Client(Base64Encode("user=ann\x01"
                             "auth=Bearer " +
                             token + "\x01\x01"));
    // The refused UIDL must not spoil the login: Open still has to return true.
    peer.Server("+OK").Client("LIST").Server("+OK").Server(".").Client("UIDL").Server("-ERR");
    peer.Start();
    Pop3Account account = AccountFor("127.0.0.1", peer.Port(), User, Pass);
    account.signIn = SignIn::OAuth2;
    account.accessToken = token;
    {
        Client c(account);
        EXPECT_TRUE(c.session.Open()) << c.session.FailureReason();
        EXPECT_EQ("XOAUTH2", c.session.SignInMechanism());
        EXPECT_FALSE(c.trace.Mentions(token));
        // Abandon ends the session without a QUIT, in keeping with a script that has no such line.
        c.session.Abandon();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

} // namespace
