// The window's side of the OAuth sign-in: the tokens of the account, the Sign-in dialog and
// the browser flow it starts.
#include "app/browser_sign_in.h"
#include "app/main_window.h"
#include "app/sign_in_dialog.h"
#include "app/ui_common.h"
#include "platform/http_token_client.h"
#include "platform/secret_credential_store.h"

TokenKeeper& MainWindow::Keeper() {
    const CredentialAccount account =
        RefreshTokenAccount(core_.User().userId, core_.User().mailServer);
    if (!keeper_ || account != keeperAccount_) {
        if (!options_.tokenClient)
            options_.tokenClient = std::make_shared<HttpTokenClient>();
        keeper_.reset();
        refreshTokens_ = options_.makeRefreshTokenStore
                             ? options_.makeRefreshTokenStore(AccountLabel(account))
                             : std::make_unique<SecretCredentialStore>();
        keeper_ = std::make_unique<TokenKeeper>(*options_.tokenClient, *refreshTokens_, account);
        keeperAccount_ = account;
    }
    return *keeper_;
}

QString MainWindow::SignedInText() {
    if (core_.SignInMode() != SignIn::OAuth2)
        return tr("Signs in with the password.");
    TokenKeeper& keeper = Keeper();
    if (keeper.SignInNeeded())
        return tr("Sign-in needed: the provider no longer accepts the last sign-in.");
    return keeper.SignedIn()
               ? tr("Signed in as %1.").arg(QString::fromStdString(core_.User().userId))
               : tr("Not signed in.");
}

QString MainWindow::SignInWithBrowser(SignIn signIn, const OAuthSettings& oauth) {
    OAuthEndpoints endpoints;
    try {
        core_.SetSignIn(signIn, oauth);
        endpoints = core_.OAuthSetup();
    } catch (const std::exception& error) {
        return ErrorMessage(error);
    }
    TokenKeeper& keeper = Keeper();
    BrowserSignIn flow;
    const BrowserSignInResult result =
        flow.Run(endpoints, core_.User().userId, *options_.tokenClient, keeper);
    if (result.signedIn) {
        core_.ClearSignInNeeded();
        ShowState();
    }
    return result.message;
}

void MainWindow::onSignInSettings() {
    signInDialog->Load(core_.SignInMode(), core_.Config().oauth, SignedInText());
    if (signInDialog->exec() != QDialog::Accepted)
        return;
    core_.SetSignIn(signInDialog->Method(), signInDialog->Settings());
}
