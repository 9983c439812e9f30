// A credential store that keeps the password in this process only, for a run that must not
// reach the desktop's keyring (the demo mailbox).
#pragma once

#include <optional>
#include <string>

#include "core/credential_store.h"

class InMemoryCredentialStore : public CredentialStore {
public:
    std::optional<std::string> LookupPassword() override { return password_; }
    void StorePassword(const std::string& password) override { password_ = password; }

private:
    std::optional<std::string> password_;
};
