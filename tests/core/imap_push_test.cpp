// The wait for new mail between passes: on the wire (a renewed IDLE, a burst of deliveries
// taken as one, a server without IDLE, mail that came before the wait began, a server that
// ends it) and against Dovecot (a delivery ends the wait, nothing in the folder changes,
// Cancel ends it at once).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "core/imap_push.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/imap_script.h"
#include "mail/mail_errors.h"

namespace {

using namespace imap_script;

// The defaults are the scripted peer's credentials; the Dovecot tests pass their own. The
// five-second receive timeout is far longer than the 150 ms waits of the dialogues, so it does not
// cut them short.
ImapAccount AccountFor(std::uint16_t port, const std::string& user = User,
                       const std::string& password = Password) {
    ImapAccount account;
    account.server = "127.0.0.1:" + std::to_string(port);
    account.security = Security::None;
    account.userId = user;
    account.password = password;
    account.receiveTimeoutMs = 5000;
    return account;
}

// Scripts one whole IDLE exchange. The server may announce something after its continuation line,
// but the tagged OK comes after the client's DONE, so the client has to end each IDLE itself
// before it sends another command.
void Idle(ScriptPeer& p, const std::string& tag, const std::string& announce = {}) {
    p.Client(tag + " IDLE").Server("+ idling");
    if (!announce.empty()) {
        p.Server(announce);
    }
    p.Client("DONE").Server(tag + " OK Idle completed.");
}

TEST(ImapPush, Dialogues) {
    struct Row {
        const char* name;
        std::string capabilities;
        std::uint32_t seenUidNext;
        std::function<void(ScriptPeer&)> script;
        PushWait::Outcome outcome;
        bool waited; // the first IDLE went out
    };
    // The tags count up with each command, so a command left out or sent twice shifts the later
    // ones and shows in the transcript. A seenUidNext of 0 gives the waiter nothing to compare,
    // and it goes on to wait.
    const Row rows[] = {
        {"no IDLE: nothing opened, nothing waited", "IMAP4rev1 MOVE", 0,
         [](ScriptPeer& p) { Logout(p, "a2"); }, PushWait::Outcome::NotOffered, false},
        {"renewed when it runs out; a burst of deliveries waited out", FullCapabilities, 0,
         [](ScriptPeer& p) {
             OpenFolder(p, "a2", 2, 5, 3, true);
             Idle(p, "a3");               // runs out: renewed
             Idle(p, "a4", "* 3 EXISTS"); // new mail
             // EXISTS gives the total number of messages, not the number of new ones: 3 and then 4
             // means one more arrival. Each arrival starts another IDLE, and the wait ends after
             // one that brings nothing.
             Idle(p, "a5", "* 4 EXISTS"); // more of it, within the quiet time
             Idle(p, "a6");               // quiet: taken
             Logout(p, "a7");
         },
         PushWait::Outcome::NewMail, true},
        {"an expunge is no new mail", FullCapabilities, 0,
         [](ScriptPeer& p) {
             OpenFolder(p, "a2", 2, 5, 3, true);
             // The folder opened with two messages and this leaves one. The EXISTS 2 that follows
             // is therefore growth, although it equals the count at opening; the waiter has to
             // lower its count on EXPUNGE to notice it.
             Idle(p, "a3", "* 1 EXPUNGE");
             Idle(p, "a4", "* 2 EXISTS");
             Idle(p, "a5");
             Logout(p, "a6");
         },
         PushWait::Outcome::NewMail, true},
        {"mail that came after the last pass looked: no wait at all", FullCapabilities, 2,
         [](ScriptPeer& p) {
             // The pass saw UIDNEXT 2 and the folder now has 3, so a message came in between. An
             // IDLE would not announce it, which is why the result is given before any wait.
             OpenFolder(p, "a2", 2, 5, 3, true);
             Logout(p, "a3");
         },
         PushWait::Outcome::NewMail, false},
        {"the pass saw the folder as it is: the wait begins", FullCapabilities, 3,
         [](ScriptPeer& p) {
             // Here both values are 3, so nothing was missed and an IDLE is sent.
             OpenFolder(p, "a2", 2, 5, 3, true);
             Idle(p, "a3", "* 3 EXISTS");
             Idle(p, "a4");
             Logout(p, "a5");
         },
         PushWait::Outcome::NewMail, true},
        {"BYE while waiting", FullCapabilities, 0,
         [](ScriptPeer& p) {
             OpenFolder(p, "a2", 2, 5, 3, true);
             // The server closes after its BYE, so the script expects neither DONE nor LOGOUT.
             p.Client("a3 IDLE").Server("+ idling").Server("* BYE autologout").CloseOutput();
         },
         PushWait::Outcome::Ended, true},
        {"the folder refused", FullCapabilities, 0,
         [](ScriptPeer& p) {
             // EXAMINE opens a folder read-only, so waiting cannot change it. A refusal leaves the
             // connection usable, and the client still logs out properly.
             p.Client("a2 EXAMINE \"INBOX\"").Server("a2 NO no such folder");
             Logout(p, "a3");
         },
         PushWait::Outcome::Ended, false},
        {"not IMAP during the wait: the session ends", FullCapabilities, 0,
         [](ScriptPeer& p) {
             OpenFolder(p, "a2", 2, 5, 3, true);
             // This line begins with a plus sign as an IMAP continuation does, so looking at the
             // first character alone would not expose it.
             p.Client("a3 IDLE").Server("+ idling").Server("+OK POP3 here").CloseOutput();
         },
         PushWait::Outcome::Ended, true},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        // Login and dialogue are queued before Start, in the order in which they have to appear on
        // the wire.
        Login(peer, row.capabilities);
        row.script(peer);
        peer.Start();
        ImapPushSetup setup;
        setup.account = AccountFor(peer.Port());
        // Short times let an IDLE run out and a quiet spell pass within the test; renewMs limits
        // one IDLE, quietMs the lull after new mail.
        setup.renewMs = 150;
        setup.quietMs = 150;
        setup.seenUidNext = row.seenUidNext;
        ImapPushWaiter waiter(setup);
        int waits = 0;
        // The callback reports that the wait is under way. It runs once per Wait, not once per
        // IDLE: the renewed dialogue has four IDLEs and still counts 1.
        const PushWait wait = waiter.Wait([&waits] { ++waits; });
        EXPECT_EQ(row.outcome, wait.outcome) << row.name << ": " << wait.reason;
        EXPECT_EQ(row.waited ? 1 : 0, waits) << row.name;
        if (row.outcome == PushWait::Outcome::Ended) {
            EXPECT_FALSE(wait.reason.empty()) << row.name;
        }
        // Compares the whole conversation, so a right outcome reached through extra or missing
        // commands still fails.
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
    }
}

// One server is started for the whole suite and its mailbox is shared, so SetUp empties it before
// each test to keep message counts independent.
class ImapPushDovecot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DovecotOptions options;
        options.imap = true;
        dovecot_ = std::make_unique<DovecotServer>(options);
    }
    // Releases the server when the suite ends instead of leaving it to the destruction of static
    // objects at exit.
    static void TearDownTestSuite() { dovecot_.reset(); }
    void SetUp() override { dovecot_->ClearMailbox(); }

    static ImapPushSetup PushSetup() {
        ImapPushSetup setup;
        setup.account = AccountFor(dovecot_->ImapPort(), dovecot_->User(), dovecot_->Password());
        setup.quietMs = 300;
        return setup;
    }
    static std::unique_ptr<DovecotServer> dovecot_;
};

std::unique_ptr<DovecotServer> ImapPushDovecot::dovecot_;

TEST_F(ImapPushDovecot, ADeliveryEndsTheWaitAndTheFolderStaysAsItWas) {
    // Should this older message end the wait before it begins, the callback would not run, the
    // second message would not be delivered and the count at the end would be 1.
    dovecot_->Deliver(DovecotServer::MakeMessage("old@example.com", "ann@example.com", "old"));
    ImapPushWaiter waiter(PushSetup());
    const PushWait wait = waiter.Wait([] {
        // Delivered once the wait is under way: only the server's announcement can end it.
        dovecot_->Deliver(DovecotServer::MakeMessage("new@example.com", "ann@example.com", "new"));
    });
    EXPECT_EQ(PushWait::Outcome::NewMail, wait.outcome) << wait.reason;
    for (const std::string& flags : dovecot_->MessageFlags()) {
        EXPECT_EQ("", flags) << "the wait changed a message's flags";
    }
    EXPECT_EQ(2u, dovecot_->MessageCount());
}

TEST_F(ImapPushDovecot, CancelEndsTheWaitAtOnce) {
    ImapPushWaiter waiter(PushSetup());
    // Declared before the future on purpose: the destructor of a future from std::async blocks
    // until its task has ended, and the task uses both this promise and the waiter.
    std::promise<void> waiting;
    std::future<bool> cancelled = std::async(std::launch::async, [&] {
        try {
            // A promise can be set once; a second call would throw, so this relies on the callback
            // running a single time per Wait.
            waiter.Wait([&waiting] { waiting.set_value(); });
        } catch (const SessionCancelled&) {
            return true;
        }
        return false;
    });
    // Holds Cancel back until the wait has begun; otherwise this could turn into the case of a
    // cancel before the start, tested below.
    waiting.get_future().wait();
    waiter.Cancel();
    // True means SessionCancelled was thrown. A normal return gives false, and any other exception
    // is thrown again here.
    EXPECT_TRUE(cancelled.get());
    // Cancelled before it began, a wait connects to nothing.
    ImapPushWaiter early(PushSetup());
    early.Cancel();
    // The earlier Cancel is remembered, so Wait throws although nobody cancels during the call.
    EXPECT_THROW(early.Wait(), SessionCancelled);
}

} // namespace
