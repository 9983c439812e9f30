// One SASL exchange (RFC 4422) as a mail protocol carries it: the lines the client sends,
// base64 encoded, for the server's challenges, and the checks on the server's last word.
// Reading the challenges and the verdict off the wire is the session's; so is what it says
// and sends when the exchange breaks.
#pragma once

#include <memory>
#include <string>

#include "mail/sasl.h"
#include "mail/user_text.h"

// The server broke the exchange. impostor: it failed to prove it knows the password, so it
// may be anyone and hears nothing more.
class SignInFault : public std::exception {
public:
    SignInFault(UserText why, bool impostor) : why_(std::move(why)), impostor_(impostor) {}
    const UserText& Why() const { return why_; }
    bool Impostor() const { return impostor_; }
    const char* what() const noexcept override { return "the server broke the sign-in"; }

private:
    UserText why_;
    bool impostor_;
};

// A line to send and the form the trace shows, secrets masked.
struct SignInLine {
    std::string line;
    std::string traced;
};

class SignInExchange {
public:
    SignInExchange(SaslMechanism mechanism, SaslCredentials credentials);

    // The client's first message, base64 encoded ("" when it is empty).
    const std::string& Initial() const { return initial_; }
    // The line that starts the exchange: command, with the first message after it ("=" for
    // an empty one) when inlineResponse, else alone, to wait for the server's empty
    // challenge.
    SignInLine Start(const std::string& command, bool inlineResponse);
    // The line answering a challenge, from its base64 text. Throws SignInFault.
    SignInLine Answer(const std::string& challenge);
    // The server reported success. Throws SignInFault when that cannot be believed.
    void Succeeded();
    // Why the client refused the server inside the mechanism; empty when it did not.
    const UserText& Refusal() const { return refusal_; }

private:
    std::string name_;
    std::unique_ptr<SaslClient> client_;
    std::string initial_;
    bool initialSent_ = false;
    bool refused_ = false;
    UserText refusal_;
};
