// The mail password in the Secret Service. The binary calls keep the password's bytes
// exactly as given: an 8-bit password that is not UTF-8 comes back unchanged.
#include "platform/secret_credential_store.h"

#include <libsecret/secret.h>

#include <string>
#include <utility>

namespace {

// One item per account.
const SecretSchema& AccountSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.sealgate.Account";
        s.flags = SECRET_SCHEMA_NONE;
        const char* const names[] = {"protocol", "user", "server", "port"};
        for (int i = 0; i < 4; ++i) {
            s.attributes[i].name = names[i];
            s.attributes[i].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        }
        s.attributes[4].name = nullptr;
        return s;
    }();
    return schema;
}

// The single item of earlier versions, shared by every data directory.
const SecretSchema& SharedSchema() {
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

GHashTable* AttributesOf(const CredentialAccount& account) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    // The table borrows the strings; the account outlives every call that uses it.
    g_hash_table_insert(attributes, const_cast<char*>("protocol"),
                        const_cast<char*>(account.protocol.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("user"),
                        const_cast<char*>(account.user.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("server"),
                        const_cast<char*>(account.server.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("port"),
                        const_cast<char*>(account.port.c_str()));
    return attributes;
}

GHashTable* SharedAttributes(const std::string& name) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(name.c_str()));
    return attributes;
}

// Takes ownership of the GError, frees it, and throws its message.
// The keyring's own message where it gave one (it speaks the desktop's language already).
[[noreturn]] void ThrowFrom(GError* error, const UserText& fallback) {
    const UserText message = error && error->message && *error->message
                                 ? UserText(std::string(error->message))
                                 : fallback;
    if (error) {
        g_error_free(error);
    }
    throw CredentialStoreError(message);
}

std::optional<std::string> Lookup(const SecretSchema& schema, GHashTable* attributes) {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookupv_binary_sync(&schema, attributes, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        if (value) {
            secret_value_unref(value);
        }
        ThrowFrom(error, UserText("PlatformErrors", "The keyring could not be read"));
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

void Store(const SecretSchema& schema, GHashTable* attributes, const std::string& label,
           const std::string& password) {
    SecretValue* value =
        secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain");
    GError* error = nullptr;
    const gboolean stored = secret_password_storev_binary_sync(
        &schema, attributes, SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    if (error || !stored) {
        ThrowFrom(error, UserText("PlatformErrors", "The keyring did not accept the password"));
    }
}

void Clear(const SecretSchema& schema, GHashTable* attributes) {
    GError* error = nullptr;
    secret_password_clearv_sync(&schema, attributes, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        ThrowFrom(error, UserText("PlatformErrors", "The keyring could not remove the password"));
    }
}

} // namespace

SecretCredentialStore::SecretCredentialStore(std::string sharedName)
    : sharedName_(std::move(sharedName)) {}

std::optional<std::string> SecretCredentialStore::LookupPassword(const CredentialAccount& account) {
    return Lookup(AccountSchema(), AttributesOf(account));
}

void SecretCredentialStore::StorePassword(const CredentialAccount& account,
                                          const std::string& password) {
    Store(AccountSchema(), AttributesOf(account),
          "Sealgate mail password for " + AccountLabel(account), password);
}

void SecretCredentialStore::ClearPassword(const CredentialAccount& account) {
    Clear(AccountSchema(), AttributesOf(account));
}

std::optional<std::string> SecretCredentialStore::LookupSharedPassword() {
    return Lookup(SharedSchema(), SharedAttributes(sharedName_));
}

void SecretCredentialStore::ClearSharedPassword() {
    Clear(SharedSchema(), SharedAttributes(sharedName_));
}

void SecretCredentialStore::StoreSharedPassword(const std::string& password) {
    Store(SharedSchema(), SharedAttributes(sharedName_),
          "Sealgate mail password (" + sharedName_ + ")", password);
}
