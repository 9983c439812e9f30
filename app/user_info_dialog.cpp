#include "app/user_info_dialog.h"

#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <algorithm>

#include "app/byte_text.h"
#include "app/fit_to_text.h"
#include "app/ui_common.h"
#include "core/server_field.h"

namespace {

// The choices in the order the box lists them, with the values the settings file holds.
const char* const SecurityValues[] = {"none", "starttls", "tls"};
const char* const ProtocolValues[] = {"pop3", "imap"};
const char* const RejectValues[] = {"move", "delete"};

template <std::size_t N> int IndexOf(const char* const (&values)[N], const std::string& value) {
    const auto* known = std::find(std::begin(values), std::end(values), value);
    return known == std::end(values) ? -1 : static_cast<int>(known - std::begin(values));
}

// The settings file takes printable ASCII folder names only (IMAP's own encoding of other
// characters is left to the file), so the fields refuse anything else as it is typed.
void AcceptFolderNames(QLineEdit* edit) {
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x20-\\x7e]*")), edit));
}

// A field named for what it holds (a screen reader says the name), its caption its buddy.
QLineEdit* Field(QWidget* frame, const char* name, int y, QLabel* caption,
                 const QString& accessibleName) {
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessibleName);
    caption->setBuddy(edit);
    Place(edit, 112, y, 217, 24);
    return edit;
}

// A caption; the dialog widens it (and moves its field) when the text needs more room.
QLabel* Caption(QWidget* frame, const QString& text, int y, int w) {
    auto* label = new QLabel(text, frame);
    Place(label, 16, y, w, 16);
    return label;
}

// Two rows of sixteen pairs: the whole fingerprint is too wide for the dialog.
QString FingerprintRows(const std::string& fingerprint) {
    QString text =
        QString::fromLatin1(fingerprint.data(), static_cast<qsizetype>(fingerprint.size()));
    constexpr int rowLength = 16 * 3;
    if (text.size() > rowLength && text[rowLength - 1] == QLatin1Char(':'))
        text.replace(rowLength - 1, 1, QLatin1Char('\n'));
    return text;
}

} // namespace

UserInfoDialog::UserInfoDialog(QWidget* parent)
    : ConfirmDialog(tr("User Information"), 553, 385, parent) {
    welcome_ = new QLabel(
        tr("Welcome to Sealgate. Enter the user id, password and server of your mailbox, "
           "and how often to look at it. Read-only is chosen: it only reports what Normal "
           "would delete, so you can check your lists before any mail is deleted."),
        this);
    welcome_->setObjectName(QStringLiteral("welcome"));
    welcome_->setWordWrap(true);

    frame_ = new QGroupBox(tr("Enter Your Information:"), this);
    userId_ = Field(frame_, "userid", 24, Caption(frame_, tr("UserID:"), 32, 45), tr("User ID"));
    password_ =
        Field(frame_, "password", 64, Caption(frame_, tr("Password:"), 72, 63), tr("Password"));
    MaskAsPassword(password_);
    serverCaption_ = Caption(frame_, tr("POP Server:"), 112, 74);
    server_ = Field(frame_, "popserver", 104, serverCaption_, tr("Mail server"));

    securityFrame_ = new QGroupBox(tr("Security:"), this);
    security_ = new QComboBox(securityFrame_);
    security_->setObjectName(QStringLiteral("security"));
    security_->setAccessibleName(tr("Security"));
    security_->addItems({tr("None"), QStringLiteral("STARTTLS"), QStringLiteral("SSL/TLS")});
    Place(security_, 16, 24, 129, 24);
    warning_ = new QLabel(tr("The password is sent unencrypted."), securityFrame_);
    warning_->setObjectName(QStringLiteral("securitywarning"));
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: #b00000;"));
    Place(warning_, 160, 18, 185, 40);

    timer_ = new RadioGroup(tr("Timer Settings:"),
                            {tr("1 Minute"), tr("2 Minutes"), tr("5 Minutes"), tr("10 Minutes"),
                             tr("15 Minutes"), tr("30 Minutes"), tr("60 Minutes")},
                            this);
    timer_->setObjectName(QStringLiteral("timersetting"));

    operation_ =
        new RadioGroup(tr("Type of Operation:"),
                       {tr("Normal - Display only rejected headers, delete them from server"),
                        tr("Read-only - Display all headers, don't delete any email")},
                       this);
    operation_->setObjectName(QStringLiteral("operationsetting"));

    mailboxFrame_ = new QGroupBox(tr("Mailbox:"), this);
    mailboxFrame_->setObjectName(QStringLiteral("mailboxframe"));
    QLabel* protocolCaption = Caption(mailboxFrame_, tr("Protocol:"), 28, 90);
    protocol_ = new QComboBox(mailboxFrame_);
    protocol_->setObjectName(QStringLiteral("protocol"));
    protocol_->setAccessibleName(tr("Protocol"));
    protocol_->addItems({QStringLiteral("POP3"), QStringLiteral("IMAP")});
    protocolCaption->setBuddy(protocol_);
    Place(protocol_, 112, 22, 105, 24);
    port_ = new QLabel(mailboxFrame_);
    port_->setObjectName(QStringLiteral("portline"));
    Place(port_, 232, 26, 297, 16);
    QLabel* folderCaption = Caption(mailboxFrame_, tr("Folder:"), 60, 90);
    imapFolder_ = new QLineEdit(mailboxFrame_);
    imapFolder_->setObjectName(QStringLiteral("imapfolder"));
    imapFolder_->setAccessibleName(tr("IMAP folder filtered"));
    imapFolder_->setPlaceholderText(QStringLiteral("INBOX"));
    folderCaption->setBuddy(imapFolder_);
    AcceptFolderNames(imapFolder_);
    Place(imapFolder_, 112, 54, 160, 24);
    QLabel* rejectFolderCaption = Caption(mailboxFrame_, tr("Junk folder:"), 60, 90);
    Place(rejectFolderCaption, 288, 60, 90, 16);
    rejectFolder_ = new QLineEdit(mailboxFrame_);
    rejectFolder_->setObjectName(QStringLiteral("imaprejectfolder"));
    rejectFolder_->setAccessibleName(tr("Junk folder for rejected mail"));
    rejectFolder_->setToolTip(tr("Empty: the folder the server marks as junk, else Junk "
                                 "(created when missing)"));
    rejectFolderCaption->setBuddy(rejectFolder_);
    AcceptFolderNames(rejectFolder_);
    Place(rejectFolder_, 384, 54, 145, 24);
    QLabel* rejectCaption = Caption(mailboxFrame_, tr("Rejected mail:"), 92, 90);
    rejectAction_ = new QComboBox(mailboxFrame_);
    rejectAction_->setObjectName(QStringLiteral("imapreject"));
    rejectAction_->setAccessibleName(tr("What Normal mode does with rejected mail"));
    rejectAction_->addItems(
        {tr("Move it to the junk folder"), tr("Delete it (a copy is kept in Deleted Mail)")});
    rejectCaption->setBuddy(rejectAction_);
    Place(rejectAction_, 112, 86, 417, 24);
    imapRows_ = {folderCaption, imapFolder_,   rejectFolderCaption,
                 rejectFolder_, rejectCaption, rejectAction_};

    certificate_ = new QGroupBox(tr("Trusted Server Certificate (SHA-256):"), this);
    fingerprint_ = new QLabel(certificate_);
    fingerprint_->setObjectName(QStringLiteral("fingerprint"));
    fingerprint_->setAccessibleName(tr("Trusted server certificate"));
    fingerprint_->setFont(FixedFont(11));
    fingerprint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Place(fingerprint_, 16, 20, 409, 32);
    clearFingerprint_ = new QPushButton(tr("Clear"), certificate_);
    clearFingerprint_->setObjectName(QStringLiteral("clearfingerprint"));
    clearFingerprint_->setToolTip(tr("Trust this certificate no more (from OK on)"));
    Place(clearFingerprint_, 432, 22, 97, 27);

    connect(security_, &QComboBox::currentIndexChanged, this,
            &UserInfoDialog::onSecurityOrServerChanged);
    connect(server_, &QLineEdit::textChanged, this, &UserInfoDialog::onSecurityOrServerChanged);
    connect(protocol_, &QComboBox::currentIndexChanged, this, &UserInfoDialog::onProtocolChanged);
    connect(clearFingerprint_, &QPushButton::clicked, this, &UserInfoDialog::onClearFingerprint);

    signIn_ = new QPushButton(tr("Sign-in..."), this);
    signIn_->setObjectName(QStringLiteral("signinbutton"));
    signIn_->setToolTip(tr("Sign in with the password, or in the browser with Google, "
                           "Microsoft or another provider"));
    connect(signIn_, &QPushButton::clicked, this, &UserInfoDialog::SignInRequested);
    demo_ = new QPushButton(tr("Try the demo mailbox"), this);
    demo_->setObjectName(QStringLiteral("trydemo"));
    demo_->setToolTip(tr("Watch the filter work on a sample mailbox, without an account"));
    connect(demo_, &QPushButton::clicked, this, &UserInfoDialog::DemoRequested);

    AddButtons(tr("OK"), QRect(312, 344, 113, 33), QRect(432, 344, 113, 33));
    SetFirstField(userId_);
    Arrange(false, false);
}

void UserInfoDialog::Arrange(bool welcome, bool certificate) {
    welcomeShown_ = welcome;
    certificateShown_ = certificate;
    // The first start's greeting, the IMAP rows and the certificate row appear only when
    // they have something to say; the rest keeps its places below them.
    const int top = welcome ? 56 : 0;
    welcome_->setVisible(welcome);
    Place(welcome_, 8, 8, 537, 48);
    Place(frame_, 8, 8 + top, 353, 153);
    Place(securityFrame_, 8, 168 + top, 353, 65);
    Place(timer_, 376, 8 + top, 169, 225);
    Place(operation_, 8, 240 + top, 537, 89);
    int bottom = 329 + top;
    const bool imap = Imap();
    for (QWidget* row : imapRows_)
        row->setVisible(imap);
    const int mailboxHeight = imap ? 121 : 57;
    Place(mailboxFrame_, 8, bottom + 7, 537, mailboxHeight);
    bottom += mailboxHeight + 7;
    certificate_->setVisible(certificate);
    if (certificate) {
        Place(certificate_, 8, bottom + 7, 537, 61);
        bottom += 68;
    }
    demo_->setVisible(welcome);
    Place(demo_, 8, bottom + 15, 185, 33);
    Place(signIn_, welcome ? 200 : 8, bottom + 15, 105, 33);
    Place(OkButton(), 312, bottom + 15, 113, 33);
    Place(CancelButton(), 432, bottom + 15, 113, 33);
    FixClientSize(this, 553, bottom + 56);
}

void UserInfoDialog::Load(const UserInfoValues& values, bool welcome) {
    loaded_ = values;
    fingerprintCleared_ = false;
    userId_->setText(BytesAsText(values.userId));
    password_->setText(BytesAsText(values.password));
    server_->setText(BytesAsText(values.mailServer));
    timer_->SetItemIndex(values.timerIndex);
    // The list holds Normal, then Read-only.
    operation_->SetItemIndex(values.operationMode == OperationMode::ReadOnly ? 1 : 0);
    security_->setCurrentIndex(IndexOf(SecurityValues, values.security));
    {
        // Arranged once below, not at each change of the choices.
        const QSignalBlocker quiet(protocol_);
        protocol_->setCurrentIndex(std::max(0, IndexOf(ProtocolValues, values.protocol)));
    }
    imapFolder_->setText(BytesAsText(values.imapFolder));
    rejectFolder_->setText(BytesAsText(values.imapRejectFolder));
    rejectAction_->setCurrentIndex(std::max(0, IndexOf(RejectValues, values.imapReject)));
    fingerprint_->setText(FingerprintRows(values.tlsFingerprint));
    clearFingerprint_->setEnabled(!values.tlsFingerprint.empty());
    Arrange(welcome, !values.tlsFingerprint.empty());
    onProtocolChanged();
}

UserInfoValues UserInfoDialog::Values() const {
    UserInfoValues values;
    values.userId = KeptBytes(userId_->text(), loaded_.userId);
    values.password = KeptBytes(password_->text(), loaded_.password);
    values.mailServer = KeptBytes(server_->text(), loaded_.mailServer);
    values.timerIndex = timer_->ItemIndex();
    values.operationMode =
        operation_->ItemIndex() == 1 ? OperationMode::ReadOnly : OperationMode::Normal;
    const int choice = security_->currentIndex();
    values.security = choice < 0 ? loaded_.security : SecurityValues[choice];
    values.tlsFingerprint = fingerprintCleared_ ? std::string() : loaded_.tlsFingerprint;
    values.protocol = ProtocolValues[std::max(0, protocol_->currentIndex())];
    values.imapFolder = KeptBytes(imapFolder_->text().trimmed(), loaded_.imapFolder);
    values.imapRejectFolder = KeptBytes(rejectFolder_->text().trimmed(), loaded_.imapRejectFolder);
    values.imapReject = RejectValues[std::max(0, rejectAction_->currentIndex())];
    return values;
}

bool UserInfoDialog::Imap() const {
    return protocol_->currentIndex() == 1;
}

QString UserInfoDialog::PortText() const {
    const UserInfoValues typed = Values();
    return BytesAsText(PortNote(typed.protocol, typed.security, typed.mailServer));
}

void UserInfoDialog::onSecurityOrServerChanged() {
    const UserInfoValues typed = Values();
    warning_->setVisible(PasswordTravelsInClear(typed.security, typed.mailServer));
    port_->setText(PortText());
}

void UserInfoDialog::onProtocolChanged() {
    serverCaption_->setText(Imap() ? tr("IMAP Server:") : tr("POP Server:"));
    onSecurityOrServerChanged();
    Arrange(welcomeShown_, certificateShown_);
    if (isVisible())
        FitToTexts(this);
}

void UserInfoDialog::onClearFingerprint() {
    fingerprintCleared_ = true;
    fingerprint_->setText(tr("None: cleared when you press OK."));
    clearFingerprint_->setEnabled(false);
}
