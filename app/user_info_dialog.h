// The User Information dialog: the account, how it is reached (security), the timer
// setting and the type of operation.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/dialog_parts.h"
#include "core/operation_mode.h"

// What the dialog shows and hands back; texts are bytes as the settings files hold them.
struct UserInfoValues {
    std::string userId;
    std::string password;
    std::string mailServer; // host, host:port, [IPv6]:port or a bare IPv6 address
    int timerIndex = 0;     // 0..6: 1, 2, 5, 10, 15, 30, 60 minutes
    OperationMode operationMode = OperationMode::Normal;
    std::string security;            // "none", "starttls" or "tls"
    std::string tlsFingerprint;      // the trusted certificate's SHA-256, "AB:CD:..."; empty: none
    std::string protocol = "pop3";   // "pop3" or "imap"
    std::string imapFolder;          // the folder filtered; empty: INBOX
    std::string imapRejectFolder;    // empty: the server's junk folder, else Junk
    std::string imapReject = "move"; // "move" or "delete"
};

class UserInfoDialog : public ConfirmDialog {
    Q_OBJECT
public:
    explicit UserInfoDialog(QWidget* parent = nullptr);

    // Fills every field from values, for the next opening; welcome adds the first start's
    // greeting at the top.
    void Load(const UserInfoValues& values, bool welcome = false);
    // The fields as they stand: a text the user did not change keeps its bytes exactly,
    // a changed one is UTF-8. Read once the dialog has ended with WasAccepted().
    UserInfoValues Values() const;

    QGroupBox* Frame() const { return frame_; }
    QLineEdit* UserIdField() const { return userId_; }
    QLineEdit* PasswordField() const { return password_; }
    QLineEdit* ServerField() const { return server_; }
    QComboBox* SecurityChoice() const { return security_; }
    // POP3 or IMAP; the IMAP rows (folder, junk folder, what happens to rejected mail) show
    // only for IMAP.
    QComboBox* ProtocolChoice() const { return protocol_; }
    QLineEdit* ImapFolderField() const { return imapFolder_; }
    QLineEdit* RejectFolderField() const { return rejectFolder_; }
    QComboBox* RejectActionChoice() const { return rejectAction_; }
    // Which port the connection uses: the protocol's default for the security, or the one
    // typed in the server field.
    QLabel* PortLine() const { return port_; }
    RadioGroup* TimerGroup() const { return timer_; }
    RadioGroup* OperationGroup() const { return operation_; }
    QLabel* WelcomeLine() const { return welcome_; }
    QLabel* WarningLine() const { return warning_; }
    QGroupBox* CertificateFrame() const { return certificate_; }
    QLabel* FingerprintText() const { return fingerprint_; }
    QPushButton* ClearFingerprintButton() const { return clearFingerprint_; }
    // "Try the demo mailbox", shown with the welcome only.
    QPushButton* DemoButton() const { return demo_; }
    // "Sign-in...": how the account signs in (password or a provider's browser sign-in).
    QPushButton* SignInButton() const { return signIn_; }

signals:
    // The welcome's demo button was pressed; the dialog stays open.
    void DemoRequested();
    // The Sign-in button was pressed; the dialog stays open.
    void SignInRequested();

private slots:
    void onSecurityOrServerChanged();
    void onProtocolChanged();
    void onClearFingerprint();

private:
    void Arrange(bool welcome, bool certificate);
    bool Imap() const;
    // The port line, from the protocol, the security and the server field.
    QString PortText() const;

    UserInfoValues loaded_;
    bool fingerprintCleared_ = false;
    QLabel* welcome_;
    QGroupBox* frame_;
    QLineEdit* userId_;
    QLineEdit* password_;
    QLineEdit* server_;
    QLabel* serverCaption_;
    QGroupBox* securityFrame_;
    QComboBox* security_;
    QLabel* warning_;
    RadioGroup* timer_;
    RadioGroup* operation_;
    QGroupBox* mailboxFrame_;
    QComboBox* protocol_;
    QLabel* port_;
    std::vector<QWidget*> imapRows_; // shown for IMAP only
    QLineEdit* imapFolder_;
    QLineEdit* rejectFolder_;
    QComboBox* rejectAction_;
    bool welcomeShown_ = false;
    bool certificateShown_ = false;
    QGroupBox* certificate_;
    QPushButton* signIn_;
    QLabel* fingerprint_;
    QPushButton* clearFingerprint_;
    QPushButton* demo_;
};
