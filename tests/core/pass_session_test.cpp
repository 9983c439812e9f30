// What the auto-filter waits for after a pass: the wait for new mail only on IMAP, only
// while the auto-filter runs, only after a pass that went well and only where the server
// offers it; the status names the interval when IMAP has to do without.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/oauth.h"
#include "core/pass_session.h"
#include "core/pop3_session_factory.h"

namespace {

TEST(ChooseWaitAfterPass, WaitsForNewMailOnlyWhereEverythingAllows) {
    struct Row {
        const char* name;
        MailProtocol protocol;
        bool running;
        bool wentWell;
        bool offered;
        WaitMode mode;
        int intervalMs;
        bool push;
    };
    const Row rows[] = {
        {"imap offering idle", MailProtocol::Imap, true, true, true, WaitMode::Interval, 0, true},
        {"imap without idle", MailProtocol::Imap, true, true, false, WaitMode::IntervalWithoutPush,
         60000, false},
        {"pop3", MailProtocol::Pop3, true, true, true, WaitMode::Interval, 0, false},
        {"auto-filter stopped", MailProtocol::Imap, false, true, true, WaitMode::Interval, 0,
         false},
        {"a failed pass", MailProtocol::Imap, true, false, true, WaitMode::Interval, 0, false},
    };
    for (const Row& row : rows) {
        const WaitAfterPass next =
            ChooseWaitAfterPass(row.protocol, row.running, 60000, row.wentWell, {row.offered, 42});
        EXPECT_EQ(next.mode, row.mode) << row.name;
        EXPECT_EQ(next.intervalMs, row.intervalMs) << row.name;
        EXPECT_EQ(next.startPush, row.push) << row.name;
        // Mail that came between the pass and the wait counts as new at once.
        EXPECT_EQ(next.seenUidNext, row.push ? 42u : 0u) << row.name;
    }
}

// The window's default session and push wait: a password account never asks for the OAuth
// endpoints or the token keeper (which opens the keyring); an OAuth account asks, and what
// the asking throws reaches the window before anything connects.
TEST(MakePassSession, AsksForOAuthOnlyForAnOAuthAccount) {
    struct Marker : std::runtime_error {
        Marker() : std::runtime_error("asked") {}
    };
    const OAuthSources refuse{[]() -> OAuthEndpoints { throw Marker(); },
                              []() -> TokenKeeper& { throw Marker(); }};
    for (const MailProtocol protocol : {MailProtocol::Pop3, MailProtocol::Imap}) {
        const char* name = protocol == MailProtocol::Imap ? "imap" : "pop3";
        PassInput input;
        input.protocol = protocol;
        input.account.server = "127.0.0.1:1";
        input.dataDir = "/nonexistent/";
        EXPECT_NE(MakePassSession(input, refuse), nullptr) << name;
        EXPECT_FALSE(ImapPushSetupFor(input, refuse).accessToken) << name;
        input.account.signIn = SignIn::OAuth2;
        EXPECT_THROW(MakePassSession(input, refuse), Marker) << name;
        EXPECT_THROW(ImapPushSetupFor(input, refuse), Marker) << name;
    }
}

} // namespace
