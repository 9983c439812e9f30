// Where the mail password is kept: an interface the platform fills in, so the core never
// includes a platform header and tests can keep the password in memory.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// The store could not be reached or refused the request; what() carries its own message.
class CredentialStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The stored password, or nullopt when none is stored. Throws CredentialStoreError.
    virtual std::optional<std::string> LookupPassword() = 0;
    // Stores (replaces) the password. Throws CredentialStoreError.
    virtual void StorePassword(const std::string& password) = 0;
};
