// Where the mail password is kept: an interface the platform fills in, so the core never
// includes a platform header and tests can keep the password in memory.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "mail/user_text.h"

// The store could not be reached or refused the request; what() carries its own message.
class CredentialStoreError : public UserError {
public:
    using UserError::UserError;
};

// The account a secret belongs to. The store finds an entry by all four fields, so two data
// directories that name different accounts never read or replace each other's secret, and
// another protocol to the same mailbox keeps its own.
struct CredentialAccount {
    std::string protocol = "pop3";
    std::string user;
    std::string server; // the host, lower-cased, without brackets
    std::string port;   // as typed after the host; empty when none was typed
    bool operator==(const CredentialAccount&) const = default;
};

// The account of a server field as typed ("host", "host:port", "[v6]:port", "v6"). Never
// throws: a field the pass would refuse still names an entry of its own.
CredentialAccount AccountFor(const std::string& protocol, const std::string& user,
                             const std::string& serverField);

// "user@server:port (protocol)": how the keyring labels the entry for a person.
std::string AccountLabel(const CredentialAccount& account);

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The account's stored password, or nullopt when none is stored. Throws
    // CredentialStoreError.
    virtual std::optional<std::string> LookupPassword(const CredentialAccount& account) = 0;
    // Stores (replaces) the account's password. Throws CredentialStoreError.
    virtual void StorePassword(const CredentialAccount& account, const std::string& password) = 0;
    // The one entry earlier versions kept for every account, or nullopt; it is moved to its
    // account at the first load and then removed. Throws CredentialStoreError.
    virtual std::optional<std::string> LookupSharedPassword() = 0;
    virtual void ClearSharedPassword() = 0;
};
