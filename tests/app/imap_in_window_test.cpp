// An IMAP mailbox as the window drives it, against a private Dovecot: the protocol and its
// folders chosen in User Information, and what a pass says about the folder it judged.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/user_info_dialog.h"
#include "app_test_support.h"
#include "fixtures/dovecot_server.h"

namespace {

DovecotOptions ImapServer() {
    DovecotOptions options;
    options.imap = true;
    return options;
}

} // namespace

class ImapInWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ModalDriver> driver_;
    std::unique_ptr<DovecotServer> dovecot_;

private slots:
    void initTestCase() {
        driver_ = std::make_unique<ModalDriver>();
        dovecot_ = std::make_unique<DovecotServer>(ImapServer());
    }
    void cleanupTestCase() { dovecot_.reset(); }
    void init() {
        driver_->Reset();
        dovecot_->ClearMailbox();
    }
    void cleanup() {
        QVERIFY2(driver_->Problems.isEmpty(), qPrintable(driver_->Problems.join(", ")));
        QVERIFY2(driver_->AllStepsTaken(), "a dialog the test expected never opened");
    }

    // IMAP chosen in User Information: only the keys that changed are written, the password
    // moves to the IMAP account's keyring entry, and the next pass goes over IMAP; its first
    // pass on the folder says that the mail already there is left alone, in the window and
    // in filter.log, and leaves that mail where it is. Back to POP3, the IMAP rows go.
    void imapChosenInUserInformation() {
        Program p;
        p.Configure(dovecot_->User(), dovecot_->Password(), 3, 0);
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        dovecot_->Deliver(
            DovecotServer::MakeMessage("spam@bulk.example", "ann@example.com", "archived offer"));
        const QString server = QStringLiteral("127.0.0.1:%1").arg(dovecot_->ImapPort());
        driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"),
                                        [&server](UserInfoDialog* f) {
                                            f->ProtocolChoice()->setCurrentIndex(1);
                                            f->ServerField()->setText(server);
                                            QVERIFY(f->ImapFolderField()->isVisible());
                                            QTest::mouseClick(f->OkButton(), Qt::LeftButton);
                                        });
        w.onUserInformation();
        QVERIFY(driver_->AllStepsTaken());
        QCOMPARE(p.Read(QStringLiteral("sealgate.conf")), QByteArray("protocol = imap\r\n"));
        const auto imapEntry =
            std::find_if(p.store.Entries.begin(), p.store.Entries.end(), [](const auto& entry) {
                return entry.first.find("(imap)") != std::string::npos;
            });
        QVERIFY(imapEntry != p.store.Entries.end());
        QCOMPARE(QByteArray::fromStdString(imapEntry->second),
                 QByteArray::fromStdString(dovecot_->Password()));

        w.onManualFilter();
        QVERIFY(p.WaitForPass());
        QVERIFY2(w.Ui().statusLabel->toolTip().contains(
                     QStringLiteral("First pass on INBOX: the mail already there is left alone")),
                 qPrintable(w.Ui().statusLabel->toolTip()));
        // The panel cuts the note to its width; the tooltip holds all of it.
        QVERIFY2(w.Ui().statusLabel->text().startsWith(
                     QStringLiteral("Finished Filtering... Waiting...: First")),
                 qPrintable(w.Ui().statusLabel->text()));
        QVERIFY(p.Read(QStringLiteral("filter.log")).contains(" note=First pass on INBOX"));
        QCOMPARE(dovecot_->MessageCount(), std::size_t{1});
        QVERIFY(dovecot_->Messages("Junk").empty());

        driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"), [](UserInfoDialog* f) {
            QCOMPARE(f->ProtocolChoice()->currentText(), QStringLiteral("IMAP"));
            f->ProtocolChoice()->setCurrentIndex(0);
            QVERIFY(!f->ImapFolderField()->isVisible());
            f->RejectActionChoice()->setCurrentIndex(1);
            QTest::mouseClick(f->OkButton(), Qt::LeftButton);
        });
        w.onUserInformation();
        QVERIFY(driver_->AllStepsTaken());
        // The IMAP choices made while POP3 was chosen are kept for a later return.
        QCOMPARE(p.Read(QStringLiteral("sealgate.conf")),
                 QByteArray("protocol = pop3\r\nimap_reject = delete\r\n"));
    }
};

SEALGATE_TEST_MAIN(ImapInWindowTest)
#include "imap_in_window_test.moc"
