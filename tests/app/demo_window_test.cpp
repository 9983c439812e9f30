// The demo mailbox in the window: the first start's welcome offers it, and a window on the
// demo set-up says it is the demo, filters the sample as any account is filtered (Read-only
// first, Normal once the user switches), keeps away from the autostart entry and from any
// server but its own.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

#include "app/demo_mode.h"
#include "app/user_info_dialog.h"
#include "app_test_support.h"
#include "core/demo_mailbox.h"

class DemoWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ModalDriver> driver_;
    QTemporaryDir config_;

private slots:
    void initTestCase() {
        // Where the start-at-login entry would go: this test's, never the user's.
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        driver_ = std::make_unique<ModalDriver>();
    }

    void init() { driver_->Reset(); }

    void cleanup() {
        QVERIFY2(driver_->Problems.isEmpty(), qPrintable(driver_->Problems.join(", ")));
        QVERIFY2(driver_->AllStepsTaken(), "a dialog the test expected never opened");
    }

    // The button starts the demo as a program of its own; the welcome stays for the real
    // account, and a failure to start is said.
    void welcomeOffersTheDemo() {
        Program p;
        MainWindow& w = p.Start();
        int started = 0;
        bool startWorks = true;
        w.startDemo = [&] {
            ++started;
            return startWorks;
        };
        QString problem;
        driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"), [&](UserInfoDialog* f) {
            if (!f->DemoButton()->isVisible() || !f->WelcomeLine()->isVisible())
                problem = QStringLiteral("no demo button in the welcome");
            QTest::mouseClick(f->DemoButton(), Qt::LeftButton);
            if (started != 1 || !f->isVisible())
                problem = QStringLiteral("the demo did not start, or the welcome closed");
            startWorks = false;
            QTest::mouseClick(f->DemoButton(), Qt::LeftButton);
            QTest::mouseClick(f->CancelButton(), Qt::LeftButton);
        });
        // Cancelled, the first start leaves the account not set up, and says so.
        QTRY_VERIFY(driver_->AllStepsTaken() && w.OpenDialogs().empty());
        QCOMPARE(
            w.Ui().statusLabel->text(),
            QStringLiteral("Not set up: enter your mail server under Tools > User Information"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(started, 2);
        QCOMPARE(driver_->Boxes,
                 QStringList{QStringLiteral("The demo mailbox could not be started.")});

        // Outside the first start the dialog offers no demo.
        driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"), [&](UserInfoDialog* f) {
            if (f->DemoButton()->isVisible())
                problem = QStringLiteral("demo button shown");
            QTest::mouseClick(f->CancelButton(), Qt::LeftButton);
        });
        w.onUserInformation();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(started, 2);
    }

    // The button's text fits it, beside OK and Cancel, in every language.
    void demoButtonFitsItsText_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("German") << "de";
        QTest::newRow("French") << "fr";
        QTest::newRow("pseudo-locale") << "pseudo";
    }

    void demoButtonFitsItsText() {
        QFETCH(QString, language);
        const QString loaded = SwitchLanguage(language);
        if (language != QStringLiteral("en"))
            QVERIFY(!loaded.isEmpty());
        {
            UserInfoDialog dialog;
            dialog.Load(UserInfoValues{}, true);
            dialog.show();
            QPushButton* demo = dialog.DemoButton();
            if (language != QStringLiteral("en"))
                QVERIFY2(demo->text() != QStringLiteral("Try the demo mailbox"),
                         qPrintable(demo->text()));
            // The button's own size hint is the room its text and margins need.
            QVERIFY2(demo->width() >= demo->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(demo->text())
                                    .arg(demo->width())
                                    .arg(demo->sizeHint().width())));
            const auto inDialog = [&dialog](const QWidget* w) {
                return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size());
            };
            QVERIFY(!inDialog(demo).intersects(inDialog(dialog.OkButton())));
            QVERIFY(!inDialog(demo).intersects(inDialog(dialog.CancelButton())));
            QVERIFY(dialog.rect().contains(inDialog(demo)));
        }
        RemoveLanguage();
        qunsetenv("SEALGATE_TRANSLATION");
    }

    void demoWindowFiltersTheSample() {
        FixedClock clock;
        MainWindow::Options options;
        options.trayAvailable = true;
        std::unique_ptr<DemoMode> demo = std::make_unique<DemoMode>(clock.today);
        const QString dataDir = QString::fromStdString(demo->DataDir());
        options.demoServer = demo->Server();
        const std::vector<DemoMessage> sample = DemoMessages(clock.today);
        std::size_t accepted = 0;
        for (const DemoMessage& message : sample)
            accepted += message.intended == Verdict::Accept ? 1 : 0;
        {
            MainWindow w(demo->DataDir(), demo->Store(), clock,
                         SealgateApplication::CurrentReporter(), options);
            DemoMode* running = demo.get();
            w.makeSession = [running](const PassInput& input) {
                return running->MakeSession(input);
            };
            int ends = 0;
            w.endProcess = [&ends](int) { ++ends; };

            QVERIFY2(w.windowTitle().endsWith(QLatin1String(" - Demo mailbox")),
                     qPrintable(w.windowTitle()));
            QVERIFY2(w.WindowShown(), "the demo's window waits in the tray");
            QTRY_VERIFY_WITH_TIMEOUT(!w.PassRunning() && w.Core().Report().size() == sample.size(),
                                     20000);
            QVERIFY2(w.Ui().statusLabel->text().startsWith(QLatin1String("Demo: ")),
                     qPrintable(w.Ui().statusLabel->text()));
            QCOMPARE(w.Ui().operationField->text(), QStringLiteral("Read-only"));
            QCOMPARE(demo->MailServer().MessageCount(), sample.size());

            // The start-at-login entry belongs to the real set-up.
            QAction* startAtLogin =
                MenuItem(w, QStringLiteral("Tools"), QStringLiteral("Start when I log in"));
            QVERIFY(startAtLogin);
            QVERIFY(!startAtLogin->isEnabled());
            w.onStartAtLogin(true);
            QVERIFY(!QFileInfo::exists(config_.path() + "/autostart"));

            // A new stamp: a reader's reply carrying it arrives, and is accepted.
            w.onGenerateStamp();
            std::string stamp;
            for (const std::string& entry : w.Core().Stamps().Entries()) {
                if (entry != DemoTrustedLists(clock.today).stamps.front())
                    stamp = entry;
            }
            QVERIFY(!stamp.empty());
            w.onManualFilter();
            QTRY_VERIFY_WITH_TIMEOUT(!w.PassRunning(), 20000);
            QCOMPARE(w.Core().Report().size(), sample.size() + 1);
            const ReportEntry reply = w.Core().Report().back();
            QCOMPARE(reply.verdict, Verdict::Accept);
            QVERIFY2(reply.subjectText.find(stamp) != std::string::npos, reply.subjectText.c_str());
            ++accepted;

            // The user switches to Normal: the next pass deletes the rejected messages.
            driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"),
                                            [](UserInfoDialog* f) {
                                                ClickRadio(f->OperationGroup()->Item(0));
                                                QTest::mouseClick(f->OkButton(), Qt::LeftButton);
                                            });
            w.onUserInformation();
            QCOMPARE(w.Ui().operationField->text(), QStringLiteral("Normal"));
            w.onManualFilter();
            QTRY_VERIFY_WITH_TIMEOUT(!w.PassRunning(), 20000);
            QCOMPARE(demo->MailServer().MessageCount(), accepted);
            QCOMPARE(w.Core().DeletedCount(),
                     static_cast<std::int64_t>(sample.size() + 1 - accepted));
            QCOMPARE(QDir(dataDir + "/deleted/new").entryList(QDir::Files).size(),
                     qsizetype(sample.size() + 1 - accepted));

            // An account changed to another server does not take the demo off this machine.
            driver_->Expect<UserInfoDialog>(
                QStringLiteral("User Information"), [&](UserInfoDialog* f) {
                    f->ServerField()->setText(QStringLiteral("127.0.0.1:1"));
                    QTest::mouseClick(f->OkButton(), Qt::LeftButton);
                });
            w.onUserInformation();
            const std::size_t sessions = demo->MailServer().SessionCount();
            QString refused;
            try {
                w.onManualFilter();
            } catch (const std::runtime_error& error) {
                refused = QString::fromUtf8(error.what());
            }
            QVERIFY2(refused.contains(QString::fromStdString(demo->Server())), qPrintable(refused));
            QVERIFY(!w.PassRunning());
            QCOMPARE(demo->MailServer().SessionCount(), sessions);
            QCOMPARE(ends, 0);
        }
        // The directory goes with the demo.
        QVERIFY(QFileInfo::exists(dataDir));
        demo.reset();
        QVERIFY(!QFileInfo::exists(dataDir));
    }

    // A demo killed outright cannot remove its directory; the next demo does, and leaves
    // alone what a running demo holds or what it cannot tell for a demo's.
    void abandonedDemoDirectoriesAreRemoved() {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        struct Row {
            const char* name;
            bool lockFile;
            bool held;
            bool kept;
        };
        const Row rows[] = {
            {"sealgate-demo-abandoned", true, false, false},
            {"sealgate-demo-running", true, true, true},
            {"sealgate-demo-without-lock", false, false, true},
            {"sealgate-other", true, false, true},
        };
        std::vector<int> held;
        for (const Row& row : rows) {
            const QString dir = temp.filePath(QLatin1String(row.name));
            QVERIFY(QDir().mkpath(dir + "/deleted/new"));
            QFile mail(dir + "/deleted/new/1.eml");
            QVERIFY(mail.open(QIODevice::WriteOnly));
            if (!row.lockFile)
                continue;
            const int fd = ::open(QFile::encodeName(dir + "/.demo-lock").constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            if (row.held) {
                QCOMPARE(::flock(fd, LOCK_EX), 0);
                held.push_back(fd);
            } else {
                ::close(fd);
            }
        }
        {
            FixedClock clock;
            DemoMode demo(clock.today);
            const QString own = QString::fromStdString(demo.DataDir());
            QVERIFY2(own.startsWith(temp.path() + "/sealgate-demo-"), qPrintable(own));
            for (const Row& row : rows)
                QVERIFY2(QFileInfo::exists(temp.filePath(QLatin1String(row.name))) == row.kept,
                         row.name);
            // And the next demo leaves this one's alone while it runs.
            DemoMode next(clock.today);
            QVERIFY(QFileInfo::exists(own));
        }
        for (int fd : held)
            ::close(fd);
        qputenv("TMPDIR", oldTmp);
        if (oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        QCOMPARE(QDir(temp.path()).entryList({QStringLiteral("sealgate-demo-??????")}, QDir::Dirs),
                 QStringList());
    }

    // Each start of the demo serves the whole sample again, under a new password.
    void theMailboxRefillsOnTheNextStart() {
        FixedClock clock;
        std::size_t left = 0;
        std::string firstPassword;
        {
            DemoMode first(clock.today);
            Pop3Account account;
            account.server = first.Server();
            account.userId = DemoUserId;
            account.password =
                *first.Store().LookupPassword(AccountFor("pop3", DemoUserId, first.Server()));
            firstPassword = account.password;
            PassInput input;
            input.account = account;
            std::unique_ptr<MailboxSession> session = first.MakeSession(input);
            QVERIFY(session->Open());
            QCOMPARE(session->Delete({1, 2, 3}).size(), std::size_t(3));
            QCOMPARE(session->Quit(), QuitOutcome::Confirmed);
            left = first.MailServer().MessageCount();
        }
        DemoMode second(clock.today);
        QCOMPARE(left, DemoMessages(clock.today).size() - 3);
        QCOMPARE(second.MailServer().MessageCount(), DemoMessages(clock.today).size());
        // A password of its own for each run.
        QCOMPARE(firstPassword.size(), std::size_t(32));
        QVERIFY(*second.Store().LookupPassword(AccountFor("pop3", DemoUserId, second.Server())) !=
                firstPassword);
    }
};

SEALGATE_TEST_MAIN(DemoWindowTest)
#include "demo_window_test.moc"
