// OAuth 2.0 from the token endpoint to the mailbox: the HTTP token client against the mock
// authorization server (grants, invalid_grant, a 400, a stall, endpoints refused before a
// request), and whole passes into an OAuth-only Dovecot: signed in, an expired access token
// refreshed once, a revoked grant that deletes nothing and asks for a new sign-in.
#include "core/filter_pass.h"
#include "core/oauth.h"
#include "core/pop3_session_factory.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/fakes.h"
#include "fixtures/mock_oauth_server.h"
#include "fixtures/temp_dir.h"
#include "platform/http_token_client.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char* const JwtSecret = "jwt-shared-secret-for-tests";
const char* const ClientId = "sealgate-test-client";
const char* const SeedToken = "rt-seeded-refresh-token";

class OAuthPass : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DovecotOptions options;
        options.oauth2Secret = JwtSecret;
        options.imap = true;
        dovecot_ = std::make_unique<DovecotServer>(options);
    }
    static void TearDownTestSuite() { dovecot_.reset(); }
    void SetUp() override {
        dovecot_->ClearMailbox();
        mock_ = std::make_unique<MockOAuthServer>(JwtSecret, dovecot_->User(), ClientId, SeedToken);
        endpoints_.clientId = ClientId;
        endpoints_.authorizeUrl = mock_->AuthorizeUrl();
        endpoints_.tokenUrl = mock_->TokenUrl();
        store_.Put("", "", SeedToken);
    }

    PassInput Input(bool readOnly) const {
        PassInput input;
        input.account.server = "127.0.0.1:" + std::to_string(dovecot_->Port());
        input.account.userId = dovecot_->User();
        input.account.signIn = SignIn::OAuth2;
        input.account.receiveTimeoutMs = 10000;
        input.readOnly = readOnly;
        input.keepDeleted.days = 0;
        input.dataDir = dir_.Path() + "/";
        return input;
    }

    PassResult Pass(TokenKeeper& keeper, bool readOnly) {
        const PassInput input = Input(readOnly);
        auto session = MakeOAuthPop3Session(input, endpoints_, keeper);
        return RunFilterPass(input, *session, {});
    }

    static std::unique_ptr<DovecotServer> dovecot_;
    std::unique_ptr<MockOAuthServer> mock_;
    OAuthEndpoints endpoints_;
    MemoryCredentialStore store_;
    HttpTokenClient client_{5000};
    TempDir dir_;
};

std::unique_ptr<DovecotServer> OAuthPass::dovecot_;

TEST_F(OAuthPass, TheTokenClientsAnswers) {
    TokenReply reply = client_.Refresh(endpoints_, SeedToken);
    ASSERT_EQ(TokenReply::Kind::Granted, reply.kind) << reply.error;
    EXPECT_EQ(3600, reply.expiresInSeconds);
    EXPECT_EQ(2, std::count(reply.accessToken.begin(), reply.accessToken.end(), '.'));

    struct Row {
        const char* name;
        const char* mode;
        std::string refreshToken;
        TokenReply::Kind kind;
        const char* errorHolds;
    };
    const Row rows[] = {
        {"unknown refresh token", "normal", "rt-never-issued", TokenReply::Kind::InvalidGrant,
         "invalid_grant"},
        {"revoked", "revoke", SeedToken, TokenReply::Kind::InvalidGrant, "revoked"},
        {"a 400 of another kind", "error400", SeedToken, TokenReply::Kind::Failed,
         "invalid_request"},
    };
    for (const Row& row : rows) {
        mock_->SetMode(row.mode);
        reply = client_.Refresh(endpoints_, row.refreshToken);
        EXPECT_EQ(row.kind, reply.kind) << row.name << ": " << reply.error;
        EXPECT_NE(std::string::npos, reply.error.find(row.errorHolds))
            << row.name << ": " << reply.error;
        EXPECT_TRUE(reply.accessToken.empty()) << row.name;
    }
    // A stall ends with the client's time-out, not never.
    mock_->SetMode("stall");
    HttpTokenClient impatient(300);
    reply = impatient.Refresh(endpoints_, SeedToken);
    EXPECT_EQ(TokenReply::Kind::Failed, reply.kind);
    EXPECT_NE(std::string::npos, reply.error.find("did not answer")) << reply.error;
    // A plain-http endpoint off this machine is refused before any request (and any lookup).
    OAuthEndpoints remote = endpoints_;
    remote.tokenUrl = "http://tokens.example.invalid/token";
    reply = client_.Refresh(remote, SeedToken);
    EXPECT_EQ(TokenReply::Kind::Failed, reply.kind);
    EXPECT_NE(std::string::npos, reply.error.find("neither https")) << reply.error;
}

TEST_F(OAuthPass, SignedInPassesRefreshOnlyWhenNeeded) {
    dovecot_->Deliver(DovecotServer::MakeMessage("a@example.com", "ann@example.com", "one"));
    TokenKeeper keeper(client_, store_);
    PassResult result = Pass(keeper, true);
    ASSERT_EQ(PassOutcome::Filtered, result.outcome) << result.errorText << result.failureReason;
    EXPECT_EQ(1u, result.messageCount);
    EXPECT_EQ(1, mock_->Count("refresh"));
    // The access token in memory serves the next pass.
    result = Pass(keeper, true);
    EXPECT_EQ(PassOutcome::Filtered, result.outcome) << result.errorText;
    EXPECT_EQ(1, mock_->Count("refresh"));
}

TEST_F(OAuthPass, AnAccessTokenTheServerRefusesIsRefreshedOnce) {
    dovecot_->Deliver(DovecotServer::MakeMessage("a@example.com", "ann@example.com", "one"));
    mock_->SetMode("expired-once");
    TokenKeeper keeper(client_, store_);
    PassResult result = Pass(keeper, true);
    EXPECT_EQ(PassOutcome::Filtered, result.outcome) << result.errorText << result.failureReason;
    EXPECT_EQ(2, mock_->Count("refresh"));
    EXPECT_FALSE(keeper.SignInNeeded());
}

TEST_F(OAuthPass, ARevokedGrantDeletesNothingAndAsksForASignIn) {
    dovecot_->Deliver(DovecotServer::MakeMessage("stranger@example.com", "ann@example.com", "x"));
    TokenKeeper keeper(client_, store_);
    ASSERT_EQ(PassOutcome::Filtered, Pass(keeper, true).outcome);
    // The access token expires (a new keeper, as after a restart) and the grant is revoked.
    mock_->SetMode("revoke");
    TokenKeeper restarted(client_, store_);
    for (int pass = 0; pass < 2; ++pass) {
        const PassResult result = Pass(restarted, false); // Normal mode: would delete
        EXPECT_EQ(PassOutcome::Failed, result.outcome) << pass;
        EXPECT_FALSE(result.sessionOpened) << pass;
        EXPECT_NE(std::string::npos, result.errorText.find("Sign-in needed")) << result.errorText;
        EXPECT_EQ(0, result.deletedCount);
    }
    EXPECT_TRUE(restarted.SignInNeeded());
    EXPECT_EQ(1u, dovecot_->MessageCount());
    // One refused refresh, then no more requests until the user signs in again.
    EXPECT_EQ(2, mock_->Count("refresh"));
    EXPECT_EQ(1, mock_->Count("refused"));
}

// IMAP signs in with the same keeper and the same rules: a token the server refuses is
// refreshed once, and a revoked grant connects to nothing and moves nothing.
TEST_F(OAuthPass, AnImapPassSignsInAsPop3Does) {
    dovecot_->Deliver(DovecotServer::MakeMessage("stranger@example.com", "ann@example.com", "x"));
    const auto imapPass = [this](TokenKeeper& keeper, bool readOnly, bool judgeOld) {
        PassInput input = Input(readOnly);
        input.protocol = MailProtocol::Imap;
        input.account.server = "127.0.0.1:" + std::to_string(dovecot_->ImapPort());
        input.judgeOldImapMail = judgeOld;
        auto session = MakeOAuthImapSession(input, endpoints_, keeper);
        return RunFilterPass(input, *session, {});
    };
    mock_->SetMode("expired-once");
    TokenKeeper keeper(client_, store_);
    PassResult result = imapPass(keeper, true, true);
    ASSERT_EQ(PassOutcome::Filtered, result.outcome) << result.errorText << result.failureReason;
    EXPECT_EQ(1u, result.messageCount);
    EXPECT_EQ("INBOX", result.note.folder);
    EXPECT_EQ(2, mock_->Count("refresh")) << "the refused token is refreshed once";

    mock_->SetMode("revoke");
    TokenKeeper restarted(client_, store_);
    result = imapPass(restarted, false, true); // Normal mode: would move the stranger's mail
    EXPECT_EQ(PassOutcome::Failed, result.outcome);
    EXPECT_FALSE(result.sessionOpened);
    EXPECT_NE(std::string::npos, result.errorText.find("Sign-in needed")) << result.errorText;
    EXPECT_TRUE(restarted.SignInNeeded());
    EXPECT_EQ(1u, dovecot_->MessageCount());
    EXPECT_TRUE(dovecot_->Messages("Junk").empty());
}

TEST_F(OAuthPass, NoStoredSignInSendsNothing) {
    store_.Entries.clear();
    TokenKeeper keeper(client_, store_);
    const PassResult result = Pass(keeper, false);
    EXPECT_EQ(PassOutcome::Failed, result.outcome);
    EXPECT_NE(std::string::npos, result.errorText.find("Sign-in needed")) << result.errorText;
    EXPECT_EQ(0, mock_->Count("refresh"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // Qt Network wants an application object
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
