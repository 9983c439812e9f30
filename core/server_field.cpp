/*
 * Reads the server field as typed and answers two questions about it: which port a pass would use,
 * and whether the host is this machine. Blanks around the text are dropped first in both cases.
 * The port answer compares the typed port with the defaults of both protocols, while the loopback
 * answer cuts the host out of the field and tests it as a name and as an address. Nothing here
 * looks up a host name or connects.
 */
#include "core/server_field.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstring>

#include "core/config_file.h"
#include "core/localized_text.h"
#include "mail/host_address.h"
#include "mail/imap_session.h"
#include "mail/mail_errors.h"
#include "text/ascii_case.h"

namespace {

std::uint16_t StandardPort(MailProtocol protocol, Security security) {
    return protocol == MailProtocol::Imap ? ImapDefaultPort(security) : DefaultPort(security);
}

std::string Trimmed(const std::string& text) {
    const char* const blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsLoopbackAddress(std::string host) {
    // A scope names the interface, not the address.
    host = host.substr(0, host.find('%'));
    in_addr v4{};
    // inet_aton reads every form a connect to the field would (127.1, 0x7f.0.0.1).
    if (::inet_aton(host.c_str(), &v4) != 0)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

} // namespace

std::string PortNote(MailProtocol protocol, Security security, const std::string& serverField) {
    const std::uint16_t standard = StandardPort(protocol, security);
    std::uint16_t typed = 0;
    try {
        // Zero is handed in as the default port, so a field without a port can be told from one
        // that names the standard port.
        typed = ParseServerAddress(Trimmed(serverField), std::uint16_t{0}).port;
    } catch (const MailError&) {
        // Said when a pass reads the field; the line only tells about ports.
    }
    if (typed == 0)
        return FormatText(Localized("UserInfoDialog", "Port %1 (the default)"),
                          {std::to_string(standard)});
    const MailProtocol other =
        protocol == MailProtocol::Imap ? MailProtocol::Pop3 : MailProtocol::Imap;
    // Both default ports of the other protocol count, whatever security is chosen: 995 typed under
    // IMAP gets the note even with security none.
    if (typed == StandardPort(other, Security::None) || typed == StandardPort(other, Security::Tls))
        return FormatText(
            protocol == MailProtocol::Imap
                ? Localized("UserInfoDialog", "Port %1 is a POP3 port; IMAP uses %2")
                : Localized("UserInfoDialog", "Port %1 is an IMAP port; POP3 uses %2"),
            {std::to_string(typed), std::to_string(standard)});
    return FormatText(Localized("UserInfoDialog", "Port %1, as typed"), {std::to_string(typed)});
}

std::string PortNote(const std::string& protocolName, const std::string& securityName,
                     const std::string& serverField) {
    const std::optional<MailProtocol> protocol = ParseProtocolName(protocolName);
    const std::optional<Security> security = ParseSecurityName(securityName);
    if (!protocol || !security)
        return {};
    return PortNote(*protocol, *security, serverField);
}

bool PasswordTravelsInClear(const std::string& securityName, const std::string& serverField) {
    // An unknown security name parses to an empty optional, which equals no Security value, so the
    // answer is then false.
    return ParseSecurityName(securityName) == Security::None && !IsLoopbackServer(serverField);
}

bool IsLoopbackServer(const std::string& serverField) {
    std::string host = Trimmed(serverField);
    // In brackets the colons belong to the address: "[::1]:110" has its end at 4 and gives "::1".
    // Without a closing bracket the field names no host.
    if (!host.empty() && host.front() == '[') {
        const std::size_t end = host.find(']');
        if (end == std::string::npos)
            return false;
        host = host.substr(1, end - 1);
    } else if (std::count(host.begin(), host.end(), ':') == 1) {
        // Exactly one colon separates host and port. A bare IPv6 address such as ::1 has more and
        // is kept whole.
        host = host.substr(0, host.find(':'));
    }
    return SameIgnoringCase(host, "localhost") || IsLoopbackAddress(host);
}
