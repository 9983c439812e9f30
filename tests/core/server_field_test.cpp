// What User Information tells of the server field: whether it names this machine (the
// unencrypted-password warning hangs on it), and whether a typed port belongs to the other
// protocol. The dialog's own test covers the usual rows; these are the address forms a
// connection takes as loopback, or does not.
#include <gtest/gtest.h>

#include <string>

#include "core/server_field.h"

namespace {

TEST(IsLoopbackServer, TakesEveryFormOfThisMachineAndNothingElse) {
    struct Row {
        const char* name;
        std::string field;
        bool loopback;
    };
    const Row rows[] = {
        {"localhost in capitals, with a port", "LocalHost:1110", true},
        {"blanks around it", "  127.0.0.1 \t", true},
        {"anywhere in 127/8", "127.200.3.4:995", true},
        {"the short form a connect reads", "127.1", true},
        {"IPv6 loopback bare", "::1", true},
        {"IPv6 loopback with a scope", "[::1%lo]:110", true},
        {"IPv4 loopback mapped into IPv6", "[::ffff:127.0.0.1]:110", true},
        {"an unclosed bracket", "[::1", false},
        {"empty", "", false},
        {"a name that starts like it", "localhost.example.org", false},
        {"a neighbour of 127/8", "128.0.0.1", false},
        {"another mapped address", "::ffff:10.0.0.1", false},
        {"the unspecified address", "0.0.0.0", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsLoopbackServer(row.field), row.loopback)
            << row.name << ": '" << row.field << "'";
}

TEST(PortNote, TellsOfTheOtherProtocolsPortsUnderEitherProtocol) {
    struct Row {
        const char* name;
        MailProtocol protocol;
        Security security;
        std::string field;
        std::string note;
    };
    const Row rows[] = {
        {"pop3's tls port under imap", MailProtocol::Imap, Security::StartTls, "h:995",
         "Port 995 is a POP3 port; IMAP uses 143"},
        {"imap's tls port under pop3", MailProtocol::Pop3, Security::Tls, "h:993",
         "Port 993 is an IMAP port; POP3 uses 995"},
        {"its own protocol's other port", MailProtocol::Pop3, Security::Tls, "h:110",
         "Port 110, as typed"},
        {"an empty port", MailProtocol::Pop3, Security::None, "h:", "Port 110 (the default)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PortNote(row.protocol, row.security, row.field), row.note) << row.name;
}

// The dialog hands over the settings names its choices stand for.
TEST(PortNote, ReadsTheSettingsNamesAsTheFileDoes) {
    EXPECT_EQ(PortNote("imap", "tls", " h:995\t"), "Port 995 is a POP3 port; IMAP uses 993");
    EXPECT_EQ(PortNote("pop3", "starttls", "h"), "Port 110 (the default)");
    EXPECT_EQ(PortNote("IMAP", "tls", "h"), "");
    EXPECT_EQ(PortNote("imap", "ssl", "h"), "");
}

TEST(PasswordTravelsInClear, OnlyWithoutSecurityToAnotherMachine) {
    struct Row {
        const char* security;
        const char* server;
        bool clear;
    };
    const Row rows[] = {
        {"none", "pop.example.org", true},     {"none", "localhost:1110", false},
        {"none", "[::1]:110", false},          {"starttls", "pop.example.org", false},
        {"tls", "pop.example.org:995", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PasswordTravelsInClear(row.security, row.server), row.clear)
            << row.security << " to " << row.server;
}

} // namespace
