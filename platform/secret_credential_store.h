// The credential store of the desktop: the freedesktop Secret Service through libsecret's
// synchronous calls. One item per account, found by the program's schema and the account's
// protocol, user, server and port.
#pragma once

#include <optional>
#include <string>

#include "core/credential_store.h"

class SecretCredentialStore : public CredentialStore {
public:
    // sharedName names the single item earlier versions kept for every account (tests give
    // their own, so they never touch a real one).
    explicit SecretCredentialStore(std::string sharedName = "default");

    // nullopt when no password is stored or the keyring is locked. Throws
    // CredentialStoreError with libsecret's message when the service cannot be reached.
    std::optional<std::string> LookupPassword(const CredentialAccount& account) override;
    // Replaces the account's stored password. Throws CredentialStoreError with libsecret's
    // message.
    void StorePassword(const CredentialAccount& account, const std::string& password) override;
    // Removes the account's stored password, if any. Throws CredentialStoreError.
    void ClearPassword(const CredentialAccount& account);

    std::optional<std::string> LookupSharedPassword() override;
    void ClearSharedPassword() override;
    // Writes the shared item as earlier versions did (for the move's tests).
    void StoreSharedPassword(const std::string& password);

private:
    std::string sharedName_;
};
