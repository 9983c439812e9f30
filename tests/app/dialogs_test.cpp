// The dialogs through their openers: how each way of ending a dialog reaches the opener
// (Accepted), Enter and Escape, the close box, and the Browse button's save-file dialog.
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <map>

#include "app_test_support.h"
#include "app/createstmpfrm.h"
#include "app/helpfrm.h"
#include "app/maillistfrm.h"
#include "app/senderfrm.h"
#include "app/stampconfigfrm.h"
#include "app/ui_common.h"
#include "app/userinfofrm.h"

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

// The six dialogs: caption and client area (at 120 ppi).
struct WindowRow {
    const char* title;
    std::function<QDialog*(Tmainform&)> dialog;
    int w, h;
};

const std::vector<WindowRow>& WindowRows() {
    static const std::vector<WindowRow> rows{
        {"Add Trusted Sender", [](Tmainform& m) { return m.senderform.get(); }, 315, 146},
        {"Add Mailing List", [](Tmainform& m) { return m.mailinglistform.get(); }, 316, 149},
        {"User Information", [](Tmainform& m) { return m.userinfoform.get(); }, 553, 385},
        {"Stamp Configuration", [](Tmainform& m) { return m.stampconfigform.get(); }, 398, 386},
        {"Create Own Stamp", [](Tmainform& m) { return m.createstampform.get(); }, 317, 146},
        {"About Sealgate 1.4", [](Tmainform& m) { return m.helpform.get(); }, 520, 336},
    };
    return rows;
}

// One control of a dialog: where it lies (relative to its frame, if in one) and its text.
struct ControlRow {
    const char* name;
    std::function<QWidget*(Tmainform&)> control;
    int x, y, w, h;
    const char* text;
};

QString TextOf(QWidget* widget) {
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    return QStringLiteral("?");
}

const std::vector<ControlRow>& ControlRows() {
    using M = Tmainform;
    static const std::vector<ControlRow> rows{
        {"sender: frame", [](M& m) { return m.senderform->frame; }, 8, 8, 297, 81,
         "Sender's Email Address "},
        {"sender: sendertext", [](M& m) { return m.senderform->sendertext; }, 16, 32, 265, 24, ""},
        {"sender: Add", [](M& m) { return m.senderform->OkButton; }, 32, 104, 113, 33, "Add"},
        {"sender: Cancel", [](M& m) { return m.senderform->CancelButton; }, 168, 104, 113, 33,
         "Cancel"},
        {"list: frame", [](M& m) { return m.mailinglistform->frame; }, 8, 8, 297, 81,
         "Mailing List Address"},
        {"list: mailinglisttext", [](M& m) { return m.mailinglistform->mailinglisttext; }, 16, 32,
         265, 24, ""},
        {"list: Add", [](M& m) { return m.mailinglistform->OkButton; }, 32, 104, 113, 33, "Add"},
        {"list: Cancel", [](M& m) { return m.mailinglistform->CancelButton; }, 168, 104, 121, 33,
         "Cancel"},
        {"user: frame", [](M& m) { return m.userinfoform->frame; }, 8, 8, 353, 153,
         "Enter Your Information:"},
        {"user: userid", [](M& m) { return m.userinfoform->userid; }, 112, 24, 217, 24, "ann"},
        {"user: popserver", [](M& m) { return m.userinfoform->popserver; }, 112, 104, 217, 24,
         "127.0.0.1"},
        {"user: timersetting", [](M& m) { return m.userinfoform->timersetting; }, 376, 8, 169, 225,
         "Timer Settings:"},
        {"user: operationsetting", [](M& m) { return m.userinfoform->operationsetting; }, 8, 240,
         537, 89, "Type of Operation:"},
        {"user: OK", [](M& m) { return m.userinfoform->OkButton; }, 312, 344, 113, 33, "OK"},
        {"user: Cancel", [](M& m) { return m.userinfoform->CancelButton; }, 432, 344, 113, 33,
         "Cancel"},
        {"stamp config: stampsize", [](M& m) { return m.stampconfigform->stampsize; }, 8, 8, 153,
         249, "Stamp Size"},
        {"stamp config: expirydate", [](M& m) { return m.stampconfigform->expirydate; }, 176, 8,
         217, 249, "Expiry Date"},
        {"stamp config: frame", [](M& m) { return m.stampconfigform->frame; }, 8, 272, 385, 57,
         "Signature File"},
        {"stamp config: Browse", [](M& m) { return m.stampconfigform->Browse; }, 272, 24, 105, 25,
         "Browse..."},
        {"stamp config: OK", [](M& m) { return m.stampconfigform->OkButton; }, 184, 344, 99, 33,
         "OK"},
        {"stamp config: Cancel", [](M& m) { return m.stampconfigform->CancelButton; }, 296, 344, 97,
         33, "Cancel"},
        {"own stamp: frame", [](M& m) { return m.createstampform->frame; }, 8, 8, 297, 81, "Stamp"},
        {"own stamp: ownstamptext", [](M& m) { return m.createstampform->ownstamptext; }, 24, 32,
         249, 24, ""},
        {"own stamp: Add", [](M& m) { return m.createstampform->OkButton; }, 32, 104, 113, 33,
         "Add"},
        {"own stamp: Cancel", [](M& m) { return m.createstampform->CancelButton; }, 168, 104, 113,
         33, "Cancel"},
        {"about: frame", [](M& m) { return m.helpform->frame; }, 8, 8, 505, 281, "About..."},
        {"about: picture", [](M& m) { return m.helpform->picture; }, 8, 16, 97, 97, ""},
        {"about: title", [](M& m) { return m.helpform->title; }, 112, 24, 385, 33,
         "SEALGATE 1.4 User Authentication System for Email"},
        {"about: OK", [](M& m) { return m.helpform->OkButton; }, 208, 296, 105, 33, "OK"},
    };
    return rows;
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

    void dialogWindows_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < WindowRows().size(); ++i)
            QTest::newRow(WindowRows()[i].title) << static_cast<int>(i);
    }

    // Caption, fixed client area, close box only, font, and centred on the screen also when
    // the main window was moved away.
    void dialogWindows() {
        QFETCH(int, row);
        const WindowRow& r = WindowRows()[static_cast<std::size_t>(row)];
        Program p;
        Tmainform& w = Start(p);
        QDialog* d = r.dialog(w);
        QCOMPARE(d->windowTitle(), QLatin1String(r.title));
        QCOMPARE(d->minimumSize(), QSize(Px(r.w), Px(r.h)));
        QCOMPARE(d->maximumSize(), QSize(Px(r.w), Px(r.h)));
        const Qt::WindowFlags flags = d->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(d->font().pixelSize(), Px(13));

        w.move(w.pos() + QPoint(Px(200), Px(150)));
        driver_->Expect(QLatin1String(r.title), [](QDialog* shown) {
            Seen["centre"] = QStringLiteral("%1,%2")
                                 .arg(shown->geometry().center().x())
                                 .arg(shown->geometry().center().y());
            shown->reject();
        });
        if (d == w.helpform.get())
            w.About1Click();
        else
            for (const DialogUse& use : Uses())
                if (QLatin1String(use.title) == QLatin1String(r.title))
                    use.open(w);
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        const QStringList at = Seen["centre"].split(QLatin1Char(','));
        QCOMPARE(at.size(), 2);
        QVERIFY2(std::abs(at[0].toInt() - centre.x()) <= 2 &&
                     std::abs(at[1].toInt() - centre.y()) <= 2,
                 qPrintable(Seen["centre"]));
    }

    void dialogControls_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < ControlRows().size(); ++i)
            QTest::newRow(ControlRows()[i].name) << static_cast<int>(i);
    }

    void dialogControls() {
        QFETCH(int, row);
        const ControlRow& r = ControlRows()[static_cast<std::size_t>(row)];
        Program p;
        Tmainform& w = Start(p);
        // The openers fill the fields they own.
        driver_->Expect(QStringLiteral("User Information"), [](QDialog* d) { d->reject(); });
        w.UserInformation1Click();
        QWidget* control = r.control(w);
        QVERIFY(control);
        QCOMPARE(control->geometry(), QRect(Px(r.x), Px(r.y), Px(r.w), Px(r.h)));
        QCOMPARE(Plain(TextOf(control)), QLatin1String(r.text));
    }

    // Buttons and items of the radio groups, in their order; Enter and Escape keys.
    void dialogButtons() {
        Program p;
        Tmainform& w = Start(p);
        auto items = [](TRadioGroup* g) {
            QStringList texts;
            for (int i = 0; i < g->Count(); ++i)
                texts << Plain(g->Item(i)->text());
            return texts;
        };
        QCOMPARE(items(w.userinfoform->timersetting),
                 (QStringList{"1 Minute", "2 Minutes", "5 Minutes", "10 Minutes", "15 Minutes",
                              "30 Minutes", "60 Minutes"}));
        QCOMPARE(items(w.userinfoform->operationsetting),
                 (QStringList{"Normal - Display only rejected headers, delete them from server",
                              "Read-only - Display all headers, don't delete any email"}));
        QCOMPARE(items(w.stampconfigform->stampsize),
                 (QStringList{"5 characters", "6 characters", "7 characters", "8 characters"}));
        QCOMPARE(items(w.stampconfigform->expirydate),
                 (QStringList{"Tomorrow", "1 Week from Today", "30 Days (1 Month)",
                              "90 Days (3 Months)", "180 Days (6 Months)", "364 Days (1 Year)"}));
        QCOMPARE(w.userinfoform->password->echoMode(), QLineEdit::Password);
        for (TConfirmDialog* d : std::initializer_list<TConfirmDialog*>{
                 w.senderform.get(), w.mailinglistform.get(), w.userinfoform.get(),
                 w.stampconfigform.get(), w.createstampform.get()}) {
            QVERIFY2(d->OkButton->isDefault(), qPrintable(d->windowTitle()));
            QVERIFY(!d->OkButton->icon().isNull() && !d->CancelButton->icon().isNull());
        }
        QVERIFY(w.helpform->OkButton->isDefault());
        QVERIFY(!w.helpform->findChild<QPushButton*>(QStringLiteral("CancelButton")));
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
