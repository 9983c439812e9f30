// An IMAP mailbox as the window drives it, against a private Dovecot: the protocol and its
// folders chosen in User Information, and what a pass says about the folder it judged.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>

#include "app/pass_runner.h"
#include "app/rejected_mail_window.h"
#include "app/tray_icon.h"
#include "app/user_info_dialog.h"
#include "app_test_support.h"
#include "core/credential_store.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/imap_script.h"

namespace {

DovecotOptions ImapServer() {
    DovecotOptions options;
    options.imap = true;
    return options;
}

// Runs the event loop until check holds or timeoutMs have passed.
template <class Check> bool Eventually(Check check, int timeoutMs = 10000) {
    QElapsedTimer waited;
    waited.start();
    while (!check()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A program whose account is the IMAP folder at port of 127.0.0.1, its password in the
// IMAP account's keyring entry.
MainWindow& StartImap(Program& p, std::uint16_t port, const std::string& user,
                      const std::string& password, int mode) {
    p.Configure(user, password, 3, mode);
    p.Write(QStringLiteral("sealgate.conf"), "protocol = imap\r\n");
    p.store.StorePassword(AccountFor("imap", user, "127.0.0.1:" + std::to_string(port)), password);
    return p.Start(port);
}

bool ReportHolds(MainWindow& w, const QString& line) {
    for (const ReportEntry& entry : w.Core().Report())
        if (QString::fromStdString(ReportLine(entry)) == line)
            return true;
    return false;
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

    // Where the server offers IDLE the window waits for it between passes, says so, and a
    // message delivered meanwhile wakes a pass at once; the wait resumes after it. A manual
    // pass, a settings change and Stop Auto-Filter each end the wait at once (its worker and
    // connection go), and the tooltips then say nothing of push.
    void pushWakesAPassAndCommandsEndTheWait() {
        Program p;
        MainWindow& w =
            StartImap(p, dovecot_->ImapPort(), dovecot_->User(), dovecot_->Password(), 0);
        QVERIFY(p.WaitForPass());
        QVERIFY2(Eventually([&w] { return w.PushWaiting(); }),
                 qPrintable(w.Ui().statusLabel->toolTip()));
        QVERIFY2(
            w.Ui().statusLabel->text().startsWith(QStringLiteral("Waiting for new mail (push)")),
            qPrintable(w.Ui().statusLabel->text()));
        QVERIFY2(w.Tray().ToolTip().contains(QStringLiteral("Waiting for new mail (push)")),
                 qPrintable(w.Tray().ToolTip()));

        dovecot_->Deliver(
            DovecotServer::MakeMessage("spam@bulk.example", "ann@example.com", "pushed offer"));
        QVERIFY(Eventually([&w] {
            return ReportHolds(w, QStringLiteral("*Moved* [spam@bulk.example] [pushed offer]"));
        }));
        QCOMPARE(dovecot_->Messages("Junk").size(), std::size_t{1});
        QVERIFY(Eventually([&w] { return w.PushWaiting(); }));

        w.onManualFilter();
        QVERIFY(!w.PushRunning());
        QVERIFY(w.PassRunning());
        QVERIFY(p.WaitForPass());
        QVERIFY(Eventually([&w] { return w.PushWaiting(); }));

        driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"), [](UserInfoDialog* f) {
            QTest::mouseClick(f->OkButton(), Qt::LeftButton);
        });
        w.onUserInformation();
        QVERIFY(driver_->AllStepsTaken());
        QVERIFY(Eventually([&w] { return w.PushWaiting(); }));
        // The wait of the old settings has ended: one worker for passes, one for the wait.
        QTRY_COMPARE(w.findChildren<PassRunner*>().size(), qsizetype{2});

        w.onStopAutoFilter();
        QVERIFY(!w.PushRunning());
        QCOMPARE(w.Ui().statusLabel->text(), QStringLiteral("Auto-Filter Stopped..."));
        QVERIFY(!w.Tray().ToolTip().contains(QStringLiteral("push")));
        QTRY_COMPARE(w.findChildren<PassRunner*>().size(), qsizetype{1});
    }

    // A server without IDLE: the interval alone, said in the tooltips, and no connection
    // beyond the pass's own.
    void aServerWithoutIdleFallsBackToTheInterval() {
        using namespace imap_script;
        ScriptPeer peer;
        Login(peer, "IMAP4rev1 MOVE UIDPLUS");
        OpenFolder(peer, "a2", 2, 77, 3, true);
        peer.Client(FetchCommand("a3", 3));
        // Asked from UID 3 on, the server names its highest, which is not new.
        FetchResponse(peer, 2, 2, "From: old@example.com\r\nSubject: old\r\n\r\n");
        peer.Server("a3 OK Fetch completed.");
        Logout(peer, "a4");
        peer.Start();
        Program p;
        MainWindow& w = StartImap(p, peer.Port(), User, Password, 1);
        QVERIFY(p.WaitForPass());
        QCOMPARE(peer.TranscriptText(), peer.ExpectedText());
        QVERIFY(!w.PushRunning());
        const QString line = QStringLiteral(
            "Checking for new mail every 10 minute(s): the server offers no push (IDLE)");
        QVERIFY2(w.Ui().statusLabel->toolTip().contains(line),
                 qPrintable(w.Ui().statusLabel->toolTip()));
        QVERIFY2(w.Tray().ToolTip().contains(line), qPrintable(w.Tray().ToolTip()));
        QVERIFY(w.Ui().statusLabel->text().startsWith(
            QStringLiteral("Finished Filtering... Waiting...")));
        QVERIFY(w.AutoFilterTimer()->isActive());
    }

    // What a Normal pass moved into the junk folder is listed in Rejected Mail, where no
    // copy is kept for it; Restore moves it back over IMAP, and the next pass leaves it.
    void movedMailIsRestoredFromTheRejectedMailWindow() {
        Program p;
        MainWindow& w =
            StartImap(p, dovecot_->ImapPort(), dovecot_->User(), dovecot_->Password(), 0);
        QVERIFY(p.WaitForPass());
        const std::size_t junk = dovecot_->Messages("Junk").size(); // earlier tests' moves
        dovecot_->Deliver(
            DovecotServer::MakeMessage("spam@bulk.example", "ann@example.com", "window offer"));
        w.onManualFilter();
        QVERIFY(p.WaitForPass());
        QVERIFY(ReportHolds(w, QStringLiteral("*Moved* [spam@bulk.example] [window offer]")));
        QCOMPARE(dovecot_->Messages("Junk").size(), junk + 1);

        w.onRejectedMail();
        RejectedMailWindow* review = w.RejectedMail();
        QVERIFY(review != nullptr);
        QVERIFY(Eventually([review] { return !review->Loading(); }));
        QCOMPARE(review->Filter()->rowCount(), 1);
        QCOMPARE(review->Filter()->index(0, RejectedMailModel::SubjectColumn).data().toString(),
                 QStringLiteral("window offer"));
        review->Table()->selectRow(0);
        QSignalSpy restored(review, &RejectedMailWindow::MovedRestoreFinished);
        review->findChild<QPushButton*>(QStringLiteral("restoreCopy"))->click();
        QVERIFY(restored.wait(20000));
        QVERIFY2(review->StatusLine()->text().contains(QStringLiteral("back in INBOX")),
                 qPrintable(review->StatusLine()->text()));
        QCOMPARE(dovecot_->Messages("Junk").size(), junk);
        QCOMPARE(dovecot_->MessageCount(), std::size_t{1});

        w.onManualFilter();
        QVERIFY(p.WaitForPass());
        QCOMPARE(dovecot_->MessageCount(), std::size_t{1});
        QCOMPARE(dovecot_->Messages("Junk").size(), junk);
        review->close();
    }

    // Judge Old Mail Once: a Read-only look at every message already in the folder, then a
    // question that names what it found; acting is never what Enter chooses, Leave Them
    // leaves the archive as it was, and only Move Them moves the rejected mail. For a POP3
    // account the command only says why it has nothing to do.
    void oldMailIsActedOnOnlyAfterTheLookAndAYes() {
        dovecot_->Deliver(
            DovecotServer::MakeMessage("friend@example.com", "ann@example.com", "old note"));
        dovecot_->Deliver(
            DovecotServer::MakeMessage("spam@bulk.example", "ann@example.com", "old offer"));
        Program p;
        p.Write(QStringLiteral("sender.lst"), "friend@example.com\r\n");
        MainWindow& w =
            StartImap(p, dovecot_->ImapPort(), dovecot_->User(), dovecot_->Password(), 0);
        QVERIFY(p.WaitForPass());
        QCOMPARE(w.Core().Report().size(), std::size_t{0});
        const std::size_t junk = dovecot_->Messages("Junk").size(); // earlier tests' moves
        QAction* command =
            MenuItem(w, QStringLiteral("Filter"), QStringLiteral("Judge Old Mail Once..."));
        QVERIFY(command && command->isEnabled());

        const std::vector<std::pair<QString, bool>> answers{{QStringLiteral("Enter"), false},
                                                            {QStringLiteral("Leave Them"), false},
                                                            {QStringLiteral("Move Them"), true}};
        for (const auto& [answer, moved] : answers) {
            QStringList questions;
            driver_->OnBox = [&questions, answer = answer](QMessageBox* box) {
                questions << box->text();
                if (answer == QStringLiteral("Enter")) {
                    QTest::keyClick(box, Qt::Key_Return);
                    return;
                }
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == answer)
                        button->click();
            };
            command->trigger();
            QVERIFY(Eventually([&questions] { return !questions.isEmpty(); }));
            QVERIFY(p.WaitForPass());
            QVERIFY2(
                questions[0].contains(QStringLiteral("judged the 2 message(s) already in INBOX; "
                                                     "1 of them are not authorized")),
                qPrintable(questions[0]));
            QVERIFY(questions[0].contains(QStringLiteral("Move them to the junk folder now?")));
            driver_->OnBox = nullptr;
            QCOMPARE(dovecot_->Messages("Junk").size(), junk + (moved ? 1u : 0u));
            QCOMPARE(dovecot_->MessageCount(), std::size_t{moved ? 1u : 2u});
            QVERIFY2(
                ReportHolds(w, moved ? QStringLiteral("*Moved* [spam@bulk.example] [old offer]")
                                     : QStringLiteral("*Reject* [spam@bulk.example] [old offer]")),
                qPrintable(answer));
        }
        // Judged once: an ordinary pass leaves the rest of the archive alone.
        w.onManualFilter();
        QVERIFY(p.WaitForPass());
        QCOMPARE(dovecot_->MessageCount(), std::size_t{1});

        Program pop;
        pop.Configure("ann", "pw");
        MainWindow& popWindow = pop.Start();
        QVERIFY(pop.WaitForPass());
        driver_->Boxes.clear();
        MenuItem(popWindow, QStringLiteral("Filter"), QStringLiteral("Judge Old Mail Once..."))
            ->trigger();
        QTRY_COMPARE(driver_->Boxes.size(), qsizetype{1});
        QVERIFY2(driver_->Boxes[0].contains(QStringLiteral("Only an IMAP folder keeps old mail")),
                 qPrintable(driver_->Boxes[0]));
        QVERIFY(!popWindow.PassRunning());
    }
};

SEALGATE_TEST_MAIN(ImapInWindowTest)
#include "imap_in_window_test.moc"
