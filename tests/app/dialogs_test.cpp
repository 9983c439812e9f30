// The dialogs through their openers: how each way of ending a dialog reaches the opener
// (Accepted), Enter and Escape, the close box, and the Browse button's save-file dialog.
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <map>

#include "app_test_support.h"
#include "createstmpfrm.h"
#include "helpfrm.h"
#include "maillistfrm.h"
#include "senderfrm.h"
#include "stampconfigfrm.h"
#include "userinfofrm.h"

namespace {

std::map<std::string, QString> Seen;

// One dialog as its opener uses it: how to open it, what to type (two different entries),
// the field Enter and Escape are pressed in, and what in the program shows its effect.
struct DialogUse {
    const char* title;
    std::function<void(Tmainform&)> open;
    std::function<void(TConfirmDialog*, int variant)> fill;
    std::function<QWidget*(TConfirmDialog*)> field;
    std::function<QString(Program&)> effect;
};

void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

const std::vector<DialogUse>& Uses() {
    static const std::vector<DialogUse> uses{
        {"Add Trusted Sender", [](Tmainform& w) { w.AddTrustedSender1Click(); },
         [](TConfirmDialog* d, int v) {
             Type(qobject_cast<Tsenderform*>(d)->sendertext, v ? "two@x.org" : "one@x.org");
         },
         [](TConfirmDialog* d) { return qobject_cast<Tsenderform*>(d)->sendertext; },
         [](Program& p) { return ListTexts(p.W().senderlist).join(','); }},
        {"Add Mailing List", [](Tmainform& w) { w.AddMailingList1Click(); },
         [](TConfirmDialog* d, int v) {
             Type(qobject_cast<Tmailinglistform*>(d)->mailinglisttext,
                  v ? "two@lists.org" : "one@lists.org");
         },
         [](TConfirmDialog* d) { return qobject_cast<Tmailinglistform*>(d)->mailinglisttext; },
         [](Program& p) { return ListTexts(p.W().mailinglist).join(','); }},
        {"Create Own Stamp", [](Tmainform& w) { w.CreateOwnStamp1Click(); },
         [](TConfirmDialog* d, int v) {
             Type(qobject_cast<Tcreatestampform*>(d)->ownstamptext, v ? "TWO" : "ONE");
         },
         [](TConfirmDialog* d) { return qobject_cast<Tcreatestampform*>(d)->ownstamptext; },
         [](Program& p) { return ListTexts(p.W().stampList).join(','); }},
        {"User Information", [](Tmainform& w) { w.UserInformation1Click(); },
         [](TConfirmDialog* d, int v) {
             auto* f = qobject_cast<Tuserinfoform*>(d);
             Type(f->userid, v ? "dora" : "dave");
             ClickRadio(f->timersetting->Item(v ? 6 : 1));
         },
         [](TConfirmDialog* d) { return qobject_cast<Tuserinfoform*>(d)->popserver; },
         [](Program& p) {
             return QString::fromUtf8(p.Read(QStringLiteral("userinfo.cfg"))) + '|' +
                    p.W().edt_username->text() + '|' + p.W().timersettingtext->text();
         }},
        {"Stamp Configuration", [](Tmainform& w) { w.StampConfiguration1Click(); },
         [](TConfirmDialog* d, int v) {
             auto* f = qobject_cast<Tstampconfigform*>(d);
             ClickRadio(f->stampsize->Item(v ? 2 : 1));
             Type(f->signaturefiletext, v ? "two.txt" : "one.txt");
         },
         [](TConfirmDialog* d) { return qobject_cast<Tstampconfigform*>(d)->signaturefiletext; },
         [](Program& p) { return QString::fromUtf8(p.Read(QStringLiteral("stmpinfo.cfg"))); }},
    };
    return uses;
}

enum class Way { OkButton, Enter, CancelButton, Escape, CloseBox };

void End(TConfirmDialog* d, QWidget* field, Way way) {
    switch (way) {
    case Way::OkButton:
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
        break;
    case Way::Enter:
        QTest::keyClick(field, Qt::Key_Return);
        break;
    case Way::CancelButton:
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
        break;
    case Way::Escape:
        QTest::keyClick(field, Qt::Key_Escape);
        break;
    case Way::CloseBox:
        d->windowHandle()->close();
        break;
    }
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ModalDriver> driver_;

    // A window whose passes find nothing on 127.0.0.1:110, so no error report interferes.
    Tmainform& Start(Program& p) {
        p.Configure("ann", "pw");
        return p.Start();
    }

    // Opens the dialog through its opener and ends it by way after typing variant.
    void Use(Program& p, const DialogUse& use, int variant, Way way) {
        driver_->Expect<TConfirmDialog>(QLatin1String(use.title),
                                        [&use, variant, way](TConfirmDialog* d) {
                                            use.fill(d, variant);
                                            End(d, use.field(d), way);
                                            Seen["still shown"] = d->isVisible() ? "yes" : "no";
                                            if (d->isVisible())
                                                d->reject();
                                        });
        use.open(p.W());
    }

private slots:
    void initTestCase() { driver_ = std::make_unique<ModalDriver>(); }

    void init() {
        Seen.clear();
        driver_->Reset();
    }

    void cleanup() {
        QVERIFY2(driver_->Problems.isEmpty(), qPrintable(driver_->Problems.join(", ")));
        QVERIFY2(driver_->AllStepsTaken(), "a dialog the test expected never opened");
        QVERIFY2(driver_->Boxes.isEmpty(), qPrintable(driver_->Boxes.join(" | ")));
    }

    void waysToEnd_data() {
        QTest::addColumn<int>("use");
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("accepted");
        const std::vector<std::tuple<const char*, Way, bool>> ways{
            {"confirming button", Way::OkButton, true},
            {"Enter in a field", Way::Enter, true},
            {"Cancel", Way::CancelButton, false},
            {"Escape", Way::Escape, false},
            {"close box after an earlier confirm", Way::CloseBox, false},
        };
        for (std::size_t u = 0; u < Uses().size(); ++u)
            for (const auto& [name, way, accepted] : ways)
                QTest::addRow("%s: %s", Uses()[u].title, name)
                    << static_cast<int>(u) << static_cast<int>(way) << accepted;
    }

    void waysToEnd() {
        QFETCH(int, use);
        QFETCH(int, way);
        QFETCH(bool, accepted);
        const DialogUse& u = Uses()[static_cast<std::size_t>(use)];
        const Way how = static_cast<Way>(way);
        Program p;
        Start(p);
        if (how == Way::CloseBox) {
            // The close box must not keep the yes of the dialog's previous closing.
            Use(p, u, 0, Way::OkButton);
        }
        const QString before = u.effect(p);
        Use(p, u, 1, how);
        QCOMPARE(Seen["still shown"], QStringLiteral("no"));
        const QString after = u.effect(p);
        if (accepted)
            QVERIFY2(after != before, qPrintable(after));
        else
            QCOMPARE(after, before);
    }

    void acceptedFlag() {
        Program p;
        Tmainform& w = Start(p);
        QVERIFY(!w.senderform->Accepted);
        Use(p, Uses()[0], 0, Way::Enter);
        QVERIFY(w.senderform->Accepted);
        Use(p, Uses()[0], 1, Way::CloseBox);
        QVERIFY(!w.senderform->Accepted);
        Use(p, Uses()[0], 1, Way::OkButton);
        QVERIFY(w.senderform->Accepted);
        Use(p, Uses()[0], 1, Way::Escape);
        QVERIFY(!w.senderform->Accepted);
        QCOMPARE(ListTexts(w.senderlist), (QStringList{"one@x.org", "two@x.org"}));
    }

    // What the user types is taken as UTF-8, and the core's bytes are shown as UTF-8.
    void utf8Texts() {
        Program p;
        Tmainform& w = Start(p);
        driver_->Expect<Tsenderform>(QStringLiteral("Add Trusted Sender"), [](Tsenderform* f) {
            // Key presses carrying their text, as a keyboard layout delivers them.
            for (const QChar c : QStringLiteral("J\u00f6rg@Stra\u00dfe.example")) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(f->sendertext, &press);
            }
            QTest::mouseClick(f->OkButton, Qt::LeftButton);
        });
        w.AddTrustedSender1Click();
        QCOMPARE(ListTexts(w.senderlist),
                 QStringList{QStringLiteral("j\u00f6rg@stra\u00dfe.example")});
        w.SaveSendersList1Click();
        QCOMPARE(p.Read(QStringLiteral("sender.lst")), QByteArray("j\xc3\xb6rg@stra\xc3\x9f"
                                                                  "e.example\r\n"));
    }

    void aboutBox_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("closes");
        QTest::newRow("OK") << "OK" << true;
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("close box") << "close box" << true;
        QTest::newRow("Escape does nothing") << "Escape" << false;
    }

    void aboutBox() {
        QFETCH(QString, way);
        QFETCH(bool, closes);
        Program p;
        Tmainform& w = Start(p);
        driver_->Expect<Thelpform>(QStringLiteral("About Sealgate 1.4"), [way](Thelpform* f) {
            if (way == QLatin1String("OK"))
                QTest::mouseClick(f->OkButton, Qt::LeftButton);
            else if (way == QLatin1String("Enter"))
                QTest::keyClick(f, Qt::Key_Return);
            else if (way == QLatin1String("Escape"))
                QTest::keyClick(f, Qt::Key_Escape);
            else
                f->windowHandle()->close();
            Seen["closed"] = f->isVisible() ? "no" : "yes";
            if (f->isVisible())
                QTest::mouseClick(f->OkButton, Qt::LeftButton);
        });
        w.About1Click();
        QCOMPARE(Seen["closed"], closes ? QStringLiteral("yes") : QStringLiteral("no"));
        QVERIFY(!w.helpform->isVisible());
        QVERIFY(!w.helpform->AboutShowing);
    }

    // A reopened dialog shows what its opener sets, not what was typed and cancelled.
    void reopenedDialogShowsSettings() {
        Program p;
        Tmainform& w = Start(p);
        Use(p, Uses()[3], 0, Way::CancelButton);
        Use(p, Uses()[4], 0, Way::CancelButton);
        driver_->Expect<Tuserinfoform>(QStringLiteral("User Information"), [](Tuserinfoform* f) {
            Seen["userid"] = f->userid->text();
            Seen["timer"] = QString::number(f->timersetting->ItemIndex());
            f->reject();
        });
        w.UserInformation1Click();
        driver_->Expect<Tstampconfigform>(
            QStringLiteral("Stamp Configuration"), [](Tstampconfigform* f) {
                Seen["size"] = QString::number(f->stampsize->ItemIndex());
                f->reject();
            });
        w.StampConfiguration1Click();
        QCOMPARE(Seen["userid"], QStringLiteral("ann"));
        QCOMPARE(Seen["timer"], QStringLiteral("3"));
        QCOMPARE(Seen["size"], QStringLiteral("3"));
    }

    void browse_data() {
        QTest::addColumn<bool>("chooseFile");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("file chosen, Stamp Configuration cancelled") << true << false;
        QTest::newRow("file chosen, confirmed") << true << true;
        QTest::newRow("save-file dialog cancelled, confirmed") << false << true;
    }

    void browse() {
        QFETCH(bool, chooseFile);
        QFETCH(bool, confirm);
        Program p;
        p.Write(QStringLiteral("stmpinfo.cfg"), "3\r\n3\r\nkept.txt\r\n");
        Tmainform& w = Start(p);
        const QString chosen = p.Path(QStringLiteral("chosen.sig"));

        driver_->Expect<Tstampconfigform>(
            QStringLiteral("Stamp Configuration"), [confirm](Tstampconfigform* f) {
                Seen["before"] = f->signaturefiletext->text();
                QTest::mouseClick(f->Browse, Qt::LeftButton);
                Seen["after"] = f->signaturefiletext->text();
                QTest::mouseClick(confirm ? f->OkButton : f->CancelButton, Qt::LeftButton);
            });
        driver_->Expect<QFileDialog>(QStringLiteral("*"), [chooseFile, chosen](QFileDialog* d) {
            if (!chooseFile) {
                d->reject();
                return;
            }
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                Seen["problem"] = "no file name field";
                d->reject();
                return;
            }
            name->setText(chosen);
            QMetaObject::invokeMethod(d, "accept");
        });
        w.StampConfiguration1Click();
        QCOMPARE(Seen["problem"], QString());
        QCOMPARE(Seen["after"], chooseFile ? chosen : Seen["before"]);
        // Browse only picks a name: no file is created.
        QVERIFY(!p.Exists(QStringLiteral("chosen.sig")));
        const QByteArray file = p.Read(QStringLiteral("stmpinfo.cfg"));
        if (!confirm)
            QCOMPARE(file, QByteArray("3\r\n3\r\nkept.txt\r\n"));
        else
            QCOMPARE(file, "3\r\n3\r\n" + (chooseFile ? chosen : Seen["before"]).toUtf8() + "\r\n");

        if (chooseFile) {
            // The save-file dialog offers the name chosen last time.
            driver_->Expect<Tstampconfigform>(QStringLiteral("Stamp Configuration"),
                                              [](Tstampconfigform* f) {
                                                  QTest::mouseClick(f->Browse, Qt::LeftButton);
                                                  f->reject();
                                              });
            driver_->Expect<QFileDialog>(QStringLiteral("*"), [](QFileDialog* d) {
                auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                Seen["offered"] = name ? d->directory().filePath(name->text()) : QString();
                d->reject();
            });
            w.StampConfiguration1Click();
            QCOMPARE(Seen["offered"], chosen);
        }
    }
};

SEALGATE_TEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
