// The failures of a mail session that the user has to see. A refused reply is not one of
// them: it ends the session's Connected state and the caller reads the reason from it.
#pragma once

#include <string>
#include <utility>

#include "mail/user_text.h"

// Something the user must act on: a host that cannot be resolved, a server address that
// cannot be read, a reply that breaks the protocol, a failed TLS handshake.
class MailError : public UserError {
public:
    using UserError::UserError;
};

// The server sent something that is not POP3 (a status line that is neither +OK nor -ERR, a
// listing out of order, a line or reply past its size limit). The session has already been
// closed without QUIT, so the server commits nothing of it.
class ProtocolError : public MailError {
public:
    using MailError::MailError;
};

// The server's certificate is not trusted by the system and does not match the stored
// fingerprint. Fingerprint() is its SHA-256 as "AB:CD:..." so the user can choose to trust it;
// Server() is the "host:port" a trust is stored for. Pinned() is the fingerprint trusted for
// that server before: set, the certificate has changed, which may be an attack.
class CertificateError : public MailError {
public:
    CertificateError(UserText what, std::string fingerprint, std::string server = {},
                     std::string pinned = {})
        : MailError(std::move(what)), fingerprint_(std::move(fingerprint)),
          server_(std::move(server)), pinned_(std::move(pinned)) {}
    const std::string& Fingerprint() const { return fingerprint_; }
    const std::string& Server() const { return server_; }
    const std::string& Pinned() const { return pinned_; }

private:
    std::string fingerprint_;
    std::string server_;
    std::string pinned_;
};

// The pass was cancelled from another thread (Cancel); the socket was shut down, no QUIT.
class SessionCancelled : public MailError {
public:
    using MailError::MailError;
};

// A reply did not complete within the receive time-out, or the pass outlived its own
// time-out; the session was closed without QUIT.
class SessionTimeout : public MailError {
public:
    using MailError::MailError;
};
