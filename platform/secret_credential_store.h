// The credential store of the desktop: the freedesktop Secret Service through libsecret's
// synchronous calls. One item, found by the program's own schema and the account name.
#pragma once

#include <optional>
#include <string>

#include "core/credential_store.h"

class SecretCredentialStore : public CredentialStore {
public:
    // account names the item among the program's items (the same for every run of one user).
    explicit SecretCredentialStore(std::string account = "default");

    // nullopt when no password is stored or the keyring is locked. Throws
    // CredentialStoreError with libsecret's message when the service cannot be reached.
    std::optional<std::string> LookupPassword() override;
    // Replaces the stored password. Throws CredentialStoreError with libsecret's message.
    void StorePassword(const std::string& password) override;
    // Removes the stored password, if any. Throws CredentialStoreError.
    void ClearPassword();

private:
    std::string account_;
};
