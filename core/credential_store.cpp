/*
 * Turns a typed server field into the account that identifies a stored secret, and formats that
 * account for display. The same field must give the same account each time, or a stored password
 * would not be found again.
 */
#include "core/credential_store.h"

#include "core/text_file.h"

CredentialAccount AccountFor(const std::string& protocol, const std::string& user,
                             const std::string& serverField) {
    CredentialAccount account;
    account.protocol = protocol;
    account.user = user;
    const std::string field = Trim(serverField);
    std::string host = field;
    if (!field.empty() && field.front() == '[') {
        // "[v6]:995" has its bracket end at 3, so the host is "v6" and the port "995". Without a
        // closing bracket the rest is the host.
        const std::size_t end = field.find(']');
        host = field.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        if (end != std::string::npos && end + 1 < field.size() && field[end + 1] == ':') {
            account.port = field.substr(end + 2);
        }
    } else if (const std::size_t colon = field.find(':');
               colon != std::string::npos && field.find(':', colon + 1) == std::string::npos) {
        // One colon: host:port. More than one: a bare IPv6 address.
        host = field.substr(0, colon);
        // The port stays text and is not checked.
        account.port = field.substr(colon + 1);
    }
    // Host names are not case-sensitive: one mailbox, one entry.
    account.server = LowerAZ(host);
    return account;
}

std::string AccountLabel(const CredentialAccount& account) {
    std::string label = account.user + "@" + account.server;
    if (!account.port.empty()) {
        label += ":" + account.port;
    }
    return label + " (" + account.protocol + ")";
}
