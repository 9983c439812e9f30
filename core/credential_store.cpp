#include "core/credential_store.h"

std::optional<std::string> MemoryCredentialStore::LookupPassword() {
    if (!Reachable) {
        throw CredentialStoreError(FailureMessage);
    }
    return Stored;
}

void MemoryCredentialStore::StorePassword(const std::string& password) {
    if (!Reachable) {
        throw CredentialStoreError(FailureMessage);
    }
    Stored = password;
}
