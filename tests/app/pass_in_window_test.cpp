// The pass as the window runs it on its worker thread: the window stays alive and commands
// wait for the pass; Exit and the close request cancel it without QUIT; a settings file that
// cannot be read keeps it from connecting; an untrusted certificate can be trusted from the
// report; the File menu opens the copies and the log.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "app/error_reporter.h"
#include "app/text_entry_dialog.h"
#include "app/ui_common.h"
#include "app/user_info_dialog.h"
#include "app_test_support.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/pop3_script.h"
#include "fixtures/script_peer.h"
#include "fixtures/test_certificates.h"

namespace {

// Greeting to the end of the listing: count messages of 120 octets, no CAPA, and (in Normal
// mode, the only one that asks for unique ids) no UIDL.
enum class Mode { Normal, ReadOnly };
void LogIn(ScriptPeer& peer, const std::string& user, const std::string& password, int count,
           Mode mode) {
    Pop3Login(peer, user, password);
    peer.Client("LIST").Server("+OK");
    for (int n = 1; n <= count; ++n)
        peer.Server(std::to_string(n) + " 120");
    peer.Server(".");
    if (mode == Mode::Normal) {
        peer.Client("UIDL").Server("-ERR no UIDL");
    }
}

void Header(ScriptPeer& peer, int number, const std::string& from) {
    peer.Client("TOP " + std::to_string(number) + " 1")
        .Server("+OK")
        .Server("From: " + from)
        .Server("Subject: note " + std::to_string(number))
        .Server("")
        .Server(".");
}

bool Contains(const std::vector<std::string>& transcript, const std::string& line) {
    return std::find(transcript.begin(), transcript.end(), line) != transcript.end();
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

} // namespace

class PassInWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ModalDriver> driver_;
    // For trustThisCertificate, made at its first row.
    std::unique_ptr<TestCertificates> certificates_;
    TestCertificates::Pair ownCertificate_;
    TestCertificates::Pair otherCertificate_;
    std::unique_ptr<DovecotServer> tlsServer_;

private slots:
    void initTestCase() { driver_ = std::make_unique<ModalDriver>(); }
    void cleanupTestCase() {
        tlsServer_.reset();
        certificates_.reset();
    }
    void init() { driver_->Reset(); }
    void cleanup() {
        QVERIFY2(driver_->Problems.isEmpty(), qPrintable(driver_->Problems.join(", ")));
        QVERIFY2(driver_->AllStepsTaken(), "a dialog the test expected never opened");
    }

    // A server that stalls in the middle of the headers: the window answers meanwhile,
    // shows the progress, and every command acts at once. What the user changes applies to
    // the next pass, and the pass's own change (the purge of an expired stamp) merges with
    // it: nothing typed is lost. Stop Auto-Filter stops the timer at once; a second click on
    // a command whose dialog is open brings that dialog to the front.
    void windowAliveDuringSlowPass() {
        ScriptPeer peer;
        LogIn(peer, "ann", "pw", 3, Mode::ReadOnly);
        Header(peer, 3, "friend@example.com");
        peer.Hold();
        Header(peer, 2, "friend@example.com");
        Header(peer, 1, "friend@example.com");
        peer.Client("QUIT").Server("+OK bye");
        peer.Start();
        Program p;
        p.Write(QStringLiteral("stamp.lst"), "OLD 01/01/2020\r\n");
        p.Configure("ann", "pw", 3, 1);
        MainWindow& w = p.Start(peer.Port());
        QVERIFY(w.PassRunning());
        QVERIFY(Eventually([&peer] { return peer.Holding(); }));

        p.clock.timeText = "10:00:07";
        // The clock ticks each second; sooner here: what counts is that it ticks mid-pass.
        w.ClockTimer()->setInterval(20);
        QVERIFY2(Eventually([&w] {
                     return w.Ui().clockLabel->text() == QStringLiteral("Current Time is 10:00:07");
                 }),
                 qPrintable(w.Ui().clockLabel->text()));
        QVERIFY2(Eventually([&w] {
                     return w.Ui().statusLabel->text() == QStringLiteral("Filtering... 1 of 3");
                 }),
                 qPrintable(w.Ui().statusLabel->text()));

        bool secondClickRaised = false;
        driver_->Expect<TextEntryDialog>(
            QStringLiteral("Add Trusted Sender"), [&w, &secondClickRaised](TextEntryDialog* d) {
                QTest::keyClicks(d->Field(), QStringLiteral("late@x.org"));
                // The second click finds the dialog open: no second dialog, nothing typed lost.
                w.onAddSender();
                secondClickRaised = d->isVisible() && d->Field()->text() == "late@x.org";
                QTest::mouseClick(d->OkButton(), Qt::LeftButton);
            });
        w.onAddSender();
        QVERIFY(peer.Holding());
        QVERIFY(secondClickRaised);
        QCOMPARE(w.WaitingCommands(), std::size_t{0});
        QCOMPARE(ListTexts(w.Ui().senderList), QStringList{"late@x.org"});
        w.onGenerateStamp();
        QCOMPARE(w.Ui().stampList->count(), 2);
        w.onStopAutoFilter();
        QVERIFY(!w.AutoFilterTimer()->isActive());
        QVERIFY(w.PassRunning());

        peer.Release();
        QVERIFY(p.WaitForPass());
        QCOMPARE(ListTexts(w.Ui().senderList), QStringList{"late@x.org"});
        // The expired stamp went, the one made during the pass stayed, both on disk too.
        const QStringList stamps = ListTexts(w.Ui().stampList);
        QCOMPARE(stamps.size(), 1);
        QVERIFY(!stamps[0].startsWith(QStringLiteral("OLD")));
        QCOMPARE(p.Read(QStringLiteral("stamp.lst")), stamps[0].toUtf8() + "\r\n");
        QCOMPARE(w.Ui().statusLabel->text(), QStringLiteral("Disconnected"));
        QCOMPARE(w.Ui().countLabel->text(), QStringLiteral("3 email(s), 0 deleted."));
        QVERIFY(!w.AutoFilterTimer()->isActive());
        p.window.reset();
        QCOMPARE(peer.TranscriptText(), peer.ExpectedText());
    }

    // At most one auto-filter tick waits for a running pass, as many as come.
    void ticksDuringPassWaitAsOne() {
        ScriptPeer peer;
        LogIn(peer, "ann", "pw", 1, Mode::ReadOnly);
        peer.Hold();
        Header(peer, 1, "friend@example.com");
        peer.Client("QUIT").Server("+OK bye").NextConnection();
        LogIn(peer, "ann", "pw", 1, Mode::ReadOnly);
        Header(peer, 1, "friend@example.com");
        peer.Client("QUIT").Server("+OK bye");
        peer.Start();
        Program p;
        p.Configure("ann", "pw", 3, 1);
        MainWindow& w = p.Start(peer.Port());
        // The pass waits for its first header while the ticks come.
        QVERIFY(Eventually([&peer] { return peer.Holding(); }));
        QVERIFY(w.PassRunning());
        for (int i = 0; i < 3; ++i)
            w.onAutoFilterTick();
        QCOMPARE(w.WaitingCommands(), std::size_t{1});
        peer.Release();
        QVERIFY(p.WaitForPass());
        p.window.reset();
        QCOMPARE(peer.Connections(), 2);
        QCOMPARE(peer.TranscriptText(), peer.ExpectedText());
    }

    // A pass that starts says it is connecting while the server has not even greeted: the
    // last pass's text never stands for this one.
    void newPassShowsConnecting() {
        ScriptPeer peer;
        LogIn(peer, "ann", "pw", 1, Mode::ReadOnly);
        Header(peer, 1, "friend@example.com");
        peer.Client("QUIT").Server("+OK bye").NextConnection().Hold();
        LogIn(peer, "ann", "pw", 1, Mode::ReadOnly);
        Header(peer, 1, "friend@example.com");
        peer.Client("QUIT").Server("+OK bye");
        peer.Start();
        Program p;
        p.Configure("ann", "pw", 3, 1);
        MainWindow& w = p.Start(peer.Port());
        QVERIFY(p.WaitForPass());
        const QString after = w.Ui().statusLabel->text();
        QVERIFY2(!after.startsWith(QStringLiteral("Connecting")), qPrintable(after));

        w.onManualFilter();
        QVERIFY(Eventually([&peer] { return peer.Holding(); }));
        QCOMPARE(peer.Connections(), 2);
        QCOMPARE(w.Ui().statusLabel->text(), QStringLiteral("Connecting to the server..."));
        peer.Release();
        QVERIFY(p.WaitForPass());
        QCOMPARE(w.Ui().statusLabel->text(), after);
        p.window.reset();
        QCOMPARE(peer.TranscriptText(), peer.ExpectedText());
    }

    // Exit and the close request during a pass whose server has gone silent in the middle
    // of a copy: the program ends at once with 0, nothing is committed (no DELE, no QUIT),
    // no copy is left, and a list changed before is saved.
    void endDuringPass_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("File > Exit") << "Exit";
        QTest::newRow("close request") << "close";
    }

    void endDuringPass() {
        QFETCH(QString, way);
        ScriptPeer peer;
        LogIn(peer, "ann", "pw", 1, Mode::Normal);
        Header(peer, 1, "stranger@else.org");
        peer.Client("RETR 1").Hold();
        peer.Start();
        Program p;
        p.Configure("ann", "pw", 3, 0);
        MainWindow& w = p.Start(peer.Port());
        int loopEnds = 0;
        w.endLoop = [&loopEnds] { ++loopEnds; };
        w.Core().AddSender("kept@x.org");
        // The header judged, the copy's RETR goes out and the server stays silent.
        QVERIFY(Eventually([&peer] { return peer.Holding(); }));
        QVERIFY2(Eventually([&w] {
                     return w.Ui().statusLabel->text() ==
                            QStringLiteral("Keeping copies... 0 of 1");
                 }),
                 qPrintable(w.Ui().statusLabel->text()));
        QVERIFY(w.PassRunning());

        if (way == QLatin1String("Exit"))
            MenuItem(w, QStringLiteral("File"), QStringLiteral("Exit"))->trigger();
        else
            w.onCloseRequested();
        // Without the question about unsaved lists: a box would hold the end.
        QVERIFY2(driver_->Boxes.isEmpty(), qPrintable(driver_->Boxes.join(" | ")));
        QCOMPARE(loopEnds + p.endCalls, 1);
        if (p.endCalls > 0)
            QCOMPARE(p.endCode, 0);
        QVERIFY(!w.Tray().IsVisible());
        QCOMPARE(p.Read(QStringLiteral("sender.lst")), QByteArray("kept@x.org\r\n"));
        const QDir copies(p.Path(QStringLiteral("deleted/new")));
        QVERIFY(copies.isEmpty());
        // The worker ended with the cancel, long before the silent server would have let it.
        QVERIFY(Eventually([&w] { return !w.PassRunning(); }, 2000));
        p.window.reset();
        const std::vector<std::string> transcript = peer.Transcript();
        const std::string text = peer.TranscriptText();
        QVERIFY2(Contains(transcript, "C: RETR 1"), text.c_str());
        QVERIFY2(!Contains(transcript, "C: DELE 1") && !Contains(transcript, "C: QUIT"),
                 text.c_str());
    }

    // An unreadable sealgate.conf is reported with its file, line and value; no pass
    // connects until it is mended, and then one does.
    void unreadableConfigStopsThePass() {
        ScriptPeer peer;
        LogIn(peer, "ann", "pw", 0, Mode::ReadOnly);
        peer.Client("QUIT").Server("+OK bye");
        peer.Start();
        Program p;
        p.Write(QStringLiteral("sealgate.conf"), "# mine\r\nsecurity = sometimes\r\n");
        p.Configure("ann", "pw", 3, 1);
        MainWindow& w = p.Start(peer.Port());
        QVERIFY(p.WaitForPass());
        QCOMPARE(driver_->Boxes.size(), 1);
        for (const QString& part :
             {QStringLiteral("sealgate.conf"), QStringLiteral("2"), QStringLiteral("sometimes")})
            QVERIFY2(driver_->Boxes[0].contains(part), qPrintable(driver_->Boxes[0]));

        QTest::mouseClick(w.Ui().manualFilterButton, Qt::LeftButton);
        QVERIFY(p.WaitForPass());
        QCOMPARE(driver_->Boxes.size(), 2);
        QVERIFY(!w.PassRunning());
        QCOMPARE(peer.Connections(), 0);

        p.Write(QStringLiteral("sealgate.conf"), "# mine\r\nsecurity = none\r\n");
        QTest::mouseClick(w.Ui().manualFilterButton, Qt::LeftButton);
        QVERIFY(p.WaitForPass());
        QCOMPARE(driver_->Boxes.size(), 2);
        QCOMPARE(w.Ui().statusLabel->text(), QStringLiteral("Disconnected"));
        p.window.reset();
        QCOMPARE(peer.TranscriptText(), peer.ExpectedText());
    }

    // A server whose certificate the system does not trust: the report offers to trust
    // it; chosen, the fingerprint is stored with the server and the next pass logs in. A
    // certificate other than the one trusted for this server reads as a change; one trusted
    // for another server is not applied; one stored without a server still holds.
    void trustThisCertificate_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("stored");    // "own" / "other" certificate, "" none
        QTest::addColumn<QString>("storedFor"); // "this" server, another one, or ""
        QTest::addColumn<QString>("offer");     // "" : the pass logs in, no box
        QTest::newRow("Trust this certificate") << true << ""
                                                << ""
                                                << "Trust this certificate";
        QTest::newRow("OK only") << false << ""
                                 << ""
                                 << "Trust this certificate";
        QTest::newRow("changed, trusted") << true << "other"
                                          << "this"
                                          << "Trust the new certificate";
        QTest::newRow("changed, closed") << false << "other"
                                         << "this"
                                         << "Trust the new certificate";
        QTest::newRow("changed from one stored without a server") << false << "other"
                                                                  << ""
                                                                  << "Trust the new certificate";
        QTest::newRow("trusted for another server") << true << "own"
                                                    << "other.example:1"
                                                    << "Trust this certificate";
        QTest::newRow("stored without a server") << false << "own"
                                                 << ""
                                                 << "";
    }

    void trustThisCertificate() {
        QFETCH(bool, trusted);
        QFETCH(QString, stored);
        QFETCH(QString, storedFor);
        QFETCH(QString, offer);
        // One server and its certificates for every row: the rows differ only in what the
        // program has stored, and each row starts with a fresh data directory.
        if (!tlsServer_) {
            try {
                certificates_ = std::make_unique<TestCertificates>();
                ownCertificate_ = certificates_->SelfSigned();
                otherCertificate_ = certificates_->SelfSigned();
                DovecotOptions options;
                options.certFile = ownCertificate_.certFile;
                options.keyFile = ownCertificate_.keyFile;
                tlsServer_ = std::make_unique<DovecotServer>(options);
            } catch (const std::exception& error) {
                QFAIL(error.what());
            }
        }
        DovecotServer* server = tlsServer_.get();
        server->ClearMailbox();
        const TestCertificates::Pair& own = ownCertificate_;
        const TestCertificates::Pair& other = otherCertificate_;
        const std::string fingerprint = TestCertificates::Fingerprint(own.certFile);
        const std::string thisServer = "127.0.0.1:" + std::to_string(server->TlsPort());
        std::string pin;
        if (!stored.isEmpty()) {
            pin = TestCertificates::Fingerprint(stored == "own" ? own.certFile : other.certFile);
        }
        std::string pinLine;
        if (!pin.empty()) {
            const std::string where =
                storedFor == "this" ? thisServer + " " : storedFor.toStdString() + " ";
            pinLine =
                "tls_fingerprint = " + (storedFor.isEmpty() ? std::string() : where) + pin + "\r\n";
        }

        Program p;
        p.Write(QStringLiteral("sealgate.conf"),
                QByteArray::fromStdString("security = tls\r\n" + pinLine));
        p.Configure(server->User(), server->Password(), 3, 1);
        MainWindow& w = p.Start(server->TlsPort());
        QStringList reports;
        QStringList offers;
        ErrorReporter& reporter = w.Reporter();
        reporter.showBox = [&](const QString& text, const QString& extra) {
            reports << text;
            offers << extra;
            return trusted && !extra.isEmpty();
        };
        ScopeExit restore([&reporter] { reporter.showBox = nullptr; });
        QVERIFY(p.WaitForPass());
        if (offer.isEmpty()) {
            QCOMPARE(reports.size(), 0);
            QCOMPARE(w.Core().TrustedFingerprint(), pin);
            return;
        }
        QCOMPARE(reports.size(), 1);
        QCOMPARE(offers, QStringList{offer});
        QVERIFY2(reports[0].contains(QString::fromStdString(fingerprint)), qPrintable(reports[0]));
        const bool changed = offer == QStringLiteral("Trust the new certificate");
        QCOMPARE(reports[0].contains(QStringLiteral("has changed since you trusted it")), changed);
        if (changed) {
            QVERIFY2(reports[0].contains(QString::fromStdString(thisServer)) &&
                         reports[0].contains(QString::fromStdString(pin)) &&
                         reports[0].contains(QStringLiteral("administrator")),
                     qPrintable(reports[0]));
        }
        QVERIFY2(w.Ui().statusLabel->text().startsWith(
                     QStringLiteral("Filter pass failed: The certificate of")),
                 qPrintable(w.Ui().statusLabel->text()));
        QCOMPARE(w.Tray().Look(), TrayLook::Failed);

        const QByteArray config = p.Read(QStringLiteral("sealgate.conf"));
        QCOMPARE(w.Core().TrustedFingerprint(), trusted ? fingerprint : pin);
        QCOMPARE(config.contains(QByteArray::fromStdString(thisServer + " " + fingerprint)),
                 trusted);

        server->Deliver(DovecotServer::MakeMessage("spam@else.org", "ann@localhost", "Buy now"));
        QTest::mouseClick(w.Ui().manualFilterButton, Qt::LeftButton);
        QVERIFY(p.WaitForPass());
        QCOMPARE(reports.size(), trusted ? 1 : 2);
        QCOMPARE(w.Ui().report->Lines().size(), trusted ? 1 : 0);
    }

    // A box offering to trust a changed certificate: Enter and Escape both pick Close, never
    // the trust; the offer for a first unknown certificate keeps its OK.
    void changedCertificateBoxDefaultsToClose() {
        for (const bool risky : {true, false}) {
            const std::unique_ptr<QMessageBox> box =
                MakeReportBox(QStringLiteral("text"), QStringLiteral("Trust"), risky, nullptr);
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box.get()));
            const auto* extra = box->property("extraButton").value<QAbstractButton*>();
            QVERIFY(extra != nullptr);
            QCOMPARE(extra->text(), QStringLiteral("Trust"));
            const QAbstractButton* plain =
                box->button(risky ? QMessageBox::Close : QMessageBox::Ok);
            QVERIFY(plain != nullptr);
            if (risky) {
                QCOMPARE(box->defaultButton(), plain);
                QCOMPARE(box->escapeButton(), plain);
            }
            QVERIFY(box->defaultButton() != extra || !risky);
            QTest::keyClick(box.get(), Qt::Key_Return);
            QVERIFY(box->clickedButton() != extra || !risky);
        }
    }

    // File > Open Deleted Mail Folder makes the Maildir when missing and opens its new/;
    // File > Open Filter Log opens the log once a pass has written it.
    void fileMenuOpens() {
        Program p;
        p.Configure("ann", "pw", 3, 1);
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        QList<QUrl> opened;
        w.openUrl = [&opened](const QUrl& url) {
            opened << url;
            return true;
        };

        QVERIFY(!p.Exists(QStringLiteral("deleted")));
        MenuItem(w, QStringLiteral("File"), QStringLiteral("Open Deleted Mail Folder"))->trigger();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(p.Path(QStringLiteral("deleted/new")))});
        for (const char* folder : {"deleted/tmp", "deleted/new", "deleted/cur"})
            QVERIFY2(QFileInfo(p.Path(QLatin1String(folder))).isDir(), folder);
        QCOMPARE(QFileInfo(p.Path(QStringLiteral("deleted"))).permissions() & 0x0077,
                 QFileDevice::Permissions());

        // Without a log (removed here, whatever the refused pass wrote) there is nothing to
        // open: the report says so.
        opened.clear();
        QFile::remove(p.Path(QStringLiteral("filter.log")));
        MenuItem(w, QStringLiteral("File"), QStringLiteral("Open Filter Log"))->trigger();
        QCOMPARE(opened, QList<QUrl>());
        QCOMPARE(driver_->Boxes.size(), 1);
        QVERIFY2(driver_->Boxes[0].contains(QStringLiteral("filter.log")),
                 qPrintable(driver_->Boxes[0]));
        p.Write(QStringLiteral("filter.log"), "a pass\r\n");
        MenuItem(w, QStringLiteral("File"), QStringLiteral("Open Filter Log"))->trigger();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(p.Path(QStringLiteral("filter.log")))});
    }

    // User Information shows the security mode and the trusted certificate from
    // sealgate.conf; OK keeps the mode chosen and a cleared fingerprint, Cancel neither.
    void userInformationSecurity_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void userInformationSecurity() {
        QFETCH(bool, confirmed);
        const std::string fingerprint =
            "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:"
            "23:45:67:89";
        Program p;
        const QByteArray config = "# kept\r\nsecurity = tls\r\ntls_fingerprint = " +
                                  QByteArray::fromStdString(fingerprint) + "\r\n";
        p.Write(QStringLiteral("sealgate.conf"), config);
        p.Configure("ann", "pw", 3, 1);
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        QString shownMode;
        QString shownFingerprint;
        driver_->Expect<UserInfoDialog>(
            QStringLiteral("User Information"), [&, confirmed](UserInfoDialog* f) {
                shownMode = f->SecurityChoice()->currentText();
                shownFingerprint = f->FingerprintText()->text();
                f->SecurityChoice()->setCurrentIndex(1);
                QTest::mouseClick(f->ClearFingerprintButton(), Qt::LeftButton);
                QTest::mouseClick(confirmed ? f->OkButton() : f->CancelButton(), Qt::LeftButton);
            });
        w.onUserInformation();
        QCOMPARE(shownMode, QStringLiteral("SSL/TLS"));
        QVERIFY2(shownFingerprint.remove(QLatin1Char('\n')).contains(QStringLiteral("AB:CD:EF")),
                 qPrintable(shownFingerprint));
        QCOMPARE(w.Core().SecurityMode(), confirmed ? Security::StartTls : Security::Tls);
        QCOMPARE(w.Core().TrustedFingerprint(), confirmed ? std::string() : fingerprint);
        const QByteArray written = p.Read(QStringLiteral("sealgate.conf"));
        if (confirmed) {
            QVERIFY2(written.startsWith("# kept\r\nsecurity = starttls\r\n") &&
                         !written.contains(QByteArray::fromStdString(fingerprint)),
                     written.constData());
        } else {
            QCOMPARE(written, config);
        }
    }
};

SEALGATE_TEST_MAIN(PassInWindowTest)
#include "pass_in_window_test.moc"
