#include "app/sign_in_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

// The method list's order: index 0 the password, then the providers.
constexpr OAuthProvider Providers[] = {OAuthProvider::Google, OAuthProvider::Microsoft,
                                       OAuthProvider::Custom};

QLineEdit* Field(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

} // namespace

SignInDialog::SignInDialog(QWidget* parent) : FittedDialog(tr("Sign-in"), 650, 0, parent) {
    setObjectName(QStringLiteral("SignInDialog"));
    method_ = new QComboBox(this);
    method_->setObjectName(QStringLiteral("signinmethod"));
    method_->addItems({tr("Password"), tr("Google (browser sign-in)"),
                       tr("Microsoft (browser sign-in)"), tr("Other provider (browser sign-in)")});
    clientId_ = Field(this, "oauthclientid");
    clientSecret_ = Field(this, "oauthclientsecret");
    clientSecret_->setEchoMode(QLineEdit::Password);
    authorizeUrl_ = Field(this, "oauthauthorizeurl");
    tokenUrl_ = Field(this, "oauthtokenurl");
    scope_ = Field(this, "oauthscope");
    authorizeUrl_->setPlaceholderText(tr("the provider's own"));
    tokenUrl_->setPlaceholderText(tr("the provider's own"));
    scope_->setPlaceholderText(tr("the provider's own"));
    browser_ = new QPushButton(tr("Sign in with browser"), this);
    browser_->setObjectName(QStringLiteral("signinbrowser"));
    signedIn_ = new QLabel(this);
    signedIn_->setObjectName(QStringLiteral("signedinas"));
    WrapToRowWidth(signedIn_);

    auto* form = new QFormLayout;
    form->addRow(tr("Sign in with:"), method_);
    form->addRow(tr("Client id:"), clientId_);
    form->addRow(tr("Client secret (if any):"), clientSecret_);
    form->addRow(tr("Authorization URL:"), authorizeUrl_);
    form->addRow(tr("Token URL:"), tokenUrl_);
    form->addRow(tr("Scope:"), scope_);
    const ConfirmButtons buttons =
        MakeConfirmButtons(this, tr("OK"), QSize(113, 33), QSize(113, 33));
    auto* layout = new QVBoxLayout(this);
    UseDialogSpacing(layout);
    layout->addLayout(form);
    layout->addWidget(browser_);
    layout->addWidget(signedIn_);
    layout->addWidget(buttons.box);
    connect(method_, &QComboBox::currentIndexChanged, this, &SignInDialog::onMethodChanged);
    connect(browser_, &QPushButton::clicked, this, &SignInDialog::onBrowser);
}

void SignInDialog::Load(SignIn signIn, const OAuthSettings& oauth, const QString& signedInText) {
    int index = 0;
    if (signIn == SignIn::OAuth2) {
        for (int i = 0; i < 3; ++i) {
            if (Providers[i] == oauth.provider)
                index = i + 1;
        }
    }
    method_->setCurrentIndex(index);
    clientId_->setText(QString::fromStdString(oauth.clientId));
    clientSecret_->setText(QString::fromStdString(oauth.clientSecret));
    authorizeUrl_->setText(QString::fromStdString(oauth.authorizeUrl));
    tokenUrl_->setText(QString::fromStdString(oauth.tokenUrl));
    scope_->setText(QString::fromStdString(oauth.scope));
    signedIn_->setText(signedInText);
    onMethodChanged();
}

SignIn SignInDialog::Method() const {
    return method_->currentIndex() <= 0 ? SignIn::Password : SignIn::OAuth2;
}

OAuthSettings SignInDialog::Settings() const {
    OAuthSettings settings;
    const int index = method_->currentIndex();
    settings.provider = index >= 1 ? Providers[index - 1] : OAuthProvider::Custom;
    settings.clientId = clientId_->text().trimmed().toStdString();
    settings.clientSecret = clientSecret_->text().trimmed().toStdString();
    settings.authorizeUrl = authorizeUrl_->text().trimmed().toStdString();
    settings.tokenUrl = tokenUrl_->text().trimmed().toStdString();
    settings.scope = scope_->text().trimmed().toStdString();
    return settings;
}

void SignInDialog::ShowSignedIn(const QString& text) {
    signedIn_->setText(text);
}

void SignInDialog::onMethodChanged() {
    const bool browser = Method() == SignIn::OAuth2;
    for (QWidget* w : std::initializer_list<QWidget*>{clientId_, clientSecret_, authorizeUrl_,
                                                      tokenUrl_, scope_, browser_})
        w->setEnabled(browser);
}

void SignInDialog::onBrowser() {
    if (!signInWithBrowser)
        return;
    browser_->setEnabled(false);
    signedIn_->setText(tr("Waiting for the sign-in in the browser..."));
    const QString outcome = signInWithBrowser(Method(), Settings());
    signedIn_->setText(outcome);
    browser_->setEnabled(Method() == SignIn::OAuth2);
}
