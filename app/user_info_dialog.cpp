/*
 * Builds the account settings form in code, fills it from a UserInfoValues and reads it back into
 * another. Load keeps the values it was given in loaded_, and Values compares the fields with that
 * copy, so a caller loads first, lets the dialog run and then reads. A change of protocol,
 * security or server goes through the slots, which read the fields through Values again and
 * refresh the caption, the port line and the password warning. Arrange decides which optional rows
 * show and how tall the dialog is. The text shown in a box and the word in the settings are tied
 * only by their position in the lists.
 */
#include "app/user_info_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "app/byte_text.h"
#include "app/ui_common.h"
#include "core/server_field.h"

namespace {

// The choices in the order the box lists them, with the values the settings file holds.
const char* const SecurityValues[] = {"none", "starttls", "tls"};
// The positions must match the items added to the protocol box: POP3 is 0 and IMAP is 1. Imap()
// tests for index 1 directly, so a new protocol belongs at the end.
const char* const ProtocolValues[] = {"pop3", "imap"};
// Same order as the two items of the rejected mail box. The first entry also stands in for a word
// that is not in the list.
const char* const RejectValues[] = {"move", "delete"};

// The array comes in by reference so that its length N is deduced; the search compares text, not
// pointers, because value is a std::string.
template <std::size_t N> int IndexOf(const char* const (&values)[N], const std::string& value) {
    const auto* known = std::find(std::begin(values), std::end(values), value);
    // "tls" in SecurityValues gives 2; an unlisted word gives -1, which each caller must handle
    // before using it as an array index.
    return known == std::end(values) ? -1 : static_cast<int>(known - std::begin(values));
}

// The settings file takes printable ASCII folder names only (IMAP's own encoding of other
// characters is left to the file), so the fields refuse anything else as it is typed.
void AcceptFolderNames(QLineEdit* edit) {
    // The validator matches the whole text against the pattern, not just a part of it, and the
    // star lets the field be empty. The edit is its parent and deletes it.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x20-\\x7e]*")), edit));
}

// A field named for what it holds (a screen reader says the name), its caption its buddy.
QLineEdit* Field(QWidget* frame, const char* name, QLabel* caption, const QString& accessibleName) {
    // The frame owns the edit as its child, so nothing here has to delete it; the caller still has
    // to put it in a layout.
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessibleName);
    caption->setBuddy(edit);
    SetDrawnMinimum(edit, 217, 24);
    return edit;
}

// The caption has no buddy yet. Field sets it for the account rows; the mailbox rows set it
// themselves.
QLabel* Caption(QWidget* frame, const QString& text) {
    return new QLabel(text, frame);
}

// A frame's rows: captions in the first column, as wide as the widest caption needs and
// at least as the drawn captions were, so the fields of the frames line up.
QGridLayout* CaptionedRows(QGroupBox* frame) {
    // Constructing the grid with the frame installs it as the frame's layout, so call this once
    // per frame.
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(Px(8), Px(4), Px(16), Px(8));
    grid->setHorizontalSpacing(Px(8));
    grid->setVerticalSpacing(Px(8));
    grid->setColumnMinimumWidth(0, Px(88));
    return grid;
}

// Two rows of sixteen pairs: the whole fingerprint is too wide for the dialog.
QString FingerprintRows(const std::string& fingerprint) {
    QString text =
        QString::fromLatin1(fingerprint.data(), static_cast<qsizetype>(fingerprint.size()));
    // Each pair takes three characters with its colon, so the sixteenth colon is at index 47. A
    // SHA-256 fingerprint has 32 pairs and 95 characters; swapping that colon for a line break
    // leaves two rows of 47. A shorter text, or one with something else at index 47, stays on one
    // row.
    constexpr int rowLength = 16 * 3;
    if (text.size() > rowLength && text[rowLength - 1] == QLatin1Char(':'))
        text.replace(rowLength - 1, 1, QLatin1Char('\n'));
    return text;
}

} // namespace

// Creates the controls, connects them, then lays them out. It loads no values: the port line stays
// empty until Load runs.
UserInfoDialog::UserInfoDialog(QWidget* parent)
    : ConfirmDialog(tr("User Information"), 553, 385, parent) {
    welcome_ = new QLabel(
        tr("Welcome to Sealgate. Enter the user id, password and server of your mailbox, "
           "and how often to look at it. Read-only is chosen: it only reports what Normal "
           "would delete, so you can check your lists before any mail is deleted."),
        this);
    welcome_->setObjectName(QStringLiteral("welcome"));
    WrapToRowWidth(welcome_);

    frame_ = new QGroupBox(tr("Enter Your Information:"), this);
    SetDrawnMinimum(frame_, 353, 153);
    QLabel* userIdCaption = Caption(frame_, tr("UserID:"));
    userId_ = Field(frame_, "userid", userIdCaption, tr("User ID"));
    QLabel* passwordCaption = Caption(frame_, tr("Password:"));
    password_ = Field(frame_, "password", passwordCaption, tr("Password"));
    MaskAsPassword(password_);
    serverCaption_ = Caption(frame_, tr("POP Server:"));
    server_ = Field(frame_, "popserver", serverCaption_, tr("Mail server"));
    QGridLayout* accountRows = CaptionedRows(frame_);
    // Replaces the row spacing of 8 that CaptionedRows set, for this frame only.
    accountRows->setVerticalSpacing(Px(16));
    accountRows->addWidget(userIdCaption, 0, 0);
    accountRows->addWidget(userId_, 0, 1);
    accountRows->addWidget(passwordCaption, 1, 0);
    accountRows->addWidget(password_, 1, 1);
    accountRows->addWidget(serverCaption_, 2, 0);
    accountRows->addWidget(server_, 2, 1);

    securityFrame_ = new QGroupBox(tr("Security:"), this);
    SetDrawnMinimum(securityFrame_, 353, 65);
    security_ = new QComboBox(securityFrame_);
    security_->setObjectName(QStringLiteral("security"));
    security_->setAccessibleName(tr("Security"));
    // The order must follow SecurityValues, since Load and Values convert between the two by
    // index. The protocol names are not translated; only "None" is.
    security_->addItems({tr("None"), QStringLiteral("STARTTLS"), QStringLiteral("SSL/TLS")});
    SetDrawnMinimum(security_, 129, 24);
    warning_ = new QLabel(tr("The password is sent unencrypted."), securityFrame_);
    warning_->setObjectName(QStringLiteral("securitywarning"));
    WrapToRowWidth(warning_);
    warning_->setStyleSheet(QStringLiteral("color: #b00000;"));
    warning_->setMinimumWidth(Px(185));
    // The row keeps its room when the warning goes: the frames below stay in place.
    QSizePolicy keepsItsPlace = warning_->sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    warning_->setSizePolicy(keepsItsPlace);
    auto* securityRow = new QHBoxLayout(securityFrame_);
    securityRow->setContentsMargins(Px(8), Px(4), Px(8), Px(8));
    securityRow->setSpacing(Px(15));
    securityRow->addWidget(security_, 0, Qt::AlignVCenter);
    securityRow->addWidget(warning_, 1);

    // The seven choices give the indexes 0 to 6 that timerIndex holds, so inserting or reordering
    // one changes the meaning of stored settings.
    timer_ = new RadioGroup(tr("Timer Settings:"),
                            {tr("1 Minute"), tr("2 Minutes"), tr("5 Minutes"), tr("10 Minutes"),
                             tr("15 Minutes"), tr("30 Minutes"), tr("60 Minutes")},
                            this);
    timer_->setObjectName(QStringLiteral("timersetting"));
    SetDrawnMinimum(timer_, 169, 225);

    operation_ =
        new RadioGroup(tr("Type of Operation:"),
                       {tr("Normal - Display only rejected headers, delete them from server"),
                        tr("Read-only - Display all headers, don't delete any email")},
                       this);
    operation_->setObjectName(QStringLiteral("operationsetting"));
    SetDrawnMinimum(operation_, 537, 89);

    mailboxFrame_ = new QGroupBox(tr("Mailbox:"), this);
    mailboxFrame_->setObjectName(QStringLiteral("mailboxframe"));
    QLabel* protocolCaption = Caption(mailboxFrame_, tr("Protocol:"));
    protocol_ = new QComboBox(mailboxFrame_);
    protocol_->setObjectName(QStringLiteral("protocol"));
    protocol_->setAccessibleName(tr("Protocol"));
    protocol_->addItems({QStringLiteral("POP3"), QStringLiteral("IMAP")});
    protocolCaption->setBuddy(protocol_);
    SetDrawnMinimum(protocol_, 105, 24);
    port_ = new QLabel(mailboxFrame_);
    port_->setObjectName(QStringLiteral("portline"));
    QLabel* folderCaption = Caption(mailboxFrame_, tr("Folder:"));
    imapFolder_ = new QLineEdit(mailboxFrame_);
    imapFolder_->setObjectName(QStringLiteral("imapfolder"));
    imapFolder_->setAccessibleName(tr("IMAP folder filtered"));
    imapFolder_->setPlaceholderText(QStringLiteral("INBOX"));
    folderCaption->setBuddy(imapFolder_);
    AcceptFolderNames(imapFolder_);
    SetDrawnMinimum(imapFolder_, 160, 24);
    QLabel* rejectFolderCaption = Caption(mailboxFrame_, tr("Junk folder:"));
    rejectFolder_ = new QLineEdit(mailboxFrame_);
    rejectFolder_->setObjectName(QStringLiteral("imaprejectfolder"));
    rejectFolder_->setAccessibleName(tr("Junk folder for rejected mail"));
    rejectFolder_->setToolTip(tr("Empty: the folder the server marks as junk, else Junk "
                                 "(created when missing)"));
    rejectFolderCaption->setBuddy(rejectFolder_);
    AcceptFolderNames(rejectFolder_);
    SetDrawnMinimum(rejectFolder_, 145, 24);
    QLabel* rejectCaption = Caption(mailboxFrame_, tr("Rejected mail:"));
    rejectAction_ = new QComboBox(mailboxFrame_);
    rejectAction_->setObjectName(QStringLiteral("imapreject"));
    rejectAction_->setAccessibleName(tr("What Normal mode does with rejected mail"));
    rejectAction_->addItems(
        {tr("Move it to the junk folder"), tr("Delete it (a copy is kept in Deleted Mail)")});
    rejectCaption->setBuddy(rejectAction_);
    SetDrawnMinimum(rejectAction_, 417, 24);
    // Captions are listed with their fields, so Arrange can show or hide each row whole. A new
    // IMAP-only control must be added here too.
    imapRows_ = {folderCaption, imapFolder_,   rejectFolderCaption,
                 rejectFolder_, rejectCaption, rejectAction_};
    QGridLayout* mailboxRows = CaptionedRows(mailboxFrame_);
    mailboxRows->addWidget(protocolCaption, 0, 0);
    mailboxRows->addWidget(protocol_, 0, 1, Qt::AlignLeft);
    // The port line spans the last two columns, beside the protocol box, and so stays visible for
    // POP3 as well.
    mailboxRows->addWidget(port_, 0, 2, 1, 2);
    mailboxRows->addWidget(folderCaption, 1, 0);
    mailboxRows->addWidget(imapFolder_, 1, 1);
    mailboxRows->addWidget(rejectFolderCaption, 1, 2);
    mailboxRows->addWidget(rejectFolder_, 1, 3);
    mailboxRows->addWidget(rejectCaption, 2, 0);
    mailboxRows->addWidget(rejectAction_, 2, 1, 1, 3);
    // The two folder fields share extra width in the ratio of their drawn widths, 160 to 145.
    mailboxRows->setColumnStretch(1, 160);
    mailboxRows->setColumnStretch(3, 145);

    certificate_ = new QGroupBox(tr("Trusted Server Certificate (SHA-256):"), this);
    SetDrawnMinimum(certificate_, 537, 61);
    fingerprint_ = new QLabel(certificate_);
    fingerprint_->setObjectName(QStringLiteral("fingerprint"));
    fingerprint_->setAccessibleName(tr("Trusted server certificate"));
    fingerprint_->setFont(FixedFont(11));
    fingerprint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetDrawnMinimum(fingerprint_, 409, 32);
    clearFingerprint_ = new QPushButton(tr("Clear"), certificate_);
    clearFingerprint_->setObjectName(QStringLiteral("clearfingerprint"));
    clearFingerprint_->setToolTip(tr("Trust this certificate no more (from OK on)"));
    SetDrawnMinimum(clearFingerprint_, 97, 27);
    auto* certificateRow = new QHBoxLayout(certificate_);
    certificateRow->setContentsMargins(Px(8), Px(2), Px(8), Px(6));
    certificateRow->setSpacing(Px(7));
    certificateRow->addWidget(fingerprint_, 1);
    certificateRow->addWidget(clearFingerprint_, 0, Qt::AlignVCenter);

    // Connected only after the boxes have their items: the first item added to an empty box makes
    // it current and emits currentIndexChanged. By now every control the slots read or write
    // exists.
    connect(security_, &QComboBox::currentIndexChanged, this,
            &UserInfoDialog::onSecurityOrServerChanged);
    connect(server_, &QLineEdit::textChanged, this, &UserInfoDialog::onSecurityOrServerChanged);
    connect(protocol_, &QComboBox::currentIndexChanged, this, &UserInfoDialog::onProtocolChanged);
    connect(clearFingerprint_, &QPushButton::clicked, this, &UserInfoDialog::onClearFingerprint);

    signIn_ = new QPushButton(tr("Sign-in..."), this);
    signIn_->setObjectName(QStringLiteral("signinbutton"));
    signIn_->setToolTip(tr("Sign in with the password, or in the browser with Google, "
                           "Microsoft or another provider"));
    SetDrawnMinimum(signIn_, 105, 33);
    // Signal to signal: the dialog only passes the click on, and whoever listens does the work.
    connect(signIn_, &QPushButton::clicked, this, &UserInfoDialog::SignInRequested);
    demo_ = new QPushButton(tr("Try the demo mailbox"), this);
    demo_->setObjectName(QStringLiteral("trydemo"));
    demo_->setToolTip(tr("Watch the filter work on a sample mailbox, without an account"));
    SetDrawnMinimum(demo_, 185, 33);
    connect(demo_, &QPushButton::clicked, this, &UserInfoDialog::DemoRequested);

    QDialogButtonBox* buttons = AddButtons(tr("OK"), QSize(113, 33), QSize(113, 33));

    // The account and its security on the left, the timer beside them; below, across the
    // whole dialog, the operation, the mailbox, the certificate and the buttons.
    auto* upper = new QGridLayout;
    upper->setHorizontalSpacing(Px(15));
    upper->setVerticalSpacing(Px(7));
    upper->addWidget(frame_, 0, 0);
    upper->addWidget(securityFrame_, 1, 0);
    // The timer spans both rows, so it is as tall as the account and security frames together. The
    // stretch factors below repeat the drawn sizes to keep the proportions when the dialog grows.
    upper->addWidget(timer_, 0, 1, 2, 1);
    upper->setColumnStretch(0, 353);
    upper->setColumnStretch(1, 169);
    upper->setRowStretch(0, 153);
    upper->setRowStretch(1, 65);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(Px(7));
    buttonRow->addWidget(demo_);
    buttonRow->addWidget(signIn_);
    buttonRow->addStretch(1);
    buttonRow->addWidget(buttons);
    auto* rows = new QVBoxLayout(this);
    UseDialogSpacing(rows);
    rows->setSpacing(Px(7));
    rows->addWidget(welcome_);
    rows->addLayout(upper, 225);
    rows->addWidget(operation_, 89);
    rows->addWidget(mailboxFrame_);
    rows->addWidget(certificate_);
    rows->addSpacing(Px(4));
    rows->addLayout(buttonRow);
    SetFirstField(userId_);
    // The protocol box stands at its first item, POP3, so this starts with the smallest layout: no
    // greeting, no IMAP rows, no certificate.
    Arrange(false, false);
}

// Both flags are stored so that a later change of protocol can arrange the dialog again without
// knowing what Load was given. Whether the IMAP rows show is read from the protocol box each time.
void UserInfoDialog::Arrange(bool welcome, bool certificate) {
    welcomeShown_ = welcome;
    certificateShown_ = certificate;
    // The first start's greeting, the IMAP rows and the certificate row appear only when
    // they have something to say; the dialog's least height is the drawn one with the rows
    // it shows.
    const bool imap = Imap();
    welcome_->setVisible(welcome);
    for (QWidget* row : imapRows_)
        row->setVisible(imap);
    certificate_->setVisible(certificate);
    demo_->setVisible(welcome);
    SetDrawnMinimum(mailboxFrame_, 537, imap ? 121 : 57);
    // The IMAP rows add 64, the difference between 121 and 57 for the mailbox frame. With the
    // greeting, IMAP and a certificate, the height is 449 + 56 + 64 + 68 = 637. The demo button
    // adds nothing, as it shares the bottom row with the other buttons.
    SetDrawnSize(553, 449 + (welcome ? 56 : 0) + (imap ? 64 : 0) + (certificate ? 68 : 0));
}

// loaded_ must be set before any field: changing the server text or the security runs
// onSecurityOrServerChanged, which calls Values, and that reads loaded_. Such runs see half-filled
// fields, but the call at the end computes the result again from all of them.
void UserInfoDialog::Load(const UserInfoValues& values, bool welcome) {
    loaded_ = values;
    fingerprintCleared_ = false;
    userId_->setText(BytesAsText(values.userId));
    password_->setText(BytesAsText(values.password));
    server_->setText(BytesAsText(values.mailServer));
    timer_->SetItemIndex(values.timerIndex);
    // The list holds Normal, then Read-only.
    operation_->SetItemIndex(values.operationMode == OperationMode::ReadOnly ? 1 : 0);
    // An unknown word gives -1 and leaves the box with no choice; Values then hands the word back
    // unchanged until the user picks one.
    security_->setCurrentIndex(IndexOf(SecurityValues, values.security));
    {
        // Arranged once below, not at each change of the choices.
        const QSignalBlocker quiet(protocol_);
        // Unlike the security, an unknown protocol falls back to index 0: the box shows POP3 and
        // Values returns "pop3".
        protocol_->setCurrentIndex(std::max(0, IndexOf(ProtocolValues, values.protocol)));
    }
    imapFolder_->setText(BytesAsText(values.imapFolder));
    rejectFolder_->setText(BytesAsText(values.imapRejectFolder));
    rejectAction_->setCurrentIndex(std::max(0, IndexOf(RejectValues, values.imapReject)));
    fingerprint_->setText(FingerprintRows(values.tlsFingerprint));
    clearFingerprint_->setEnabled(!values.tlsFingerprint.empty());
    Arrange(welcome, !values.tlsFingerprint.empty());
    // Needed because the blocked signal did not run it. It must follow Arrange, whose stored flags
    // it reuses.
    onProtocolChanged();
}

// Also called by the slots while the user types, so it must work on unfinished input and change
// nothing.
UserInfoValues UserInfoDialog::Values() const {
    UserInfoValues values;
    values.userId = KeptBytes(userId_->text(), loaded_.userId);
    values.password = KeptBytes(password_->text(), loaded_.password);
    values.mailServer = KeptBytes(server_->text(), loaded_.mailServer);
    values.timerIndex = timer_->ItemIndex();
    // Index 1 is Read-only; any other index reads as Normal.
    values.operationMode =
        operation_->ItemIndex() == 1 ? OperationMode::ReadOnly : OperationMode::Normal;
    const int choice = security_->currentIndex();
    values.security = choice < 0 ? loaded_.security : SecurityValues[choice];
    // Clearing leaves loaded_ alone and is applied only to the values handed back.
    values.tlsFingerprint = fingerprintCleared_ ? std::string() : loaded_.tlsFingerprint;
    values.protocol = ProtocolValues[std::max(0, protocol_->currentIndex())];
    // Spaces around a folder name are dropped before the comparison, so a field of spaces alone
    // counts as empty. The user id, password and server are passed as typed.
    values.imapFolder = KeptBytes(imapFolder_->text().trimmed(), loaded_.imapFolder);
    values.imapRejectFolder = KeptBytes(rejectFolder_->text().trimmed(), loaded_.imapRejectFolder);
    values.imapReject = RejectValues[std::max(0, rejectAction_->currentIndex())];
    return values;
}

bool UserInfoDialog::Imap() const {
    return protocol_->currentIndex() == 1;
}

// Goes through Values rather than loaded_, so the line follows what is typed and chosen now.
QString UserInfoDialog::PortText() const {
    const UserInfoValues typed = Values();
    return BytesAsText(PortNote(typed.protocol, typed.security, typed.mailServer));
}

// Runs for each change of the security or the server text, and from onProtocolChanged, because the
// port depends on the protocol too.
void UserInfoDialog::onSecurityOrServerChanged() {
    const UserInfoValues typed = Values();
    warning_->setVisible(PasswordTravelsInClear(typed.security, typed.mailServer));
    port_->setText(PortText());
}

void UserInfoDialog::onProtocolChanged() {
    serverCaption_->setText(Imap() ? tr("IMAP Server:") : tr("POP Server:"));
    onSecurityOrServerChanged();
    // The welcome and certificate rows keep their state; only the IMAP rows and the height can
    // change here.
    Arrange(welcomeShown_, certificateShown_);
}

// Only sets a flag and the display. The certificate row stays visible, so the dialog keeps its
// height, and the next Load resets the flag, the text and the button.
void UserInfoDialog::onClearFingerprint() {
    fingerprintCleared_ = true;
    fingerprint_->setText(tr("None: cleared when you press OK."));
    clearFingerprint_->setEnabled(false);
}
