// The client side of the SASL mechanisms the program signs in with, as pure steps: octets
// in, octets out, no socket and no protocol framing. POP3 AUTH uses them, and any other
// protocol with a SASL command can (base64 and the "+" continuation are the caller's).
//
// SCRAM-SHA-256 and SCRAM-SHA-1 (RFC 5802, RFC 7677) keep the password off the wire and
// make the server prove it knows it; PLAIN (RFC 4616) sends it, so it belongs inside TLS.
// XOAUTH2 and OAUTHBEARER (RFC 7628) carry an OAuth 2.0 bearer token.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/user_text.h"

enum class SaslMechanism { ScramSha256, ScramSha1, Plain, OAuthBearer, XOAuth2 };

// What a credential can sign in with.
enum class SaslCredentialKind { Password, BearerToken };

// The registered name, as a server lists it ("SCRAM-SHA-256").
const char* SaslMechanismName(SaslMechanism mechanism);

// The mechanism to use from the names a server offers (any case, unknown names ignored),
// strongest first: for a password SCRAM-SHA-256, SCRAM-SHA-1, PLAIN; for a token
// OAUTHBEARER (when allowOAuthBearer), XOAUTH2. nullopt when none of them is offered.
std::optional<SaslMechanism> ChooseSaslMechanism(const std::vector<std::string>& offered,
                                                 SaslCredentialKind kind,
                                                 bool allowOAuthBearer = true);

struct SaslCredentials {
    std::string userId;
    std::string secret; // the password, or the bearer token
    // OAUTHBEARER only: the server's name and port, which the token may be bound to.
    std::string host;
    int port = 0;
};

// The answer to one server message.
struct SaslStep {
    enum class Kind {
        Respond,  // send response (possibly empty)
        Refused,  // the server said no inside the mechanism; send response (or, with cancel,
                  // the protocol's cancel: "*") and expect its refusal; reason says why
        Impostor, // the server failed to prove itself: send nothing more, close
        Invalid,  // the message has no place here or cannot be read: send nothing more, close
    };
    Kind kind = Kind::Respond;
    std::string response;
    bool cancel = false; // Refused: abort the exchange instead of sending response
    UserText reason;     // for every kind but Respond
};

class SaslClient {
public:
    virtual ~SaslClient() = default;

    // Makes the client for one exchange. clientNonce replaces SCRAM's random nonce (tests
    // with the RFCs' examples); leave it empty otherwise.
    static std::unique_ptr<SaslClient> Make(SaslMechanism mechanism, SaslCredentials credentials,
                                            std::string clientNonce = {});

    virtual SaslMechanism Mechanism() const = 0;

    // The client's first message. Every mechanism here sends one, so a server that opens
    // with a challenge of its own is answered with it instead (RFC 4422's empty challenge).
    virtual std::string InitialResponse() = 0;

    // A server challenge (already decoded) after the initial response.
    virtual SaslStep Challenge(std::string_view challenge) = 0;

    // The server reported success, with the mechanism's additional data where the protocol
    // carries any (POP3 never does). Empty optional: accepted. Otherwise the reason the
    // success cannot be believed: a SCRAM server that never proved it knows the password.
    virtual std::optional<UserText> Success(std::optional<std::string_view> additionalData) = 0;
};

// Standard base64 with padding (RFC 4648).
std::string Base64Encode(std::string_view octets);
// Strict: only the alphabet, padding only at the end and only where it belongs, no blanks.
std::optional<std::string> Base64Decode(std::string_view text);
