// What both sessions do with the user id, password and access token: refuse one that would
// end a command early, and keep the secrets out of every error and trace.
#pragma once

#include <cstddef>
#include <string>

#include "mail/mail_errors.h"

inline bool HoldsLineBreakOrNul(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Throws MailError, before anything is sent, when the user id, the password or the access
// token holds CR, LF or NUL: the rest would reach the server as commands of its own.
template <class Account> void CheckSignInSendable(const Account& account) {
    if (HoldsLineBreakOrNul(account.userId)) {
        throw MailError(UserText("MailErrors", "The user id contains a line break or NUL "
                                               "character; nothing was sent to the server"));
    }
    if (HoldsLineBreakOrNul(account.password)) {
        throw MailError(UserText("MailErrors", "The password contains a line break or NUL "
                                               "character; nothing was sent to the server"));
    }
    if (HoldsLineBreakOrNul(account.accessToken)) {
        throw MailError(UserText("MailErrors", "The access token contains a line break or NUL "
                                               "character; nothing was sent to the server"));
    }
}

// text with each occurrence of the password and of the access token as "*****".
template <class Account> std::string MaskedSecrets(std::string text, const Account& account) {
    for (const std::string* secret : {&account.password, &account.accessToken}) {
        if (secret->empty()) {
            continue;
        }
        for (std::size_t at; (at = text.find(*secret)) != std::string::npos;) {
            text.replace(at, secret->size(), "*****");
        }
    }
    return text;
}
