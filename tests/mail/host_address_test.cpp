// The server field as typed, split into host and port.
#include "mail/host_address.h"
#include "mail/mail_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HostAddress, ServerFieldTable) {
    struct Row {
        const char* name;
        std::string text;
        Security security;
        std::string host; // empty: a MailError whose text holds `error`
        std::uint16_t port;
        std::string error;
    };
    const std::vector<Row> rows = {
        {"name alone, plain", "pop.example.com", Security::None, "pop.example.com", 110, ""},
        {"name alone, starttls", "pop.example.com", Security::StartTls, "pop.example.com", 110, ""},
        {"name alone, tls", "pop.example.com", Security::Tls, "pop.example.com", 995, ""},
        {"name and port", "host:995", Security::None, "host", 995, ""},
        {"bracketed IPv6 and port", "[::1]:995", Security::None, "::1", 995, ""},
        {"bracketed IPv6 alone", "[fe80::1]", Security::Tls, "fe80::1", 995, ""},
        {"bare IPv6", "::1", Security::None, "::1", 110, ""},
        {"highest port", "host:65535", Security::None, "host", 65535, ""},
        {"port 0", "host:0", Security::None, "", 0, "a port is a number from 1 to 65535"},
        {"port 70000", "host:70000", Security::None, "", 0, "a port is a number from 1 to 65535"},
        {"port not a number", "host:abc", Security::None, "", 0, "has port \"abc\""},
        {"port empty", "host:", Security::None, "", 0, "a port is a number from 1 to 65535"},
        {"signed port", "host:+99", Security::None, "", 0, "a port is a number from 1 to 65535"},
        {"unclosed bracket", "[::1", Security::None, "", 0, "lacks the ]"},
        {"text after the bracket", "[::1]x", Security::None, "", 0, "[address]:port"},
        {"empty", "", Security::None, "", 0, "No mail server is given"},
        {"port without host", ":995", Security::None, "", 0, "No mail server is given"},
    };
    for (const Row& row : rows) {
        try {
            const ServerAddress address = ParseServerAddress(row.text, row.security);
            EXPECT_FALSE(row.host.empty()) << row.name << ": no error, got " << address.host;
            EXPECT_EQ(row.host, address.host) << row.name;
            EXPECT_EQ(row.port, address.port) << row.name;
        } catch (const MailError& e) {
            EXPECT_TRUE(row.host.empty()) << row.name << ": " << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find(row.error))
                << row.name << ": " << e.what();
        }
    }
}

} // namespace
