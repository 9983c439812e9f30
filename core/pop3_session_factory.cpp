// Built only where the POP3 session exists (see core/CMakeLists.txt).
#include "core/pop3_session_factory.h"

#include "core/imap_folder_state.h"
#include "core/imap_mailbox.h"
#include "core/imap_moves.h"
#include "core/imap_push.h"
#include "core/oauth.h"
#include "mail/pop3_session.h"

#include <functional>
#include <memory>
#include <mutex>

namespace {

// A session of an OAuth 2.0 account over the protocol's own session (Inner, made by make
// with an access token): Open asks the keeper for a token and signs in with it; when the
// server refuses it, one fresh token and one more login, and no more than that.
template <class Inner> class OAuthSession : public MailboxSession {
public:
    using Make = std::function<std::unique_ptr<Inner>(const std::string& token)>;
    // make_ is declared above session_, and members are initialised in declaration order, so it is
    // ready when session_ is built by calling it. Endpoints are held by value, the keeper by
    // reference.
    OAuthSession(Make make, OAuthEndpoints endpoints, TokenKeeper& keeper)
        : make_(std::move(make)), endpoints_(std::move(endpoints)), keeper_(keeper),
          // Not open: it sends nothing and answers as not connected.
          session_(make_(std::string())) {}

    // The first attempt takes whatever token the keeper hands out; the second passes true to have
    // it refreshed. An exception from the keeper leaves here with session_ still the one made
    // before, since the token is fetched before OpenWith replaces anything.
    bool Open() override {
        if (!OpenWith(keeper_.AccessToken(endpoints_))) {
            // An access token can be revoked before it expires.
            if (!session_->LoginRefused()) {
                // A failure other than a refused login would not be cured by a new token, so it
                // ends here. session_ stays the one that failed, and FailureReason answers from
                // it.
                return false;
            }
            // This replaces the refused session, so after a second failure FailureReason tells of
            // the second attempt, not the first.
            if (!OpenWith(keeper_.AccessToken(endpoints_, true))) {
                return false;
            }
        }
        return true;
    }
    // From here on the calls go to whichever session the last Open left. A reference got from
    // Listing must not be kept across another Open, which destroys the session it came from.
    bool Connected() const override { return session_->Connected(); }
    const std::vector<ListingEntry>& Listing() const override { return session_->Listing(); }
    bool HasUniqueIds() const override { return session_->HasUniqueIds(); }
    std::vector<HeaderSummary> FetchHeaderSummaries(const ProgressFunction& progress) override {
        return session_->FetchHeaderSummaries(progress);
    }
    std::vector<HeaderSummary> FetchAndJudgeHeaders(const ProgressFunction& progress,
                                                    const SummaryJudge& judge) override {
        return session_->FetchAndJudgeHeaders(progress, judge);
    }
    void Retrieve(const std::vector<RetrieveRequest>& requests,
                  const std::function<void(RetrievedMessage&&)>& sink) override {
        session_->Retrieve(requests, sink);
    }
    std::vector<DeleteReply> Delete(const std::vector<std::int32_t>& numbers) override {
        return session_->Delete(numbers);
    }
    QuitOutcome Quit() override { return session_->Quit(); }
    void Abandon() override { session_->Abandon(); }
    // The flag and the call belong under one lock: a cancel falls either before a replacement,
    // which then sees the flag, or after it, when session_ is already the new one.
    void Cancel() override {
        std::lock_guard<std::mutex> guard(mutex_);
        cancelled_ = true;
        session_->Cancel();
    }
    std::string FailureReason() const override { return session_->FailureReason(); }
    bool ActionMoves() const override { return session_->ActionMoves(); }
    SessionNote Note() const override { return session_->Note(); }
    PushPoint Push() const override { return session_->Push(); }

private:
    Make make_;
    OAuthEndpoints endpoints_;
    TokenKeeper& keeper_;
    std::mutex mutex_; // Cancel comes from another thread while Open replaces the session
    // Once set it stays set, so a cancel that arrives before Open or between its two attempts also
    // reaches each session made later.
    bool cancelled_ = false;
    std::unique_ptr<Inner> session_;

    // Puts a new session made with token in place of the old one and opens it. Both login attempts
    // go through here, so both get the same treatment of a cancel.
    bool OpenWith(const std::string& token) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            session_ = make_(token);
            // An earlier Cancel reached only the session just replaced; without this the new one
            // would connect as if nobody had cancelled.
            if (cancelled_) {
                session_->Cancel();
            }
        }
        // Opened outside the lock, because Open can block on the network: holding mutex_ here
        // would make Cancel wait for the very call it is meant to interrupt.
        return session_->Open();
    }
};

ImapMailboxSetup ImapSetupFor(const PassInput& input) {
    ImapMailboxSetup setup;
    setup.account = ImapAccountFor(input);
    setup.settings = input.imap;
    // Derived from the pass's own rules: when they allow no action at all, the mailbox is set up
    // read-only.
    setup.readOnly = !DeletionGate::ActionsPossible(ActionRulesFor(input));
    setup.statePath = input.dataDir + ImapStateFileName;
    setup.movesPath = input.dataDir + ImapMovesFileName;
    setup.judgeOldMail = input.judgeOldImapMail;
    return setup;
}

} // namespace

std::unique_ptr<MailboxSession> MakePop3Session(const PassInput& input) {
    // No trace: the window's passes trace nothing.
    return std::make_unique<Pop3Session>(input.account, nullptr);
}

std::unique_ptr<MailboxSession>
MakeOAuthPop3Session(const PassInput& input, const OAuthEndpoints& endpoints, TokenKeeper& keeper) {
    Pop3Account account = input.account;
    account.signIn = SignIn::OAuth2;
    account.allowOAuthBearer = endpoints.allowOAuthBearer;
    // Cleared in the copy, so the sessions made from it carry the token and no password; input
    // keeps its own.
    account.password.clear();
    return std::make_unique<OAuthSession<Pop3Session>>(
        [account](const std::string& token) mutable {
            account.accessToken = token;
            return std::make_unique<Pop3Session>(account, nullptr);
        },
        endpoints, keeper);
}

std::unique_ptr<MailboxSession>
MakeOAuthImapSession(const PassInput& input, const OAuthEndpoints& endpoints, TokenKeeper& keeper) {
    // Starts from the same setup as a password pass, so the folder state, the moves file and the
    // read-only choice do not depend on how the account signs in.
    ImapMailboxSetup setup = ImapSetupFor(input);
    setup.account.signIn = SignIn::OAuth2;
    setup.account.allowOAuthBearer = endpoints.allowOAuthBearer;
    setup.account.password.clear();
    return std::make_unique<OAuthSession<ImapMailbox>>(
        [setup](const std::string& token) mutable {
            setup.account.accessToken = token;
            return std::make_unique<ImapMailbox>(setup);
        },
        endpoints, keeper);
}

std::unique_ptr<MailboxSession> MakeMailboxSession(const PassInput& input) {
    // Any protocol other than IMAP is served as POP3.
    if (input.protocol != MailProtocol::Imap) {
        return MakePop3Session(input);
    }
    return std::make_unique<ImapMailbox>(ImapSetupFor(input));
}

ImapPushSetup ImapPushSetupFor(const PassInput& input, const OAuthEndpoints* endpoints,
                               TokenKeeper* keeper) {
    ImapPushSetup setup;
    setup.account = ImapSetupFor(input).account;
    setup.folder = input.imap.folder;
    if (input.account.signIn == SignIn::OAuth2 && endpoints != nullptr && keeper != nullptr) {
        setup.account.allowOAuthBearer = endpoints->allowOAuthBearer;
        setup.account.password.clear();
        // Copies the endpoints but keeps the keeper as a pointer: the caller's endpoints may be a
        // local that is gone by the time the wait asks for a token.
        setup.accessToken = [endpoints = *endpoints, keeper](bool refresh) {
            return keeper->AccessToken(endpoints, refresh);
        };
    }
    return setup;
}

ImapAccount ImapAccountFor(const PassInput& input) {
    ImapAccount account;
    // Only the shared part: POP3's own options mean nothing to IMAP.
    static_cast<MailAccount&>(account) = static_cast<const MailAccount&>(input.account);
    return account;
}

std::function<ImapRestoreResult()> PrepareImapRestore(const PassInput& input,
                                                      const ImapMove& move) {
    // The account text is rebuilt with the folder recorded in the move, not the one in the
    // settings, so choosing another folder since then does not block the restore; another user id
    // or server does.
    if (input.protocol != MailProtocol::Imap ||
        ImapStateAccount(input.account.userId, input.account.server, move.folder) != move.account)
        throw UserError(UserText("MainWindow", "This message was moved on another account than "
                                               "the one set up now; move it back with your mail "
                                               "program."));
    if (input.account.signIn == SignIn::OAuth2)
        throw UserError(UserText("MainWindow", "Restoring from here needs a password sign-in; "
                                               "move the message back from the folder %1 with "
                                               "your mail program.")
                            .Arg(move.rejectFolder));
    const ImapAccount account = ImapAccountFor(input);
    const ImapRestorePaths paths{input.dataDir + ImapStateFileName,
                                 input.dataDir + ImapMovesFileName};
    // Everything is captured by value, so the restore can run on another thread after input and
    // move are gone.
    return [account, move, paths] { return RestoreImapMove(account, move, paths); };
}

std::unique_ptr<MailboxSession> MakePassSession(const PassInput& input, const OAuthSources& oauth) {
    if (input.account.signIn != SignIn::OAuth2)
        return MakeMailboxSession(input);
    // Asked for only past the password check above, so a password account never calls these
    // functions. The local endpoints may end with this call, as the session takes its own copy.
    const OAuthEndpoints endpoints = oauth.endpoints();
    TokenKeeper& keeper = oauth.keeper();
    return input.protocol == MailProtocol::Imap ? MakeOAuthImapSession(input, endpoints, keeper)
                                                : MakeOAuthPop3Session(input, endpoints, keeper);
}

ImapPushSetup ImapPushSetupFor(const PassInput& input, const OAuthSources& oauth) {
    // Leaves endpoints and keeper at their null defaults, so the wait signs in with the account as
    // it stands.
    if (input.account.signIn != SignIn::OAuth2)
        return ImapPushSetupFor(input);
    const OAuthEndpoints endpoints = oauth.endpoints();
    // Passing the address of a local is enough here, because the called overload copies what it
    // points to.
    return ImapPushSetupFor(input, &endpoints, &oauth.keeper());
}
