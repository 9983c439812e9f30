// The mail password in the Secret Service. The binary calls keep the password's bytes
// exactly as given: an 8-bit password that is not UTF-8 comes back unchanged.
#include "platform/secret_credential_store.h"

#include <libsecret/secret.h>

#include <string>
#include <utility>

namespace {

const SecretSchema& PasswordSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.sealgate.Password";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "account";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        s.attributes[1].name = nullptr;
        return s;
    }();
    return schema;
}

// Takes ownership of the GError, frees it, and throws its message.
[[noreturn]] void ThrowFrom(GError* error, const char* fallback) {
    std::string message = error && error->message && *error->message ? error->message : fallback;
    if (error) {
        g_error_free(error);
    }
    throw CredentialStoreError(message);
}

} // namespace

SecretCredentialStore::SecretCredentialStore(std::string account) : account_(std::move(account)) {}

std::optional<std::string> SecretCredentialStore::LookupPassword() {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(&PasswordSchema(), nullptr, &error,
                                                            "account", account_.c_str(), nullptr);
    if (error) {
        if (value) {
            secret_value_unref(value);
        }
        ThrowFrom(error, "The keyring could not be read");
    }
    if (!value) {
        return std::nullopt;
    }
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    std::string password(data ? data : "", data ? length : 0);
    // The value lives in non-pageable memory that libsecret wipes when it is freed.
    secret_value_unref(value);
    return password;
}

void SecretCredentialStore::StorePassword(const std::string& password) {
    SecretValue* value =
        secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain");
    std::string label = "Sealgate mail password (" + account_ + ")";
    GError* error = nullptr;
    gboolean stored = secret_password_store_binary_sync(
        &PasswordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error,
        "account", account_.c_str(), nullptr);
    secret_value_unref(value);
    if (error || !stored) {
        ThrowFrom(error, "The keyring did not accept the password");
    }
}

void SecretCredentialStore::ClearPassword() {
    GError* error = nullptr;
    secret_password_clear_sync(&PasswordSchema(), nullptr, &error, "account", account_.c_str(),
                               nullptr);
    if (error) {
        ThrowFrom(error, "The keyring could not remove the password");
    }
}
