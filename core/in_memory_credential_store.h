// A credential store that keeps the password in this process only, for a run that must not
// reach the desktop's keyring (the demo mailbox).
#pragma once

#include <optional>
#include <string>

#include "core/credential_store.h"

// One account's password: the run it serves knows no other.
class InMemoryCredentialStore : public CredentialStore {
public:
    std::optional<std::string> LookupPassword(const CredentialAccount&) override {
        return password_;
    }
    void StorePassword(const CredentialAccount&, const std::string& password) override {
        password_ = password;
    }
    std::optional<std::string> LookupSharedPassword() override { return std::nullopt; }
    void ClearSharedPassword() override {}

private:
    std::optional<std::string> password_;
};
