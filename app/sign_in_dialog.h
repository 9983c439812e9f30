// How the account signs in: with its password, or in the browser with a provider (OAuth
// 2.0): the provider, the user's own client registration, the endpoints of a custom one,
// and the "Sign in with browser" button with who is signed in.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "app/dialog_parts.h"
#include "core/config_file.h" // the account's sign-in method
#include "core/oauth.h"

class SignInDialog : public FittedDialog {
    Q_OBJECT
public:
    explicit SignInDialog(QWidget* parent = nullptr);

    void Load(SignIn signIn, const OAuthSettings& oauth, const QString& signedInText);
    SignIn Method() const;
    OAuthSettings Settings() const;
    // Shows the outcome of a sign-in (or who is signed in).
    void ShowSignedIn(const QString& text);

    // Runs the browser sign-in with the fields as they stand; returns the text to show.
    std::function<QString(SignIn, const OAuthSettings&)> signInWithBrowser;

    QComboBox* MethodChoice() const { return method_; }
    QLineEdit* ClientIdField() const { return clientId_; }
    QLineEdit* ClientSecretField() const { return clientSecret_; }
    QLineEdit* AuthorizeUrlField() const { return authorizeUrl_; }
    QLineEdit* TokenUrlField() const { return tokenUrl_; }
    QLineEdit* ScopeField() const { return scope_; }
    QPushButton* BrowserButton() const { return browser_; }
    QLabel* SignedInLine() const { return signedIn_; }

private slots:
    void onMethodChanged();
    void onBrowser();

private:
    QComboBox* method_;
    QLineEdit* clientId_;
    QLineEdit* clientSecret_;
    QLineEdit* authorizeUrl_;
    QLineEdit* tokenUrl_;
    QLineEdit* scope_;
    QPushButton* browser_;
    QLabel* signedIn_;
};
