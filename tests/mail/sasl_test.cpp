// The SASL steps without a socket: the RFCs' own SCRAM examples end to end, a server that
// fails the proof or skips it, the framing of PLAIN and the token mechanisms, which
// mechanism is chosen from an offer, and strict base64.
#include "mail/sasl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One whole exchange as SCRAM text, without the base64 that a mail protocol puts around it. The
// client's messages are what the tests expect it to produce; the server's messages are fed to it
// as challenges.
struct ScramExample {
    const char* name;
    SaslMechanism mechanism;
    // Handed to the client instead of a random one, because the nonce is part of what the proof is
    // computed over: with another nonce neither clientFinal nor serverFinal would match.
    const char* clientNonce;
    const char* clientFirst;
    const char* serverFirst;
    const char* clientFinal;
    const char* serverFinal;
};

// RFC 5802 section 5 and RFC 7677 section 3: user "user", password "pencil".
const ScramExample Examples[] = {
    {"SCRAM-SHA-1 (RFC 5802)", SaslMechanism::ScramSha1, "fyko+d2lbbFgONRv9qkxdawL",
     "n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL",
     "r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096",
     "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=",
     "v=rmF9pqV8S7suAoZWja4dJRkFsKQ="},
    {"SCRAM-SHA-256 (RFC 7677)", SaslMechanism::ScramSha256, "rOprNGfwEbeRWgbNEkqO",
     "n,,n=user,r=rOprNGfwEbeRWgbNEkqO",
     "r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096",
     "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
     "p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=",
     "v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="},
};

// Brings a client to the point where it waits for the server's first message. Taking the initial
// response is part of the exchange, so tests call this before any Challenge. A mismatch is
// reported but does not stop the test, since EXPECT_EQ goes on.
std::unique_ptr<SaslClient> Started(const ScramExample& e) {
    auto client = SaslClient::Make(e.mechanism, {"user", "pencil", {}, 0}, e.clientNonce);
    EXPECT_EQ(e.clientFirst, client->InitialResponse()) << e.name;
    return client;
}

TEST(Sasl, ScramFollowsTheRfcExamplesAndChecksTheServer) {
    for (const ScramExample& e : Examples) {
        auto client = Started(e);
        SaslStep step = client->Challenge(e.serverFirst);
        // The later checks build on this answer, so a wrong kind ends the test here and prints the
        // reason the client gave.
        ASSERT_EQ(SaslStep::Kind::Respond, step.kind) << e.name << ": " << step.reason.English();
        EXPECT_EQ(e.clientFinal, step.response) << e.name;
        step = client->Challenge(e.serverFinal);
        // A verified server signature still yields Respond, but with an empty response: the client
        // has nothing left to say, yet the server may need a reply before it reports success.
        EXPECT_EQ(SaslStep::Kind::Respond, step.kind) << e.name << ": " << step.reason.English();
        EXPECT_EQ("", step.response) << e.name;
        // Success returns the reason for a failure, so nullopt means that the sign-in stands. It
        // is passed nullopt here because the signature was already checked in the challenge
        // before.
        EXPECT_EQ(std::nullopt, client->Success(std::nullopt)) << e.name;

        // The signature also counts when it arrives with the success (as IMAP may send it).
        client = Started(e);
        client->Challenge(e.serverFirst);
        // Here the final message was never given to Challenge, so Success has to verify the
        // signature itself before it accepts.
        EXPECT_EQ(std::nullopt, client->Success(std::string_view(e.serverFinal))) << e.name;
    }
}

TEST(Sasl, AScramServerThatCannotProveItselfIsAnImpostor) {
    const ScramExample& e = Examples[1];
    // One octet off in the signature, a signature of another length, no verifier at all.
    std::string flipped = e.serverFinal;
    // Index 5 is the fourth base64 character after "v=", here 'i', which becomes 'A'. The text
    // stays valid base64 of the same length and only the third octet differs, so the comparison
    // itself must catch it. The condition makes sure that the character really changes.
    flipped[5] = flipped[5] == 'A' ? 'B' : 'A';
    // "AAAA" decodes to three octets where a SHA-256 signature has 32, so a comparison over just
    // the shorter length would not do.
    for (const std::string& final : {flipped, std::string("v=AAAA"), std::string("x=1")}) {
        auto client = Started(e);
        client->Challenge(e.serverFirst);
        const SaslStep step = client->Challenge(final);
        EXPECT_EQ(SaslStep::Kind::Impostor, step.kind) << final;
        // Nothing may be sent on to a server that failed the proof.
        EXPECT_TRUE(step.response.empty()) << final;
        // The failure sticks: a success reported afterwards does not undo it.
        EXPECT_NE(std::nullopt, client->Success(std::nullopt)) << final;
    }
    // Success reported before the server's final message, and right after the first one.
    auto client = Started(e);
    client->Challenge(e.serverFirst);
    // The client has sent its proof but has seen none from the server, so the server's word alone
    // is not enough.
    EXPECT_NE(std::nullopt, client->Success(std::nullopt));
    client = Started(e);
    EXPECT_NE(std::nullopt, client->Success(std::nullopt));
    // A wrong signature riding on the success is no better.
    client = Started(e);
    client->Challenge(e.serverFirst);
    EXPECT_NE(std::nullopt, client->Success(std::string_view(flipped)));
}

TEST(Sasl, ServerFirstMessagesThatAreRefusedOrUnreadable) {
    const ScramExample& e = Examples[1];
    // A valid server nonce is the client's nonce with something added. With it, the malformed rows
    // below each differ from an acceptable message in one point, so a row cannot fail for another
    // reason.
    const std::string nonce = std::string(e.clientNonce) + "srv";
    struct Row {
        const char* name;
        std::string serverFirst;
        SaslStep::Kind kind;
    };
    // The first row contains the client's nonce, but not at the start, so a mere search for it
    // would pass. The count 2000000000 still fits a signed 32-bit integer, so it takes an upper
    // limit and not just an overflow check to refuse it. "4k" must not be read as 4.
    const Row rows[] = {
        {"nonce of another exchange", "r=other" + nonce + ",s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096",
         SaslStep::Kind::Invalid},
        {"nonce not extended", std::string("r=") + e.clientNonce + ",s=QSXCR+Q6sek8bf92,i=4096",
         SaslStep::Kind::Invalid},
        {"no salt", "r=" + nonce + ",i=4096", SaslStep::Kind::Invalid},
        {"salt not base64", "r=" + nonce + ",s=!!!!,i=4096", SaslStep::Kind::Invalid},
        {"weak iteration count", "r=" + nonce + ",s=QSXCR+Q6sek8bf92,i=1", SaslStep::Kind::Invalid},
        {"endless iteration count", "r=" + nonce + ",s=QSXCR+Q6sek8bf92,i=2000000000",
         SaslStep::Kind::Invalid},
        {"iteration count not a number", "r=" + nonce + ",s=QSXCR+Q6sek8bf92,i=4k",
         SaslStep::Kind::Invalid},
        {"mandatory extension", "m=ext,r=" + nonce + ",s=QSXCR+Q6sek8bf92,i=4096",
         SaslStep::Kind::Invalid},
        {"server error", "e=unknown-user", SaslStep::Kind::Refused},
    };
    for (const Row& row : rows) {
        // A new client for each row, because a failed exchange stays failed and would spoil the
        // next row.
        auto client = Started(e);
        const SaslStep step = client->Challenge(row.serverFirst);
        EXPECT_EQ(row.kind, step.kind) << row.name << ": " << step.reason.English();
        EXPECT_FALSE(step.reason.Empty()) << row.name;
        // Only the error the server sent in place of its first message sets cancel; the malformed
        // messages leave it false.
        EXPECT_EQ(row.kind == SaslStep::Kind::Refused, step.cancel) << row.name;
        // Nothing after a failed step makes the exchange a success.
        EXPECT_NE(std::nullopt, client->Success(std::nullopt)) << row.name;
    }
    // An error in place of the final message is a refusal, not an impostor.
    auto client = Started(e);
    client->Challenge(e.serverFirst);
    const SaslStep step = client->Challenge("e=invalid-proof");
    EXPECT_EQ(SaslStep::Kind::Refused, step.kind);
    EXPECT_EQ(step.reason.English(), "The server refused the sign-in (SCRAM error invalid-proof)");
    // The window shows it in the user's language; the server's word stays as it came.
    SetTextTranslator(
        [](const char*, const char* source, int) { return std::string("[") + source + "]"; });
    // The step was made before the translator was set, so the translation happens when the text is
    // shown, not when the reason is created.
    EXPECT_EQ(step.reason.Shown(), "[The server refused the sign-in (SCRAM error invalid-proof)]");
    // The translator is set through a free function and outlives this test, so it has to be taken
    // out again or later tests would see bracketed texts.
    SetTextTranslator(nullptr);
    // A third challenge has no place even after a verified exchange.
    client = Started(e);
    client->Challenge(e.serverFirst);
    client->Challenge(e.serverFinal);
    // Even the very message that was just verified is refused when it comes again.
    EXPECT_EQ(SaslStep::Kind::Invalid, client->Challenge(e.serverFinal).kind);
}

TEST(Sasl, NamesInScramAreEscaped) {
    auto client = SaslClient::Make(SaslMechanism::ScramSha256, {"a=b,c", "pw", {}, 0}, "N");
    // Commas separate the attributes and '=' starts an escape, so both are replaced: "a=b,c"
    // becomes "a=3Db=2Cc". The '=' must not be escaped after the comma, or the "=2C" would turn
    // into "=3D2C".
    EXPECT_EQ("n,,n=a=3Db=2Cc,r=N", client->InitialResponse());
}

TEST(Sasl, PlainAndTheTokenMechanismsFrameTheirFirstMessage) {
    struct Row {
        const char* name;
        SaslMechanism mechanism;
        SaslCredentials credentials;
        std::string expected;
    };
    // The PLAIN text needs its length, 1 + 3 + 1 + 2 = 7, because it starts with a NUL that would
    // end a C string. The literals are split before "auth" because 'a' is a hex digit and would
    // otherwise be taken into the \x01 escape. With no host and port 0, the last row expects both
    // fields to be left out.
    const Row rows[] = {
        {"PLAIN", SaslMechanism::Plain, {"ann", "pw", {}, 0}, std::string("\0ann\0pw", 7)},
        {"XOAUTH2",
         SaslMechanism::XOAuth2,
         {"ann@example.com", "tok", "mail.example.com", 995},
         "user=ann@example.com\x01"
         "auth=Bearer tok\x01\x01"},
        {"OAUTHBEARER",
         SaslMechanism::OAuthBearer,
         {"ann@example.com", "tok", "mail.example.com", 995},
         "n,a=ann@example.com,\x01host=mail.example.com\x01port=995\x01"
         "auth=Bearer tok\x01\x01"},
        {"OAUTHBEARER, name escaped, no host",
         SaslMechanism::OAuthBearer,
         {"a,b", "tok", {}, 0},
         "n,a=a=2Cb,\x01"
         "auth=Bearer tok\x01\x01"},
    };
    for (const Row& row : rows) {
        auto client = SaslClient::Make(row.mechanism, row.credentials);
        EXPECT_EQ(row.mechanism, client->Mechanism()) << row.name;
        EXPECT_EQ(row.expected, client->InitialResponse()) << row.name;
        // Unlike SCRAM, these mechanisms carry no proof by the server, so success right after the
        // first message is accepted.
        EXPECT_EQ(std::nullopt, client->Success(std::nullopt)) << row.name;
    }
    // PLAIN has no challenge at all.
    auto plain = SaslClient::Make(SaslMechanism::Plain, {"ann", "pw", {}, 0});
    plain->InitialResponse();
    EXPECT_EQ(SaslStep::Kind::Invalid, plain->Challenge("").kind);
}

TEST(Sasl, ARefusedTokenIsAnsweredOnceWithTheMechanismsDummyReply) {
    const std::string error = R"({"status":"401","schemes":"bearer","scope":"mail"})";
    // XOAUTH2 answers the error with an empty response, OAUTHBEARER with a single \x01.
    for (const auto& [mechanism, dummy] :
         {std::pair{SaslMechanism::XOAuth2, std::string()},
          std::pair{SaslMechanism::OAuthBearer, std::string("\x01")}}) {
        auto client = SaslClient::Make(mechanism, {"ann", "tok", {}, 0});
        client->InitialResponse();
        SaslStep step = client->Challenge(error);
        EXPECT_EQ(SaslStep::Kind::Refused, step.kind) << SaslMechanismName(mechanism);
        // The dummy reply still has to go out, so the exchange is not cancelled although the
        // sign-in is already refused.
        EXPECT_FALSE(step.cancel);
        EXPECT_EQ(dummy, step.response) << SaslMechanismName(mechanism);
        // The status from the server's JSON has to reach the reason shown to the user.
        EXPECT_NE(std::string::npos, step.reason.English().find("401")) << step.reason.English();
        // A server that goes on challenging gets nothing more.
        step = client->Challenge(error);
        EXPECT_EQ(SaslStep::Kind::Invalid, step.kind) << SaslMechanismName(mechanism);
    }
}

TEST(Sasl, TheStrongestOfferedMechanismIsChosen) {
    using V = std::vector<std::string>;
    using M = std::optional<SaslMechanism>;
    struct Row {
        const char* name;
        V offered;
        SaslCredentialKind kind;
        // When false, OAUTHBEARER is passed over even if offered, and XOAUTH2 is taken instead.
        bool allowBearer;
        M expected;
    };
    const auto P = SaslCredentialKind::Password;
    const auto T = SaslCredentialKind::BearerToken;
    // M{} is an empty optional: no mechanism fits and none may be used. The order of the offer
    // does not count, nor does upper or lower case, but the whole name must match:
    // "SCRAM-SHA-256-PLUS" is not SCRAM-SHA-256.
    const Row rows[] = {
        {"all, any order", V{"PLAIN", "SCRAM-SHA-1", "LOGIN", "SCRAM-SHA-256"}, P, true,
         SaslMechanism::ScramSha256},
        {"SHA-1 only when nothing better", V{"PLAIN", "SCRAM-SHA-1"}, P, true,
         SaslMechanism::ScramSha1},
        {"lower case names", V{"plain", "scram-sha-256"}, P, true, SaslMechanism::ScramSha256},
        {"PLAIN", V{"LOGIN", "PLAIN", "XOAUTH2"}, P, true, SaslMechanism::Plain},
        {"never CRAM-MD5 or LOGIN", V{"CRAM-MD5", "LOGIN", "DIGEST-MD5"}, P, true, M{}},
        {"only channel binding", V{"SCRAM-SHA-256-PLUS"}, P, true, M{}},
        {"a token never goes to PLAIN", V{"PLAIN", "SCRAM-SHA-256"}, T, true, M{}},
        {"password never to a token mechanism", V{"XOAUTH2", "OAUTHBEARER"}, P, true, M{}},
        {"OAUTHBEARER first", V{"XOAUTH2", "OAUTHBEARER"}, T, true, SaslMechanism::OAuthBearer},
        {"XOAUTH2 only for its provider", V{"XOAUTH2", "OAUTHBEARER"}, T, false,
         SaslMechanism::XOAuth2},
        {"nothing offered", V{}, P, true, M{}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, ChooseSaslMechanism(row.offered, row.kind, row.allowBearer))
            << row.name;
    }
}

TEST(Sasl, Base64RoundTripsAndRefusesWhatIsNotBase64) {
    // RFC 4648 section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(encoded, Base64Encode(plain));
        EXPECT_EQ(std::optional<std::string>(plain), Base64Decode(encoded)) << encoded;
    }
    // The length is given because the first octet is NUL. The octets 0xff and 0x80 are negative
    // where char is signed, which would upset shifts or table lookups done on plain char; the
    // encoded form is "AP8BgA==".
    const std::string binary("\0\xff\x01\x80", 4);
    // Decoding gives an optional, and an empty one is unequal to any string, so a refused decode
    // fails here too.
    EXPECT_EQ(binary, Base64Decode(Base64Encode(binary)));
    // Missing or misplaced padding, text after the padding, line ends, spaces and foreign
    // characters are all refused rather than skipped.
    for (const char* bad :
         {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v\r\n", "Zm 9", "Zm9=v===", "Zg=a", "****"}) {
        EXPECT_EQ(std::nullopt, Base64Decode(bad)) << bad;
    }
}

} // namespace
