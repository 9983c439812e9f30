/*
 * Runs the client half of a SASL sign-in: it picks a mechanism, builds each message and judges the
 * server's answers. ChooseSaslMechanism matches the server's list against an order of preference,
 * and SaslClient::Make turns the result and the credentials into a ScramClient, PlainClient or
 * TokenClient. The caller takes InitialResponse first, passes each decoded challenge to Challenge
 * and asks Success at the end. ScramClient keeps state between these calls, because its proof
 * covers the exact text of the earlier messages and it believes a success only after checking the
 * server's signature. OpenSSL failures surface as UserError exceptions, not as a SaslStep.
 */
#include "mail/sasl.h"
#include "text/ascii_case.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace {

// Below this a captured exchange is cheap to guess the password from; RFC 7677 and Dovecot
// both start at 4096.
constexpr long MinScramIterations = 4096;
// Above this one sign-in would keep the machine busy for minutes: a hostile server's way to
// stall us.
constexpr long MaxScramIterations = 10000000;

// A name inside a SCRAM or GS2 attribute: ',' and '=' would end or mislead the attribute.
std::string SaslName(std::string_view name) {
    std::string out;
    // A single pass keeps the '=' of an escape from being escaped again: "a,b=c" becomes
    // "a=2Cb=3Dc".
    for (char c : name) {
        if (c == '=') {
            out += "=3D";
        } else if (c == ',') {
            out += "=2C";
        } else {
            out += c;
        }
    }
    return out;
}

// The value of attribute key in a SCRAM message ("r=...,s=...,i=..."), or nullopt.
std::optional<std::string> Attribute(std::string_view message, char key) {
    std::size_t at = 0;
    // The bound includes size(), so an empty last part is looked at and then ends the loop. In
    // "r=ab,s=cd" the parts are [0,4) and [5,9); at then becomes 10 and the search stops.
    while (at <= message.size()) {
        const std::size_t end = std::min(message.find(',', at), message.size());
        const std::string_view part = message.substr(at, end - at);
        if (part.size() >= 2 && part[0] == key && part[1] == '=') {
            // Only the '=' after the key separates it from the value, so base64 padding in a salt
            // or signature stays part of the value. If a key occurs twice, the first one counts.
            return std::string(part.substr(2));
        }
        at = end + 1;
    }
    return std::nullopt;
}

// Hash, HMAC and key derivation over one digest, so all three give results of the same length: 32
// octets for SHA-256, 20 for SHA-1. The results are raw octets and can contain NULs, so they are
// built and compared by size.
class Digest {
public:
    explicit Digest(bool sha256) : md_(sha256 ? EVP_sha256() : EVP_sha1()) {}

    std::string Hash(std::string_view data) const {
        std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
        unsigned int size = 0;
        if (EVP_Digest(data.data(), data.size(), out.data(), &size, md_, nullptr) != 1) {
            throw UserError(UserText("MailErrors", "The SCRAM digest could not be computed"));
        }
        return std::string(reinterpret_cast<const char*>(out.data()), size);
    }

    std::string Hmac(std::string_view key, std::string_view data) const {
        std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
        unsigned int size = 0;
        if (!HMAC(md_, key.data(), static_cast<int>(key.size()),
                  reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(),
                  &size)) {
            throw UserError(UserText("MailErrors", "The SCRAM signature could not be computed"));
        }
        return std::string(reinterpret_cast<const char*>(out.data()), size);
    }

    std::string Pbkdf2(std::string_view password, std::string_view salt, long iterations) const {
        // SCRAM's salted password is exactly one digest long, so the output buffer sets the length
        // PBKDF2 derives.
        std::string out(static_cast<std::size_t>(EVP_MD_get_size(md_)), '\0');
        // The casts to int need an iteration count that fits; ServerFirst has already limited it
        // to MaxScramIterations.
        if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                              reinterpret_cast<const unsigned char*>(salt.data()),
                              static_cast<int>(salt.size()), static_cast<int>(iterations), md_,
                              static_cast<int>(out.size()),
                              reinterpret_cast<unsigned char*>(out.data())) != 1) {
            throw UserError(UserText("MailErrors", "The SCRAM password key could not be computed"));
        }
        return out;
    }

private:
    // Points to a digest object that OpenSSL owns, so there is nothing to free here.
    const EVP_MD* md_;
};

std::string RandomNonce() {
    // 24 octets are eight groups of three, so the nonce becomes 32 base64 characters with no '='
    // padding.
    std::array<unsigned char, 24> octets{};
    if (RAND_bytes(octets.data(), static_cast<int>(octets.size())) != 1) {
        throw UserError(
            UserText("MailErrors", "The system gave no random numbers for the SCRAM nonce"));
    }
    // Base64 holds no ',' and only printable characters, as a nonce must.
    return Base64Encode(
        std::string_view(reinterpret_cast<const char*>(octets.data()), octets.size()));
}

SaslStep Invalid(UserText reason) {
    return {SaslStep::Kind::Invalid, {}, false, std::move(reason)};
}

// One SCRAM exchange, driven by state_: InitialResponse leads to SentFirst, a good first server
// message to SentFinal, a matching signature to Verified. Anything out of turn or unreadable ends
// in Failed, from which Challenge and Success give nothing but errors. An object serves a single
// exchange, since the nonce is fixed at construction.
class ScramClient : public SaslClient {
public:
    ScramClient(bool sha256, SaslCredentials credentials, std::string nonce)
        : sha256_(sha256), digest_(sha256), credentials_(std::move(credentials)),
          clientNonce_(nonce.empty() ? RandomNonce() : std::move(nonce)) {}

    SaslMechanism Mechanism() const override {
        return sha256_ ? SaslMechanism::ScramSha256 : SaslMechanism::ScramSha1;
    }

    std::string InitialResponse() override {
        // Kept without the "n,," header because the signed text in ServerFirst starts with this
        // bare form. It must stay identical to what was sent, or the server computes a different
        // proof.
        clientFirstBare_ = "n=" + SaslName(credentials_.userId) + ",r=" + clientNonce_;
        state_ = State::SentFirst;
        // No channel binding: "n", the client does not support it, so a server that does
        // cannot be talked down from it unnoticed.
        return "n,," + clientFirstBare_;
    }

    SaslStep Challenge(std::string_view challenge) override {
        switch (state_) {
        case State::SentFirst:
            return ServerFirst(challenge);
        case State::SentFinal:
            return ServerFinal(challenge);
        case State::Start:
        case State::Verified:
        case State::Failed:
            break;
        }
        // A challenge before InitialResponse, after verification or after a failure lands here,
        // and it also spoils an exchange that was already Verified.
        state_ = State::Failed;
        return Invalid(UserText(
            "MailErrors", "The server sent a SCRAM challenge after the exchange was complete"));
    }

    // The signature can arrive in two ways: as additional data with the success, checked here, or
    // as an earlier challenge, which has already moved state_ to Verified. ServerFinal answers
    // Respond only for a matching signature, so any other kind carries the reason to report.
    std::optional<UserText> Success(std::optional<std::string_view> additionalData) override {
        if (state_ == State::SentFinal && additionalData) {
            const SaslStep step = ServerFinal(*additionalData);
            if (step.kind != SaslStep::Kind::Respond) {
                return step.reason;
            }
        }
        // Catches a server that skips its signature, for instance by reporting success straight
        // after the first message or after our proof.
        if (state_ != State::Verified) {
            state_ = State::Failed;
            return UserText("MailErrors",
                            "The server reported success without proving that it knows "
                            "the password (no SCRAM server signature)");
        }
        return std::nullopt;
    }

private:
    enum class State { Start, SentFirst, SentFinal, Verified, Failed };

    bool sha256_;
    Digest digest_;
    SaslCredentials credentials_;
    std::string clientNonce_;
    // Set by InitialResponse and read by ServerFirst as the start of the signed text.
    std::string clientFirstBare_;
    // The signature expected from the server, computed in ServerFirst and compared in ServerFinal.
    std::string serverSignature_;
    State state_ = State::Start;

    SaslStep ServerFirst(std::string_view message) {
        // Failing first means that every early return below, and an exception from Digest, leaves
        // the exchange dead; only the last step moves it on to SentFinal.
        state_ = State::Failed;
        if (message.rfind("m=", 0) == 0) {
            return Invalid(UserText("MailErrors",
                                    "The server's SCRAM message asks for an extension this "
                                    "program does not know"));
        }
        if (Attribute(message, 'e')) {
            return {SaslStep::Kind::Refused,
                    {},
                    true,
                    UserText("MailErrors", "The server refused the sign-in (SCRAM error %1)")
                        .Arg(*Attribute(message, 'e'))};
        }
        const auto nonce = Attribute(message, 'r');
        const auto salt64 = Attribute(message, 's');
        const auto iterationText = Attribute(message, 'i');
        // Attribute finds keys at any position, so the order is checked separately: the message
        // has to open with the nonce.
        if (!nonce || !salt64 || !iterationText || message.rfind("r=", 0) != 0) {
            return Invalid(UserText("MailErrors",
                                    "The server's first SCRAM message lacks its nonce, salt "
                                    "or iteration count"));
        }
        // The server's part must extend ours: otherwise this is a replay of another exchange.
        if (nonce->size() <= clientNonce_.size() || nonce->rfind(clientNonce_, 0) != 0 ||
            nonce->find_first_of(std::string("\0,", 2)) != std::string::npos) {
            return Invalid(
                UserText("MailErrors", "The server's SCRAM nonce does not continue the client's"));
        }
        const auto salt = Base64Decode(*salt64);
        if (!salt || salt->empty()) {
            return Invalid(UserText("MailErrors", "The server's SCRAM salt is not base64"));
        }
        // all_of is true for an empty string, hence the separate test. Nine digits at most, up to
        // 999999999, fit even a 32-bit long, so std::stol cannot throw.
        if (iterationText->empty() || iterationText->size() > 9 ||
            !std::all_of(iterationText->begin(), iterationText->end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            return Invalid(
                UserText("MailErrors", "The server's SCRAM iteration count is not a number"));
        }
        const long iterations = std::stol(*iterationText);
        // Both limits are themselves allowed: 4096 passes and 4095 does not. The check has to come
        // before Pbkdf2, whose running time grows with this count.
        if (iterations < MinScramIterations || iterations > MaxScramIterations) {
            return Invalid(
                UserText("MailErrors", "The server's SCRAM iteration count %1 is outside %2 to %3")
                    .Arg(*iterationText)
                    .Arg(std::to_string(MinScramIterations))
                    .Arg(std::to_string(MaxScramIterations)));
        }

        // Repeats the header of the first message in base64, here "c=biws", so the proof covers it
        // too. A change to the "n,," in InitialResponse has to be made here as well.
        const std::string withoutProof = "c=" + Base64Encode("n,,") + ",r=" + *nonce;
        // The text both sides sign: our first message without its header, the server's message
        // exactly as received, and our final message without the proof. Rebuilding the server's
        // part from its parsed attributes could change it and break the proof.
        const std::string authMessage =
            clientFirstBare_ + "," + std::string(message) + "," + withoutProof;
        // The password goes in as typed (UTF-8): SASLprep changes only unusual characters
        // (non-ASCII spaces, compatibility forms) that a typed password rarely holds.
        const std::string salted = digest_.Pbkdf2(credentials_.secret, *salt, iterations);
        const std::string clientKey = digest_.Hmac(salted, "Client Key");
        const std::string storedKey = digest_.Hash(clientKey);
        // The proof is the client key XORed with a signature made from the key's hash. A server
        // that stores only that hash can compute the signature, XOR it away and hash the result to
        // compare, so neither password nor key is sent. All operands are one digest long, which
        // keeps clientKey[i] in range.
        std::string proof = digest_.Hmac(storedKey, authMessage);
        for (std::size_t i = 0; i < proof.size(); ++i) {
            proof[i] = static_cast<char>(proof[i] ^ clientKey[i]);
        }
        // Worked out now, while the salted password and signed text are at hand, so ServerFinal
        // only has to compare.
        serverSignature_ = digest_.Hmac(digest_.Hmac(salted, "Server Key"), authMessage);
        state_ = State::SentFinal;
        return {SaslStep::Kind::Respond, withoutProof + ",p=" + Base64Encode(proof), false, {}};
    }

    SaslStep ServerFinal(std::string_view message) {
        // As in ServerFirst, the exchange counts as failed until the signature has matched.
        state_ = State::Failed;
        if (const auto error = Attribute(message, 'e'); error && message.rfind("e=", 0) == 0) {
            return {SaslStep::Kind::Refused,
                    {},
                    true,
                    UserText("MailErrors", "The server refused the sign-in (SCRAM error %1)")
                        .Arg(*error)};
        }
        const auto verifier = Attribute(message, 'v');
        const auto signature = verifier ? Base64Decode(*verifier) : std::nullopt;
        // The sizes are compared first because CRYPTO_memcmp reads the same number of octets from
        // both buffers. Its running time does not depend on where they differ.
        if (message.rfind("v=", 0) != 0 || !signature ||
            signature->size() != serverSignature_.size() ||
            CRYPTO_memcmp(signature->data(), serverSignature_.data(), signature->size()) != 0) {
            return {SaslStep::Kind::Impostor,
                    {},
                    false,
                    UserText("MailErrors",
                             "The server's SCRAM signature does not match: it does not know "
                             "the password, so it is not the real server")};
        }
        state_ = State::Verified;
        // The exchange is complete; POP3 still wants an (empty) answer before its +OK.
        return {SaslStep::Kind::Respond, {}, false, {}};
    }
};

// Sends everything in the first message, so a challenge is an error and there is no proof from the
// server to check in Success.
class PlainClient : public SaslClient {
public:
    explicit PlainClient(SaslCredentials credentials) : credentials_(std::move(credentials)) {}
    SaslMechanism Mechanism() const override { return SaslMechanism::Plain; }
    std::string InitialResponse() override {
        // No authorization identity: the user signs in as themselves.
        return std::string(1, '\0') + credentials_.userId + std::string(1, '\0') +
               credentials_.secret;
    }
    SaslStep Challenge(std::string_view) override {
        return Invalid(
            UserText("MailErrors", "The server sent a challenge to PLAIN, which has none"));
    }
    std::optional<UserText> Success(std::optional<std::string_view>) override {
        return std::nullopt;
    }

private:
    SaslCredentials credentials_;
};

// The "status" of the JSON error a token mechanism sends, as far as it can be read.
std::string TokenErrorStatus(std::string_view json) {
    // A plain text search, not a JSON parser: {"status":"401"} and {"status": 401} both give
    // "401". A missing key or colon gives an empty string.
    const std::size_t key = json.find("\"status\"");
    if (key == std::string_view::npos) {
        return {};
    }
    std::size_t at = json.find(':', key);
    if (at == std::string_view::npos) {
        return {};
    }
    ++at;
    while (at < json.size() && (json[at] == ' ' || json[at] == '"')) {
        ++at;
    }
    std::string status;
    // The text comes from the server and ends up in a message to the user, so it is cut at 40
    // characters and stops at the first one that is not a letter, digit, '_' or '-'.
    while (at < json.size() && status.size() < 40 &&
           ((json[at] >= '0' && json[at] <= '9') || (json[at] >= 'a' && json[at] <= 'z') ||
            (json[at] >= 'A' && json[at] <= 'Z') || json[at] == '_' || json[at] == '-')) {
        status += json[at++];
    }
    return status;
}

// Sends the token at once, in one of two layouts chosen by bearer_. A challenge after that is
// taken as the server's error report, which gets one reply.
class TokenClient : public SaslClient {
public:
    TokenClient(bool bearer, SaslCredentials credentials)
        : bearer_(bearer), credentials_(std::move(credentials)) {}
    SaslMechanism Mechanism() const override {
        return bearer_ ? SaslMechanism::OAuthBearer : SaslMechanism::XOAuth2;
    }
    std::string InitialResponse() override {
        const std::string auth = "auth=Bearer " + credentials_.secret + "\x01\x01";
        if (!bearer_) {
            // The separator is a literal of its own: written as "\x01auth", the escape would
            // swallow the 'a' as another hex digit.
            return "user=" + credentials_.userId + "\x01" + auth;
        }
        // The OAUTHBEARER layout, with ^A for the octet 1:
        // "n,a=ann,^Ahost=mail^Aport=995^Aauth=Bearer token^A^A". Only this one has a GS2 header,
        // so only here is the name escaped; an empty host or a port of 0 is left out.
        std::string message = "n,a=" + SaslName(credentials_.userId) + ",\x01";
        if (!credentials_.host.empty()) {
            message += "host=" + credentials_.host + "\x01";
        }
        if (credentials_.port > 0) {
            message += "port=" + std::to_string(credentials_.port) + "\x01";
        }
        return message + auth;
    }
    SaslStep Challenge(std::string_view challenge) override {
        if (answeredError_) {
            return Invalid(UserText("MailErrors",
                                    "The server sent a second challenge after refusing the token"));
        }
        answeredError_ = true;
        const std::string status = TokenErrorStatus(challenge);
        // The error challenge is answered with the mechanism's dummy reply; the refusal
        // itself follows from the server.
        return {SaslStep::Kind::Refused, bearer_ ? std::string("\x01") : std::string(), false,
                status.empty()
                    ? UserText("MailErrors", "The server refused the access token")
                    : UserText("MailErrors", "The server refused the access token (status %1)")
                          .Arg(status)};
    }
    // The server proves nothing in these mechanisms, so there is nothing to check. A success that
    // follows a refusal is caught by SignInExchange::Succeeded.
    std::optional<UserText> Success(std::optional<std::string_view>) override {
        return std::nullopt;
    }

private:
    bool bearer_;
    SaslCredentials credentials_;
    bool answeredError_ = false;
};

// The position of a character is its six-bit value. The array also holds a closing NUL, so
// searches must stop at Alphabet + 64.
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

// The names must stay in upper case, since ChooseSaslMechanism compares them with the result of
// UpperAZ.
const char* SaslMechanismName(SaslMechanism mechanism) {
    switch (mechanism) {
    case SaslMechanism::ScramSha256:
        return "SCRAM-SHA-256";
    case SaslMechanism::ScramSha1:
        return "SCRAM-SHA-1";
    case SaslMechanism::Plain:
        return "PLAIN";
    case SaslMechanism::OAuthBearer:
        return "OAUTHBEARER";
    case SaslMechanism::XOAuth2:
        return "XOAUTH2";
    }
    return "";
}

std::optional<SaslMechanism> ChooseSaslMechanism(const std::vector<std::string>& offered,
                                                 SaslCredentialKind kind, bool allowOAuthBearer) {
    std::vector<SaslMechanism> order;
    if (kind == SaslCredentialKind::Password) {
        order = {SaslMechanism::ScramSha256, SaslMechanism::ScramSha1, SaslMechanism::Plain};
    } else if (allowOAuthBearer) {
        order = {SaslMechanism::OAuthBearer, SaslMechanism::XOAuth2};
    } else {
        order = {SaslMechanism::XOAuth2};
    }
    // Our order is the outer loop, so the server's order has no influence: an offer of PLAIN,
    // SCRAM-SHA-1 gives SCRAM-SHA-1.
    for (const SaslMechanism mechanism : order) {
        for (const std::string& name : offered) {
            if (UpperAZ(name) == SaslMechanismName(mechanism)) {
                return mechanism;
            }
        }
    }
    return std::nullopt;
}

std::unique_ptr<SaslClient> SaslClient::Make(SaslMechanism mechanism, SaslCredentials credentials,
                                             std::string clientNonce) {
    // The nonce matters only to SCRAM; the other clients drop it.
    switch (mechanism) {
    case SaslMechanism::ScramSha256:
    case SaslMechanism::ScramSha1:
        return std::make_unique<ScramClient>(mechanism == SaslMechanism::ScramSha256,
                                             std::move(credentials), std::move(clientNonce));
    case SaslMechanism::Plain:
        return std::make_unique<PlainClient>(std::move(credentials));
    case SaslMechanism::OAuthBearer:
    case SaslMechanism::XOAuth2:
        return std::make_unique<TokenClient>(mechanism == SaslMechanism::OAuthBearer,
                                             std::move(credentials));
    }
    return nullptr;
}

std::string Base64Encode(std::string_view octets) {
    std::string out;
    // Rounds up to whole groups: 4 octets give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((octets.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < octets.size(); i += 3) {
        // The casts to unsigned char matter where char is signed: an octet of 0x80 or more would
        // otherwise be sign-extended and overwrite its neighbours' bits.
        const std::uint32_t v = (static_cast<unsigned char>(octets[i]) << 16) |
                                (static_cast<unsigned char>(octets[i + 1]) << 8) |
                                static_cast<unsigned char>(octets[i + 2]);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += Alphabet[v & 63];
    }
    // One octet left over gives two characters and "==": "M" becomes "TQ==". Two give three
    // characters and one '=': "Ma" becomes "TWE=". Empty input gives empty output.
    if (i + 1 == octets.size()) {
        const std::uint32_t v = static_cast<unsigned char>(octets[i]) << 16;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == octets.size()) {
        const std::uint32_t v = (static_cast<unsigned char>(octets[i]) << 16) |
                                (static_cast<unsigned char>(octets[i + 1]) << 8);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    // Empty text passes and decodes to an empty string, not to nullopt, so callers can tell an
    // empty message from a malformed one.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t v = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=') {
                // Padding only in the last group's last one or two places.
                if (!last || k < 2 || (k == 2 && text[i + 3] != '=')) {
                    return std::nullopt;
                }
                ++padding;
                // Padding still shifts by six bits so that the real characters end up in their
                // usual places: "TQ==" gives 0x4D0000, and with two paddings only the top octet,
                // 'M', is written.
                v <<= 6;
                continue;
            }
            if (padding > 0) {
                return std::nullopt;
            }
            const char* at = std::find(Alphabet, Alphabet + 64, c);
            if (at == Alphabet + 64) {
                return std::nullopt;
            }
            v = (v << 6) | static_cast<std::uint32_t>(at - Alphabet);
        }
        out += static_cast<char>((v >> 16) & 0xFF);
        if (padding < 2) {
            out += static_cast<char>((v >> 8) & 0xFF);
        }
        if (padding < 1) {
            out += static_cast<char>(v & 0xFF);
        }
    }
    return out;
}
