/*
 * Carries a SaslClient's messages over a line-based protocol, adding base64 and turning bad
 * outcomes into SignInFault. Start gives the opening command, Answer turns each server challenge
 * into the next line, and Succeeded has the last word on a reported success. Each line comes with
 * a second text in which the payload is masked.
 */
#include "mail/sign_in_exchange.h"

#include <optional>
#include <utility>

// The first message is made here, which also readies a SCRAM client for challenges. Members are
// initialized in declaration order, so client_ must be declared before initial_.
SignInExchange::SignInExchange(SaslMechanism mechanism, SaslCredentials credentials)
    : name_(SaslMechanismName(mechanism)),
      client_(SaslClient::Make(mechanism, std::move(credentials))),
      initial_(Base64Encode(client_->InitialResponse())) {}

SignInLine SignInExchange::Start(const std::string& command, bool inlineResponse) {
    initialSent_ = inlineResponse;
    if (!inlineResponse) {
        return {command, command};
    }
    // A lone "=" stands for an empty first message, which differs from sending none.
    return {command + " " + (initial_.empty() ? "=" : initial_), command + " *****"};
}

SignInLine SignInExchange::Answer(const std::string& challenge) {
    if (refused_) {
        throw SignInFault(
            UserText("MailErrors",
                     "The server sent another challenge after the sign-in was refused"),
            false);
    }
    // Without an inline response, the server's first, empty challenge only asks for initial_ and
    // never reaches client_.
    if (!initialSent_) {
        if (!challenge.empty()) {
            throw SignInFault(
                UserText("MailErrors",
                         "The server sent a %1 challenge before the client's first message")
                    .Arg(name_),
                false);
        }
        initialSent_ = true;
        return {initial_, "*****"};
    }
    const std::optional<std::string> decoded = Base64Decode(challenge);
    if (!decoded) {
        throw SignInFault(
            UserText("MailErrors", "The server's %1 challenge is not base64").Arg(name_), false);
    }
    const SaslStep step = client_->Challenge(*decoded);
    switch (step.kind) {
    case SaslStep::Kind::Respond:
        return {Base64Encode(step.response), "*****"};
    case SaslStep::Kind::Refused:
        // The reply still goes out, but from now on another challenge or a success is an error.
        refused_ = true;
        refusal_ = step.reason;
        if (step.cancel) {
            return {"*", "*"};
        }
        return {Base64Encode(step.response), "*****"};
    case SaslStep::Kind::Impostor:
        // The flag is true here and in Succeeded, where the server failed to prove itself, and
        // false for the other faults.
        throw SignInFault(step.reason, true);
    case SaslStep::Kind::Invalid:
        break;
    }
    throw SignInFault(step.reason, false);
}

void SignInExchange::Succeeded() {
    if (refused_) {
        throw SignInFault(UserText("MailErrors", "The server accepted a sign-in it had refused"),
                          false);
    }
    // No additional data is passed, so a SCRAM server must have sent its signature as a challenge
    // before this.
    if (const std::optional<UserText> why = client_->Success(std::nullopt)) {
        throw SignInFault(*why, true);
    }
}
