// Changed lists that cannot be saved on the way out: Exit tells which file and why and lets
// the user try again, quit all the same or stay; the end of the session logs them and goes.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "app/main_window.h"
#include "app/sealgate_application.h"
#include "app_test_support.h"

namespace {

const QString NotSavedBox = QStringLiteral("listsNotSavedBox");

// sender.lst holds an entry the file has not, and a folder now stands where the file was, so
// its save fails for root as for anyone.
MainWindow& StartWithUnsavableSenders(Program& p) {
    p.trayAvailable = true;
    p.Configure("ann", "pw");
    MainWindow& w = p.Start();
    if (!p.WaitForPass())
        QTest::qFail("the first pass did not end", __FILE__, __LINE__);
    w.endLoop = [] {};
    w.Core().AddSender("new@x.org");
    QFile::remove(p.Path(QStringLiteral("sender.lst")));
    QDir(p.dir.path()).mkdir(QStringLiteral("sender.lst"));
    return w;
}

} // namespace

class ExitSaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ModalDriver> driver_;

    // Answers Save to the question about unsaved lists, and hands the failure box to
    // onFailure; returns the failure boxes' texts.
    std::shared_ptr<QStringList> AnswerBoxes(const std::function<void(QMessageBox*)>& onFailure) {
        auto texts = std::make_shared<QStringList>();
        driver_->OnBox = [texts, onFailure](QMessageBox* box) {
            if (box->objectName() == QLatin1String("unsavedListsBox")) {
                box->button(QMessageBox::Save)->click();
            } else if (box->objectName() == NotSavedBox) {
                *texts << box->text();
                onFailure(box);
            }
        };
        return texts;
    }

private slots:
    void initTestCase() { driver_ = std::make_unique<ModalDriver>(); }
    void init() { driver_->Reset(); }
    void cleanup() {
        driver_->OnBox = nullptr;
        QVERIFY2(driver_->Problems.isEmpty(), qPrintable(driver_->Problems.join(", ")));
    }

    void exitWhenAListCannotBeSaved_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("quit anyway") << "quit" << true;
        QTest::newRow("retry once the folder is gone") << "retry" << true;
        QTest::newRow("cancel") << "cancel" << false;
    }

    // The box names the file and the system's reason, and the answer is honoured; the
    // failure is in filter.log either way.
    void exitWhenAListCannotBeSaved() {
        QFETCH(QString, answer);
        QFETCH(bool, ends);
        Program p;
        MainWindow& w = StartWithUnsavableSenders(p);
        int failures = 0;
        const auto texts = AnswerBoxes([&](QMessageBox* box) {
            ++failures;
            if (answer == QLatin1String("quit")) {
                box->findChild<QAbstractButton*>(QStringLiteral("quitAnywayButton"))->click();
            } else if (answer == QLatin1String("retry")) {
                QDir(p.dir.path()).rmdir(QStringLiteral("sender.lst"));
                box->button(QMessageBox::Retry)->click();
            } else {
                box->button(QMessageBox::Cancel)->click();
            }
        });
        w.onQuit();
        QCOMPARE(failures, 1);
        QVERIFY2(texts->at(0).contains(p.Path(QStringLiteral("sender.lst"))) &&
                     texts->at(0).contains(QLatin1String("Is a directory")),
                 qPrintable(texts->at(0)));
        QCOMPARE(w.QuitRequested(), ends);
        QCOMPARE(w.Tray().IsVisible(), !ends);
        QCOMPARE(w.Core().HasUnsavedChanges(), answer != QLatin1String("retry"));
        if (answer == QLatin1String("retry"))
            QCOMPARE(p.Read(QStringLiteral("sender.lst")), QByteArray("new@x.org\r\n"));
        const QByteArray log = p.Read(QStringLiteral("filter.log"));
        QVERIFY2(log.contains("lists: not saved: " + QFile::encodeName(p.Path("sender.lst"))),
                 log.constData());
    }

    // A read-only list in a read-only data directory: the box says so, Quit Anyway ends.
    void exitWithAReadOnlyDataDirectory() {
        if (RanAsNobody("exitWithAReadOnlyDataDirectory"))
            return;
        Program p;
        p.trayAvailable = true;
        p.Configure("ann", "pw");
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        w.endLoop = [] {};
        w.Core().AddSender("new@x.org");
        const QByteArray dir = QFile::encodeName(p.dir.path());
        const QByteArray senders = QFile::encodeName(p.Path(QStringLiteral("sender.lst")));
        QVERIFY(::chmod(senders.constData(), 0444) == 0);
        QVERIFY(::chmod(dir.constData(), 0555) == 0);
        const auto texts = AnswerBoxes([](QMessageBox* box) {
            box->findChild<QAbstractButton*>(QStringLiteral("quitAnywayButton"))->click();
        });
        w.onQuit();
        ::chmod(dir.constData(), 0700);
        QCOMPARE(texts->size(), 1);
        QVERIFY2(texts->at(0).contains(p.Path(QStringLiteral("sender.lst"))) &&
                     texts->at(0).contains(QLatin1String("read-only")),
                 qPrintable(texts->at(0)));
        QVERIFY(w.QuitRequested());
        QCOMPARE(p.Read(QStringLiteral("sender.lst")), QByteArray());
    }

    // The end of the session asks nothing: the failure goes to filter.log and the process
    // ends at once.
    void sessionEndLogsAListNotSaved() {
        Program p;
        MainWindow& w = StartWithUnsavableSenders(p);
        w.onCloseRequested();
        QCOMPARE(p.endCalls, 1);
        QCOMPARE(p.endCode, 0);
        QVERIFY2(driver_->Boxes.isEmpty(), qPrintable(driver_->Boxes.join(" | ")));
        const QByteArray log = p.Read(QStringLiteral("filter.log"));
        QVERIFY2(log.contains("lists: not saved: " + QFile::encodeName(p.Path("sender.lst")) +
                              ": cannot replace: Is a directory"),
                 log.constData());
    }
};

SEALGATE_TEST_MAIN(ExitSaveTest)
#include "exit_save_test.moc"
