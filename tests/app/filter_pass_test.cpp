// Filter passes started from the window against a private Dovecot: the status panels, the
// report, what is left on the server, and the report's clearing when the mode changes.
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "app/about_dialog.h"
#include "app/report_view.h"
#include "app/stamp_config_dialog.h"
#include "app/text_entry_dialog.h"
#include "app/user_info_dialog.h"
#include "app_test_support.h"
#include "core/settings.h"
#include "fixtures/dovecot_server.h"

namespace {

QStringList ReportLines(MainWindow& w) {
    return w.Ui().report->Lines();
}

int CountStarting(const QStringList& lines, const QString& start) {
    int n = 0;
    for (const QString& line : lines)
        n += line.startsWith(start) ? 1 : 0;
    return n;
}

} // namespace

class FilterPassTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotServer> server_;
    std::unique_ptr<ModalDriver> driver_;

    // Four messages: from a trusted sender, carrying a stamp, sent to a trusted mailing
    // list, and one from a stranger.
    void DeliverFour(const QString& stamp) {
        server_->Deliver(
            DovecotServer::MakeMessage("Friend <friend@example.com>", "ann@localhost", "Lunch?"));
        server_->Deliver(DovecotServer::MakeMessage("new@else.org", "ann@localhost",
                                                    "Hello [" + stamp.toStdString() + "]"));
        server_->Deliver(
            DovecotServer::MakeMessage("someone@else.org", "Team <team@lists.org>", "Minutes"));
        server_->Deliver(DovecotServer::MakeMessage("spam@else.org", "ann@localhost", "Buy now"));
    }

private slots:
    void initTestCase() {
        try {
            server_ = std::make_unique<DovecotServer>();
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        driver_ = std::make_unique<ModalDriver>();
    }

    void init() {
        driver_->Reset();
        server_->ClearMailbox();
    }

    void cleanup() {
        QVERIFY2(driver_->Problems.isEmpty(), qPrintable(driver_->Problems.join(", ")));
        QVERIFY2(driver_->AllStepsTaken(), "a dialog the test expected never opened");
    }

    void pass_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("autoFilter");
        QTest::newRow("Normal, auto-filter on") << 0 << true;
        QTest::newRow("Normal, auto-filter off") << 0 << false;
        QTest::newRow("Read-only, auto-filter on") << 1 << true;
        QTest::newRow("Read-only, auto-filter off") << 1 << false;
    }

    void noticeWithoutTray_data() {
        QTest::addColumn<bool>("background");
        QTest::newRow("window open: the report says it") << false;
        QTest::newRow("filtering in the background") << true;
    }

    // Without a notification area the pass's notice goes out only while the window is
    // away; the desktop's notification service shows it.
    void noticeWithoutTray() {
        QFETCH(bool, background);
        Program p;
        p.trayAvailable = false;
        p.Configure(server_->User(), server_->Password(), 3, 1);
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        QStringList notices;
        w.Tray().messageSink = [&notices](const QString&, const QString& text) { notices << text; };
        if (background) {
            driver_->OnBox = [](QMessageBox* box) {
                box->findChild<QPushButton*>(QStringLiteral("keepFilteringButton"))->click();
            };
            w.close();
            QVERIFY(!w.isVisible());
            notices.clear();
        }
        p.Point(server_->Port());
        DeliverFour(QStringLiteral("nostamp"));
        w.onManualFilter();
        QVERIFY(p.WaitForPass());
        QCOMPARE(notices,
                 background ? QStringList{QStringLiteral("4 messages rejected")} : QStringList{});
    }

    void pass() {
        QFETCH(int, mode);
        QFETCH(bool, autoFilter);
        Program p;
        p.trayAvailable = true;
        p.Write(QStringLiteral("stamp.lst"), "OLD 01/01/2020\r\n");
        p.Configure(server_->User(), server_->Password(), 3, mode);
        MainWindow& w = p.Start();
        QStringList notices, failures;
        w.Tray().messageSink = [&notices, &failures](const QString& title, const QString& text) {
            (title == QStringLiteral("Sealgate") ? notices : failures) << text;
        };
        p.Point(server_->Port());
        QCOMPARE(ListTexts(w.Ui().stampList), QStringList{"OLD 01/01/2020"});
        w.Core().AddSender("friend@example.com");
        w.onGenerateStamp();
        QStringList stamps = ListTexts(w.Ui().stampList);
        stamps.removeAll(QStringLiteral("OLD 01/01/2020"));
        QCOMPARE(stamps.size(), 1);
        const QString stamp = stamps[0];
        w.Core().AddMailingList("team@lists.org");
        DeliverFour(stamp);
        if (!autoFilter)
            QTest::mouseClick(w.Ui().stopAutoFilterButton, Qt::LeftButton);
        p.clock.timeText = "09:30:00";

        QTest::mouseClick(w.Ui().manualFilterButton, Qt::LeftButton);

        QVERIFY(p.WaitForPass());

        QVERIFY2(driver_->Boxes.isEmpty(), qPrintable(driver_->Boxes.join(" | ")));
        QCOMPARE(w.Ui().statusLabel->text(),
                 autoFilter ? QStringLiteral("Finished Filtering... Waiting...")
                            : QStringLiteral("Disconnected"));
        QCOMPARE(w.Ui().lastFilteredLabel->text(), QStringLiteral("Last Filtered at 09:30:00"));
        // The pass purged the expired stamp and saved the list.
        QCOMPARE(ListTexts(w.Ui().stampList), QStringList{stamp});
        QCOMPARE(p.Read(QStringLiteral("stamp.lst")), stamp.toUtf8() + "\r\n");

        // The tray tells what the pass did; the refused first pass told its failure, once.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].contains(QStringLiteral("Connection refused")),
                 qPrintable(failures[0]));
        QCOMPARE(notices,
                 QStringList{mode == 0 ? QStringLiteral("1 message deleted, copies kept in "
                                                        "Deleted Mail")
                                       : QStringLiteral("1 message rejected")});
        if (mode == 0)
            QCOMPARE(QDir(p.Path(QStringLiteral("deleted/new"))).count() - 2, 1u);

        QStringList report = ReportLines(w);
        QCOMPARE(w.Tray().ToolTip(), QStringLiteral("Sealgate User Authentication System\n"
                                                    "Last pass at 09:30:00: 4 email(s), %1 deleted")
                                         .arg(mode == 0 ? 1 : 0));
        if (mode == 0) {
            QCOMPARE(w.Ui().countLabel->text(), QStringLiteral("4 email(s), 1 deleted."));
            QCOMPARE(server_->MessageCount(), std::size_t{3});
            QCOMPARE(report.size(), 1);
            QVERIFY2(report[0].startsWith(QStringLiteral("*Delete* [")) &&
                         report[0].contains(QStringLiteral("spam@else.org")) &&
                         report[0].contains(QStringLiteral("[Buy now]")),
                     qPrintable(report[0]));
        } else {
            QCOMPARE(w.Ui().countLabel->text(), QStringLiteral("4 email(s), 0 deleted."));
            QCOMPARE(server_->MessageCount(), std::size_t{4});
            QCOMPARE(report.size(), 4);
            QCOMPARE(CountStarting(report, QStringLiteral("*Accept* [")), 3);
            QCOMPARE(CountStarting(report, QStringLiteral("*Reject* [")), 1);
            for (const QString& line : report)
                if (line.startsWith(QStringLiteral("*Reject* [")))
                    QVERIFY2(line.contains(QStringLiteral("[Buy now]")), qPrintable(line));
        }

        // A second pass: the count of deletions is the run's, the Normal report grows, the
        // Read-only report is made anew.
        p.clock.timeText = "09:31:00";
        QTest::mouseClick(w.Ui().manualFilterButton, Qt::LeftButton);
        QVERIFY(p.WaitForPass());
        QCOMPARE(w.Ui().lastFilteredLabel->text(), QStringLiteral("Last Filtered at 09:31:00"));
        report = ReportLines(w);
        if (mode == 0) {
            QCOMPARE(w.Ui().countLabel->text(), QStringLiteral("3 email(s), 1 deleted."));
            QCOMPARE(report.size(), 1);
        } else {
            QCOMPARE(w.Ui().countLabel->text(), QStringLiteral("4 email(s), 0 deleted."));
            QCOMPARE(report.size(), 4);
        }
        // Nothing deleted in the Normal pass, and nothing the Read-only pass had not told of
        // before: no notice this time.
        QCOMPARE(notices.size(), 1);
    }

    // Without a notification area there is nowhere to tell it: no notice, the pass the same.
    void noNoticeWithoutNotificationArea() {
        Program p;
        p.trayAvailable = false;
        p.Configure(server_->User(), server_->Password(), 3, 0);
        MainWindow& w = p.Start();
        QStringList notices, failures;
        w.Tray().messageSink = [&notices, &failures](const QString& title, const QString& text) {
            (title == QStringLiteral("Sealgate") ? notices : failures) << text;
        };
        p.Point(server_->Port());
        server_->Deliver(DovecotServer::MakeMessage("spam@else.org", "ann@localhost", "Buy now"));
        QTest::mouseClick(w.Ui().manualFilterButton, Qt::LeftButton);
        QVERIFY(p.WaitForPass());
        QCOMPARE(server_->MessageCount(), std::size_t{0});
        QCOMPARE(w.Ui().countLabel->text(), QStringLiteral("1 email(s), 1 deleted."));
        QCOMPARE(notices, QStringList());
    }

    void refusedLogin() {
        Program p;
        p.Configure(server_->User(), "not-the-password");
        MainWindow& w = p.Start();
        p.Point(server_->Port());
        server_->Deliver(DovecotServer::MakeMessage("spam@else.org", "ann@localhost", "Buy now"));
        QTest::mouseClick(w.Ui().manualFilterButton, Qt::LeftButton);
        QVERIFY(p.WaitForPass());
        QVERIFY(driver_->Boxes.isEmpty());
        // The reason in words: cut to the panel there, whole in the status text.
        QCOMPARE(QString::fromStdString(w.Core().Texts().status),
                 QStringLiteral("Not Connected: -ERR [AUTH] Authentication failed."));
        QVERIFY2(w.Ui().statusLabel->text().startsWith(QStringLiteral("Not Connected: -ERR")),
                 qPrintable(w.Ui().statusLabel->text()));
        QCOMPARE(w.Tray().Look(), TrayLook::Failed);
        QCOMPARE(w.Ui().countLabel->text(), QStringLiteral("Emails filtered..."));
        QCOMPARE(w.Ui().lastFilteredLabel->text(), QStringLiteral("Last filtered time..."));
        // The server's reason is told beside the status, in both tooltips.
        const QString tray = w.Tray().ToolTip();
        QVERIFY2(tray.startsWith(QStringLiteral("Sealgate User Authentication System\n")) &&
                     tray.contains(QStringLiteral("-ERR")),
                 qPrintable(tray));
        QVERIFY2(w.Ui().statusLabel->toolTip().contains(QStringLiteral("-ERR")),
                 qPrintable(w.Ui().statusLabel->toolTip()));
        QCOMPARE(server_->MessageCount(), std::size_t{1});
        QCOMPARE(w.Ui().report->Lines(), QStringList());
    }

    // An error that escapes a command's handler is reported with its own text.
    void passErrorReported() {
        Program p;
        p.ConfigureUnresolvable();
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        QCOMPARE(driver_->Boxes.size(), 1);
        QTest::mouseClick(w.Ui().manualFilterButton, Qt::LeftButton);
        QVERIFY(p.WaitForPass());
        QCOMPARE(driver_->Boxes.size(), 2);
        QCOMPARE(driver_->Boxes[1], driver_->Boxes[0]);
        QVERIFY2(driver_->Boxes[0].contains(QLatin1String(Program::UnresolvableHost)),
                 qPrintable(driver_->Boxes[0]));
        QVERIFY(!w.Reporter().PassReportShowing());
        QVERIFY(w.AutoFilterTimer()->isActive());
    }

    void modeChangeClearsReport_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("confirmed with the other mode") << "OK" << 0 << true;
        QTest::newRow("confirmed with the same mode") << "OK" << 1 << false;
        QTest::newRow("cancelled with the other mode chosen") << "Cancel" << 0 << false;
        QTest::newRow("closed through its frame with the other mode chosen")
            << "close" << 0 << false;
    }

    void modeChangeClearsReport() {
        QFETCH(QString, way);
        QFETCH(int, mode);
        QFETCH(bool, cleared);
        Program p;
        p.Write(QStringLiteral("sender.lst"), "friend@example.com\r\n");
        p.Configure(server_->User(), server_->Password(), 3, 1);
        MainWindow& w = p.Start();
        p.Point(server_->Port());
        server_->Deliver(DovecotServer::MakeMessage("spam@else.org", "ann@localhost", "Buy now"));
        w.onManualFilter();
        QVERIFY(p.WaitForPass());
        QCOMPARE(ReportLines(w).size(), 1);

        driver_->Expect<UserInfoDialog>(
            QStringLiteral("User Information"), [way, mode](UserInfoDialog* f) {
                ClickRadio(f->OperationGroup()->Item(mode));
                if (way == QLatin1String("OK"))
                    QTest::mouseClick(f->OkButton(), Qt::LeftButton);
                else if (way == QLatin1String("Cancel"))
                    QTest::mouseClick(f->CancelButton(), Qt::LeftButton);
                else
                    f->windowHandle()->close();
            });
        w.onUserInformation();
        QCOMPARE(ReportLines(w).isEmpty(), cleared);
        const bool saved = way == QLatin1String("OK");
        QCOMPARE(w.Ui().operationField->text(),
                 saved && mode == 0 ? QStringLiteral("Normal") : QStringLiteral("Read-only"));
        // The next pass works in the mode now in effect.
        w.onManualFilter();
        QVERIFY(p.WaitForPass());
        QCOMPARE(server_->MessageCount(), saved && mode == 0 ? std::size_t{0} : std::size_t{1});
    }
};

SEALGATE_TEST_MAIN(FilterPassTest)
#include "filter_pass_test.moc"
