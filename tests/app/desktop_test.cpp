// The window on a desktop without a notification area, with the desktop's notification
// service faked on a private session bus: closing asks whether to quit or keep filtering,
// keeping filtering hides the window with a notification that says how to get back, and a
// click on that notification shows the window again.
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/desktop_notifier.h"
#include "app_test_support.h"
#include "fake_desktop_bus.h"

class DesktopTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<FakeNotifications> notifications_;

private slots:
    void initTestCase() {
        bus_ = std::make_unique<PrivateBus>();
        if (!bus_->Started())
            QSKIP(qPrintable(bus_->Error()));
        // The program's notifier uses the session bus, first asked for after this.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->Address().toUtf8());
        notifications_ =
            std::make_unique<FakeNotifications>(bus_->Connect(QStringLiteral("desktop-side")));
        QVERIFY(notifications_->Registered());
    }

    void cleanupTestCase() {
        notifications_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop-side"));
    }

    void init() { notifications_->sent.clear(); }

    void closeWithoutTray_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("keep filtering") << "keepFilteringButton";
        QTest::newRow("quit") << "quitButton";
        QTest::newRow("cancel") << "cancel";
    }

    void closeWithoutTray() {
        QFETCH(QString, answer);
        Program p;
        p.trayAvailable = false;
        p.Configure("ann", "secret");
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        QVERIFY(w.isVisible());
        int loopEnds = 0;
        w.endLoop = [&loopEnds] { ++loopEnds; };

        ModalDriver driver;
        driver.BoxHoldMs = 60000;
        QString question;
        driver.OnBox = [&](QMessageBox* box) {
            question = box->text();
            if (answer == QStringLiteral("cancel")) {
                box->reject();
                return;
            }
            auto* button = box->findChild<QPushButton*>(answer);
            QVERIFY(button);
            button->click();
        };
        w.close();
        QVERIFY2(question.contains(QStringLiteral("no notification area")), qPrintable(question));
        QVERIFY(driver.Problems.isEmpty());

        // Quitting is Exit: its question about unsaved lists (none here), then the loop ends.
        if (answer == QStringLiteral("quitButton")) {
            QCOMPARE(loopEnds, 1);
            QVERIFY(w.QuitRequested());
            return;
        }
        QCOMPARE(p.endCalls, 0);
        if (answer == QStringLiteral("cancel")) {
            QVERIFY(w.isVisible());
            QVERIFY(w.WindowShown());
            // Asked again and kept: the one notification that comes is that of keeping.
            answer = QStringLiteral("keepFilteringButton");
            w.close();
        }
        // Hidden, and the notification says how to get back; clicking it shows the window.
        QVERIFY(!w.isVisible());
        QVERIFY(!w.WindowShown());
        QTRY_VERIFY_WITH_TIMEOUT(!notifications_->sent.isEmpty(), 10000);
        QCOMPARE(notifications_->sent.size(), 1);
        const SentNotification sent = notifications_->sent.first();
        QVERIFY2(sent.body.contains(QStringLiteral("Start Sealgate again")), qPrintable(sent.body));
        QVERIFY(sent.actions.contains(QStringLiteral("default")));
        notifications_->Click(sent.id);
        QTRY_VERIFY_WITH_TIMEOUT(w.isVisible(), 10000);
        QVERIFY(w.WindowShown());
    }

    // A click on another program's notification, or on an action not offered, is not ours.
    void onlyOwnNotificationOpensTheWindow() {
        DesktopNotifier notifier;
        QVERIFY(notifier.Available());
        QSignalSpy opened(&notifier, &DesktopNotifier::OpenRequested);
        notifier.Notify(QStringLiteral("Sealgate"), QStringLiteral("3 messages deleted"));
        QTRY_COMPARE_WITH_TIMEOUT(notifications_->sent.size(), 1, 10000);
        const uint id = notifications_->sent.first().id;
        // In order on one connection: by the time the last click is seen, the two before it
        // have been handled.
        notifications_->Click(id + 100);
        notifications_->Click(id, QStringLiteral("other"));
        notifications_->Click(id);
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 10000);
        QCOMPARE(opened.size(), 1);
    }
};

SEALGATE_TEST_MAIN(DesktopTest)
#include "desktop_test.moc"
