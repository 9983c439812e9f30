// Built only where the POP3 session exists (see core/CMakeLists.txt).
#include "core/pop3_session_factory.h"

#include "core/imap_mailbox.h"
#include "core/oauth.h"
#include "mail/pop3_session.h"

#include <mutex>

namespace {

class OAuthPop3Session : public MailboxSession {
public:
    OAuthPop3Session(Pop3Account account, OAuthEndpoints endpoints, TokenKeeper& keeper)
        : account_(std::move(account)), endpoints_(std::move(endpoints)), keeper_(keeper) {
        account_.signIn = SignIn::OAuth2;
        account_.allowOAuthBearer = endpoints_.allowOAuthBearer;
        account_.password.clear();
    }

    bool Open() override {
        if (!OpenWith(keeper_.AccessToken(endpoints_))) {
            // An access token can be revoked before it expires: one fresh token, one more
            // login, and no more than that.
            if (!session_->LoginRefused()) {
                return false;
            }
            if (!OpenWith(keeper_.AccessToken(endpoints_, true))) {
                return false;
            }
        }
        return true;
    }
    bool Connected() const override { return session_ && session_->Connected(); }
    const std::vector<ListingEntry>& Listing() const override {
        return session_ ? session_->Listing() : empty_;
    }
    bool HasUniqueIds() const override { return session_ && session_->HasUniqueIds(); }
    std::vector<HeaderSummary> FetchHeaderSummaries(const ProgressFunction& progress) override {
        return Inner().FetchHeaderSummaries(progress);
    }
    void Retrieve(const std::vector<RetrieveRequest>& requests,
                  const std::function<void(RetrievedMessage&&)>& sink) override {
        Inner().Retrieve(requests, sink);
    }
    std::vector<DeleteReply> Delete(const std::vector<std::int32_t>& numbers) override {
        return Inner().Delete(numbers);
    }
    QuitOutcome Quit() override { return session_ ? session_->Quit() : QuitOutcome::NotSent; }
    void Abandon() override {
        if (session_) {
            session_->Abandon();
        }
    }
    void Cancel() override {
        std::lock_guard<std::mutex> guard(mutex_);
        cancelled_ = true;
        if (session_) {
            session_->Cancel();
        }
    }
    std::string FailureReason() const override {
        return session_ ? session_->FailureReason() : std::string();
    }

private:
    Pop3Account account_;
    OAuthEndpoints endpoints_;
    TokenKeeper& keeper_;
    std::mutex mutex_; // Cancel comes from another thread while Open replaces the session
    bool cancelled_ = false;
    std::unique_ptr<Pop3Session> session_;
    std::vector<ListingEntry> empty_;

    bool OpenWith(const std::string& token) {
        account_.accessToken = token;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            session_ = std::make_unique<Pop3Session>(account_, nullptr);
            if (cancelled_) {
                session_->Cancel();
            }
        }
        return session_->Open();
    }
    Pop3Session& Inner() {
        if (!session_) {
            // Not open: the session sends nothing and answers as not connected.
            session_ = std::make_unique<Pop3Session>(account_, nullptr);
        }
        return *session_;
    }
};

} // namespace

std::unique_ptr<MailboxSession> MakePop3Session(const PassInput& input) {
    // No trace: the window's passes trace nothing.
    return std::make_unique<Pop3Session>(input.account, nullptr);
}

std::unique_ptr<MailboxSession>
MakeOAuthPop3Session(const PassInput& input, const OAuthEndpoints& endpoints, TokenKeeper& keeper) {
    return std::make_unique<OAuthPop3Session>(input.account, endpoints, keeper);
}

std::unique_ptr<MailboxSession> MakeMailboxSession(const PassInput& input) {
    if (input.protocol != MailProtocol::Imap) {
        return MakePop3Session(input);
    }
    ImapMailboxSetup setup;
    setup.account.server = input.account.server;
    setup.account.security = input.account.security;
    setup.account.tlsFingerprint = input.account.tlsFingerprint;
    setup.account.tlsFingerprintServer = input.account.tlsFingerprintServer;
    setup.account.userId = input.account.userId;
    setup.account.password = input.account.password;
    setup.account.signIn = input.account.signIn;
    setup.account.accessToken = input.account.accessToken;
    setup.account.allowOAuthBearer = input.account.allowOAuthBearer;
    setup.account.connectTimeoutMs = input.account.connectTimeoutMs;
    setup.account.receiveTimeoutMs = input.account.receiveTimeoutMs;
    setup.account.passTimeoutMs = input.account.passTimeoutMs;
    setup.settings = input.imap;
    setup.readOnly = !DeletionGate::ActionsPossible(ActionRulesFor(input));
    setup.statePath = input.dataDir + ImapStateFileName;
    setup.judgeOldMail = input.judgeOldImapMail;
    return std::make_unique<ImapMailbox>(std::move(setup));
}
