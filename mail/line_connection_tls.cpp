// TLS for the line connection: OpenSSL 3 under the same reader and sender, checked against
// the system's trust store and the typed server name, or a fingerprint the user trusts.
#include "mail/line_connection.h"

#include "mail/mail_errors.h"
#include "mail/sigpipe_held.h"
#include "text/ascii_case.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <string>

namespace {

// Empties OpenSSL's error queue, which hands out the oldest entry first, so a later call finds
// nothing left over; an empty queue still gives a text.
std::string OpenSslReason() {
    unsigned long code = ERR_get_error();
    std::string reason;
    while (code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason = text; // the last one is the outermost
        code = ERR_get_error();
    }
    return reason.empty() ? std::string("unknown TLS failure") : reason;
}

bool IsIpAddress(const std::string& text) {
    unsigned char buffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
           ::inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// A fingerprint as the certificate check writes it: hex digits in upper case.
std::string UpperHexDigits(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// How a trust names its server: "host:port", an IPv6 address in brackets.
std::string ServerLabel(const std::string& host, std::uint16_t port) {
    // A colon marks an IPv6 address, and the brackets keep it apart from the port: "::1" with 995
    // gives "[::1]:995".
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return LowerAZ(shown) + ":" + std::to_string(port);
}

} // namespace

// Each octet becomes two hex digits, high half first, with colons between: 0x0A 0xFF gives
// "0A:FF", and the 32 octets of a SHA-256 give 95 characters.
std::string FingerprintText(const unsigned char* digest, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0) {
            out += ':';
        }
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

int LineConnection::RunTls(const std::function<int()>& call) {
    for (;;) {
        // SSL_get_error looks at this thread's error queue as well as at rc, so an entry left by
        // earlier work could turn a plain wait into a failure.
        ERR_clear_error();
        int rc = 0;
        {
            SigpipeHeld held;
            rc = call();
        }
        if (rc == 1) {
            return SSL_ERROR_NONE;
        }
        const int error = SSL_get_error(ssl_, rc);
        // The direction comes from TLS, not from the caller: a read may have to send first and a
        // send may have to read. After the wait the same call runs again, as OpenSSL requires.
        if (error == SSL_ERROR_WANT_READ) {
            WaitFor(POLLIN);
        } else if (error == SSL_ERROR_WANT_WRITE) {
            WaitFor(POLLOUT);
        } else {
            return error;
        }
    }
}

// Call this only with the read-ahead empty: the read below writes from its start and would
// overwrite octets not yet consumed.
bool LineConnection::PendingTls() {
    // Octets already decrypted sit inside OpenSSL, where polling the socket would not show them.
    if (SSL_pending(ssl_) > 0) {
        return true;
    }
    // Readable may mean records that carry no data (a session ticket): one read that does
    // not wait tells. What it reads stays in the read-ahead for the next line.
    if (readAhead_.size() < std::size_t{64} * 1024) {
        readAhead_.resize(std::size_t{64} * 1024);
    }
    std::size_t got = 0;
    ERR_clear_error();
    int rc = 0;
    {
        SigpipeHeld held;
        rc = SSL_read_ex(ssl_, readAhead_.data(), readAhead_.size(), &got);
    }
    if (rc == 1 && got > 0) {
        readAheadBegin_ = 0;
        readAheadEnd_ = got;
        return true;
    }
    const int error = SSL_get_error(ssl_, rc);
    // Wanting more input or output only means nothing is there yet; any other result, a proper TLS
    // close included, marks the input as ended.
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
        inputEnded_ = true;
    }
    ERR_clear_error();
    return false;
}

void LineConnection::StartTls(const std::string& serverName, std::uint16_t port,
                              const std::string& storedFingerprint, const std::string& pinnedFor) {
    const std::string server = ServerLabel(serverName, port);
    // A fingerprint pinned for another host or port is blanked, so further down the certificate
    // counts as never trusted rather than as changed.
    const std::string fingerprint = pinnedFor.empty() || LowerAZ(pinnedFor) == server
                                        ? UpperHexDigits(storedFingerprint)
                                        : std::string();
    ThrowIfCancelled();
    if (fd_ < 0) {
        throw MailError(UserText("MailErrors", "TLS cannot start: the connection is closed"));
    }
    if (readAheadBegin_ < readAheadEnd_) {
        // Octets that came before the handshake could be injected by anyone on the way.
        Close();
        throw MailError(UserText("MailErrors",
                                 "The server sent data before the TLS handshake; the connection "
                                 "was closed and nothing more was sent"));
    }
    auto fail = [this](const UserText& what) {
        const std::string reason = OpenSslReason();
        Close();
        throw MailError(UserText("MailErrors", "%1: %2").Arg(what).Arg(reason));
    };
    context_ = SSL_CTX_new(TLS_client_method());
    if (context_ == nullptr) {
        fail(UserText("MailErrors", "TLS cannot start"));
    }
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    if (SSL_CTX_set_default_verify_paths(context_) != 1) {
        fail(UserText("MailErrors", "The system's trusted certificates cannot be read"));
    }
    // The chain is checked after the handshake, so that a stored fingerprint can stand in
    // for a chain the system does not trust.
    SSL_CTX_set_verify(context_, SSL_VERIFY_NONE, nullptr);
    ssl_ = SSL_new(context_);
    if (ssl_ == nullptr || SSL_set_fd(ssl_, fd_) != 1) {
        fail(UserText("MailErrors", "TLS cannot start"));
    }
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
    // The expected name goes in before the handshake, because the chain check runs during it.
    // Addresses are matched against a certificate's IP entries and carry no SNI, which allows only
    // host names.
    if (IsIpAddress(serverName)) {
        X509_VERIFY_PARAM_set1_ip_asc(param, serverName.c_str());
    } else {
        // A wildcard must fill a whole label: "*.example.org" can match, "mail*.example.org"
        // cannot.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(param, serverName.c_str(), serverName.size());
        SSL_set_tlsext_host_name(ssl_, serverName.c_str());
    }
    StartReply();
    const int error = RunTls([this] { return SSL_connect(ssl_); });
    // With an empty queue fail could only report an unknown failure, so this case has its own
    // text; peeking leaves the queue intact for the branch below.
    if (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
        Close();
        throw MailError(UserText("MailErrors",
                                 "The TLS handshake with %1 failed: the server closed the "
                                 "connection")
                            .Arg(serverName));
    }
    if (error != SSL_ERROR_NONE) {
        fail(UserText("MailErrors", "The TLS handshake with %1 failed").Arg(serverName));
    }
    X509* certificate = SSL_get1_peer_certificate(ssl_);
    if (certificate == nullptr) {
        Close();
        throw MailError(
            UserText("MailErrors", "The server %1 sent no certificate").Arg(serverName));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The digest covers the whole encoded certificate, so a renewed one has a new fingerprint even
    // with the same key.
    X509_digest(certificate, EVP_sha256(), digest, &length);
    X509_free(certificate);
    const std::string seen = FingerprintText(digest, length);
    // Despite SSL_VERIFY_NONE OpenSSL checked chain and name during the handshake and kept the
    // result. It also reads as X509_V_OK when no certificate came, which is why that case was
    // ruled out above.
    const long verified = SSL_get_verify_result(ssl_);
    // A verified chain is enough, even if a stored fingerprint differs. Otherwise only an exact
    // match is accepted, whatever the check failed on, a wrong name or an expired date included.
    if (verified != X509_V_OK && (fingerprint.empty() || fingerprint != seen)) {
        const std::string reason = X509_verify_cert_error_string(verified);
        Close();
        // The old fingerprint travels along, so Pinned() tells a changed certificate from one
        // never trusted, where it stays empty.
        if (!fingerprint.empty()) {
            throw CertificateError(
                UserText("MailErrors", "The certificate of %1 has changed since you trusted it. "
                                       "Trusted: %2; presented now: %3. Check with the server's "
                                       "administrator before you trust the new one.")
                    .Arg(server)
                    .Arg(fingerprint)
                    .Arg(seen),
                seen, server, fingerprint);
        }
        throw CertificateError(
            UserText("MailErrors", "The certificate of %1 is not trusted (%2). Its SHA-256 "
                                   "fingerprint is %3. If you know this is your server's "
                                   "certificate, choose \"Trust this certificate\" to accept it "
                                   "from now on.")
                .Arg(serverName)
                .Arg(reason)
                .Arg(seen),
            seen, server);
    }
    Trace(std::string("TLS established: ") + SSL_get_version(ssl_) + ", " +
              SSL_CIPHER_get_name(SSL_get_current_cipher(ssl_)) +
              (verified == X509_V_OK ? ", certificate verified"
                                     : ", certificate trusted by its fingerprint"),
          TraceKind::SocketEvent);
}
