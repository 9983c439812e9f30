// The main window as a person uses it: start-up, every command through its button or menu
// item, the timers, the tray icon and the ways out. Passes go to a private Dovecot.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <cstring>
#include <map>

#include "app/about_dialog.h"
#include "app/stamp_config_dialog.h"
#include "app/text_entry_dialog.h"
#include "app/ui_common.h"
#include "app/user_info_dialog.h"
#include "app_test_support.h"
#include "core/auto_filter_timer.h"
#include "core/settings.h"
#include "fixtures/dovecot_server.h"

namespace {

// What the dialog steps saw, read by the checks once the dialog has closed.
std::map<std::string, QString> Seen;

using Trigger = std::function<void(MainWindow&)>;

// A button is named by pointer to member, since the command table is built once while each command
// row starts a window of its own: the widget is looked up in the window handed in when the trigger
// runs. The click is a real mouse click in the middle of the button, so the button's own signal
// has to be connected for the operation to happen.
Trigger Click(QPushButton* MainWindowWidgets::*button) {
    return [button](MainWindow& w) { QTest::mouseClick(w.Ui().*button, Qt::LeftButton); };
}

// Finds a menu bar item by its English texts and triggers the action directly, without opening the
// menu. The two pointers are kept as they are until the trigger runs, so they must point to text
// that lives that long, as string literals do. If the item is missing, QVERIFY2 records the
// failure and leaves only this lambda; commands() therefore asks currentTestFailed() after the
// trigger.
Trigger Menu(const char* menu, const char* item) {
    return [menu, item](MainWindow& w) {
        QAction* action = MenuItem(w, QLatin1String(menu), QLatin1String(item));
        QVERIFY2(action, item);
        action->trigger();
    };
}

// The same for a pop-up menu, picked by pointer to member from Menus(). The menu is not shown
// here; that a right click opens the right one is checked in menusAndPopups.
Trigger Popup(QMenu* MainWindowMenus::*menu, const char* item) {
    return [menu, item](MainWindow& w) {
        QAction* action = PopupItem(w.Menus().*menu, QLatin1String(item));
        QVERIFY2(action, item);
        action->trigger();
    };
}

// The tray icon's menu is reached through Tray().Menu(), so these triggers work whether or not the
// test machine has a notification area to click in.
Trigger TrayMenu(const char* item) {
    return [item](MainWindow& w) {
        QAction* action = PopupItem(w.Tray().Menu(), QLatin1String(item));
        QVERIFY2(action, item);
        action->trigger();
    };
}

// One command's expected effect, apart from the way it was started, so that a button, a menu item
// and a pop-up item can share it. commands() runs the members in order: arrange, dialogs, then the
// trigger, then check.
struct Operation {
    // Brings the started program into the state the command needs. It may be nullptr, which gives
    // an empty function that commands() skips.
    std::function<void(Program&)> arrange;
    // Tells the driver which dialogs to expect and what to do in them. This has to happen before
    // the trigger, because a modal dialog keeps the trigger from returning until something closes
    // it. It may be nullptr as well.
    std::function<void(Program&, ModalDriver&)> dialogs;
    // Runs once the pass, if any, has ended and the dialogs are closed. commands() calls it
    // without asking whether it is set, so an operation has to give one.
    std::function<void(Program&)> check;
    // The desktop has a notification area (hiding the window is then allowed).
    bool tray = false;
};

// The question is compared as a whole with the texts the driver collected, so a changed word or
// line break in the program's message must be changed here too.
const QString UnsavedQuestion = QStringLiteral(
    "The trusted lists have changes that are not saved.\nSave them before quitting?");

// Stamp settings at size index 3 and expiry index 3 give eight characters and a day three months
// after the test clock's. The character class has no 0, so a stamp with a zero in it does not
// match.
const QRegularExpression StampShape(QStringLiteral("^[A-Z1-9]{8} 03/22/2027$"));

// The auto-filter is stopped first because StartConfigured leaves it running with the same
// interval. Without that the timer would be active whatever the command did, and the check on it
// would prove nothing.
const Operation StartAuto{[](Program& p) {
                              p.W().onStopAutoFilter();
                              // A time text set after the first pass ties the label checked below
                              // to the pass that this command starts.
                              p.clock.timeText = "08:15:00";
                          },
                          nullptr,
                          [](Program& p) {
                              QVERIFY(p.W().AutoFilterTimer()->isActive());
                              // Timer index 3 means 10 minutes: 10 * 60 * 1000 = 600000 ms.
                              QCOMPARE(p.W().AutoFilterTimer()->interval(), 600000);
                              // With the auto-filter on, the status ends in waiting for the next
                              // pass. The manual pass below, with the timer off, ends in
                              // "Disconnected" instead.
                              QCOMPARE(p.W().Ui().statusLabel->text(),
                                       QStringLiteral("Finished Filtering... Waiting..."));
                              QCOMPARE(p.W().Ui().lastFilteredLabel->text(),
                                       QStringLiteral("Last Filtered at 08:15:00"));
                          }};

// No arrange step is needed, since StartConfigured leaves the auto-filter running and there is
// something to stop.
const Operation StopAuto{nullptr, nullptr, [](Program& p) {
                             QVERIFY(!p.W().AutoFilterTimer()->isActive());
                             QCOMPARE(p.W().Ui().statusLabel->text(),
                                      QStringLiteral("Auto-Filter Stopped..."));
                         }};

const Operation Manual{
    [](Program& p) {
        // Stopped first so that the check can tell that a manual pass runs without switching the
        // auto-filter back on.
        p.W().onStopAutoFilter();
        p.clock.timeText = "08:16:00";
    },
    nullptr,
    [](Program& p) {
        QVERIFY(!p.W().AutoFilterTimer()->isActive());
        QCOMPARE(p.W().Ui().statusLabel->text(), QStringLiteral("Disconnected"));
        // init() emptied the mailbox before this row, so the pass connects and finds nothing: zero
        // messages, zero deleted.
        QCOMPARE(p.W().Ui().countLabel->text(), QStringLiteral("0 email(s), 0 deleted."));
        QCOMPARE(p.W().Ui().lastFilteredLabel->text(), QStringLiteral("Last Filtered at 08:16:00"));
    }};

// One stamp from an empty list: it enters the list, takes the expected shape and becomes the
// selected one.
const Operation Generate{nullptr, nullptr, [](Program& p) {
                             const QStringList stamps = ListTexts(p.W().Ui().stampList);
                             QCOMPARE(stamps.size(), 1);
                             QVERIFY2(StampShape.match(stamps[0]).hasMatch(),
                                      qPrintable(stamps[0]));
                             QCOMPARE(p.W().Ui().selectedStampField->text(), stamps[0]);
                             // Generating changes the list in memory; the file stays empty until
                             // Save Stamp List, which SaveStamps checks.
                             QCOMPARE(p.Read(QStringLiteral("stamp.lst")), QByteArray());
                         }};

// The dialog object lives as long as the window and is opened again and again, so a text is
// planted in its field beforehand. The step then records what the field holds on opening, which
// must be nothing.
const Operation CreateOwn{
    [](Program& p) { p.W().ownStampDialog->Field()->setText(QStringLiteral("left over")); },
    [](Program&, ModalDriver& d) {
        d.Expect<TextEntryDialog>(QStringLiteral("Create Own Stamp"), [](TextEntryDialog* f) {
            Seen["before"] = f->Field()->text();
            // Typed with spaces at both ends: "  MyOwn9 " has to arrive in the list as "MyOwn9".
            // The capitals stay, unlike in the address lists, and no expiry date is added to a
            // stamp of the user's own.
            QTest::keyClicks(f->Field(), QStringLiteral("  MyOwn9 "));
            QTest::mouseClick(f->OkButton(), Qt::LeftButton);
        });
    },
    [](Program& p) {
        QCOMPARE(Seen["before"], QString());
        const QStringList stamps = ListTexts(p.W().Ui().stampList);
        QCOMPARE(stamps.size(), 1);
        QCOMPARE(stamps[0], QStringLiteral("MyOwn9"));
        QCOMPARE(p.W().Ui().selectedStampField->text(), stamps[0]);
    }};

// Two stamps are made and the first row is clicked, so the stamp to be deleted is not simply the
// one made last. Deleting must follow the click and leave the other stamp.
const Operation DeleteStamp{[](Program& p) {
                                p.W().onGenerateStamp();
                                p.W().onGenerateStamp();
                                ClickRow(p.W().Ui().stampList, 0);
                                // Both texts are noted here because the entry is gone by the time
                                // the check runs. The check compares them first, so a click that
                                // did not reach the selected-stamp field shows up as its own
                                // failure.
                                Seen["picked"] = p.W().Ui().stampList->item(0)->text();
                                Seen["shown"] = p.W().Ui().selectedStampField->text();
                            },
                            nullptr,
                            [](Program& p) {
                                QCOMPARE(Seen["shown"], Seen["picked"]);
                                const QStringList stamps = ListTexts(p.W().Ui().stampList);
                                QCOMPARE(stamps.size(), 1);
                                QVERIFY(!stamps.contains(Seen["picked"]));
                            }};

// Printing writes the selected stamp to the signature file, here signatur.txt, as one line ended
// by CR LF.
const Operation PrintStamp{[](Program& p) { p.W().onGenerateStamp(); }, nullptr,
                           [](Program& p) {
                               const QByteArray stamp =
                                   p.W().Ui().selectedStampField->text().toUtf8();
                               QCOMPARE(p.Read(QStringLiteral("signatur.txt")), stamp + "\r\n");
                               QVERIFY(p.Exists(QStringLiteral("sig1.txt")));
                               QVERIFY(p.Exists(QStringLiteral("sig2.txt")));
                           }};

// The file is compared byte for byte with the list's one entry, line end included, so any extra
// line or a missing CR would fail.
const Operation SaveStamps{[](Program& p) { p.W().onGenerateStamp(); }, nullptr,
                           [](Program& p) {
                               QCOMPARE(p.Read(QStringLiteral("stamp.lst")),
                                        p.W().Ui().stampList->item(0)->text().toUtf8() + "\r\n");
                           }};

// Add, Delete and Save for one of the two address lists.
struct AddressList {
    // Which list widget of the window shows these addresses; a pointer to member, so that one
    // description serves any window.
    QListWidget* MainWindowWidgets::*widget;
    // The file the list is saved to, in the program's directory.
    const char* file;
    // The Add dialog's title, by which the driver recognises the dialog when it opens.
    const char* title;
    std::function<void(MainWindow&, const QString&)> leaveText; // into the Add dialog's field
    // field and ok take the dialog the driver hands over, whereas leaveText reaches the window's
    // own dialog object before it is opened.
    std::function<QLineEdit*(QDialog*)> field;
    std::function<QPushButton*(QDialog*)> ok;
    // Puts an address straight into the core, past the dialog. The list box does not follow by
    // itself: the users of add call ShowState() before they click a row.
    std::function<void(FilterCore&, const char*)> add;
};

// The operations made from this object keep a reference to it, so it has to stay a constant of the
// namespace. The casts give null for another kind of dialog; the title above must therefore belong
// to a TextEntryDialog.
const AddressList Senders{
    &MainWindowWidgets::senderList,
    "sender.lst",
    "Add Trusted Sender",
    [](MainWindow& w, const QString& t) { w.senderDialog->Field()->setText(t); },
    [](QDialog* d) { return qobject_cast<TextEntryDialog*>(d)->Field(); },
    [](QDialog* d) { return qobject_cast<TextEntryDialog*>(d)->OkButton(); },
    [](FilterCore& c, const char* t) { c.AddSender(t); }};

// Differs from Senders in the list, the file, the title, the dialog and the core call. The shared
// operations below thus hold both address lists to the same rules.
const AddressList Lists{
    &MainWindowWidgets::mailingList,
    "maillist.lst",
    "Add Mailing List",
    [](MainWindow& w, const QString& t) { w.mailingListDialog->Field()->setText(t); },
    [](QDialog* d) { return qobject_cast<TextEntryDialog*>(d)->Field(); },
    [](QDialog* d) { return qobject_cast<TextEntryDialog*>(d)->OkButton(); },
    [](FilterCore& c, const char* t) { c.AddMailingList(t); }};

// Builds the Add operation for one list. The lambdas capture the description by reference and run
// long after this function has returned, so pass it Senders or Lists, not a temporary.
Operation AddTo(const AddressList& l) {
    return {[&l](Program& p) { l.leaveText(p.W(), QStringLiteral("left over")); },
            [&l](Program&, ModalDriver& d) {
                d.Expect(QLatin1String(l.title), [&l](QDialog* dialog) {
                    Seen["before"] = l.field(dialog)->text();
                    // Typed with spaces at both ends and mixed capitals; the list must show it
                    // trimmed and in lower case. A change to either rule shows in the check below.
                    QTest::keyClicks(l.field(dialog), QStringLiteral("  Bob@Example.COM "));
                    QTest::mouseClick(l.ok(dialog), Qt::LeftButton);
                });
            },
            [&l](Program& p) {
                QCOMPARE(Seen["before"], QString());
                QCOMPARE(ListTexts(p.W().Ui().*l.widget), QStringList{"bob@example.com"});
                // Adding is not saving.
                QCOMPARE(p.Read(QLatin1String(l.file)), QByteArray());
            }};
}

// Two addresses go in through the core and the second row is clicked. The first one must be all
// that is left, so deleting the wrong row or both rows fails.
Operation DeleteFrom(const AddressList& l) {
    return {
        [&l](Program& p) {
            l.add(p.W().Core(), "ann@x.org");
            l.add(p.W().Core(), "zed@x.org");
            // Brings the core's two addresses into the list box; without it ClickRow would have no
            // second row to click.
            p.W().ShowState();
            ClickRow(p.W().Ui().*l.widget, 1);
        },
        nullptr,
        [&l](Program& p) { QCOMPARE(ListTexts(p.W().Ui().*l.widget), QStringList{"ann@x.org"}); }};
}

// The addresses are added in the order zed, Ann, and the file must hold ann before zed. One
// comparison thus covers the sorting, the lower case and the CR LF line ends.
Operation SaveOf(const AddressList& l) {
    return {[&l](Program& p) {
                l.add(p.W().Core(), "zed@x.org");
                l.add(p.W().Core(), "Ann@X.org");
                p.W().ShowState();
            },
            nullptr,
            [&l](Program& p) {
                QCOMPARE(p.Read(QLatin1String(l.file)), QByteArray("ann@x.org\r\nzed@x.org\r\n"));
            }};
}

// Initialised in the order written, after Senders and Lists further up. CommandRows() stores the
// addresses of these objects, so they must remain named constants.
const Operation AddSender = AddTo(Senders), DeleteSender = DeleteFrom(Senders),
                SaveSenders = SaveOf(Senders), AddList = AddTo(Lists),
                DeleteList = DeleteFrom(Lists), SaveLists = SaveOf(Lists);

// Opens User Information, notes what it shows, changes the user name and the timer, and confirms.
// The password and the server are left untouched, and the check follows them to where they are
// kept.
const Operation UserInfo{
    nullptr,
    [](Program&, ModalDriver& d) {
        d.Expect<UserInfoDialog>(QStringLiteral("User Information"), [](UserInfoDialog* f) {
            Seen["userid"] = f->UserIdField()->text();
            Seen["password"] = f->PasswordField()->text();
            Seen["popserver"] = f->ServerField()->text();
            // The radio groups are noted by index: timer 3 is 10 minutes and mode 0 is Normal, the
            // values StartConfigured passed in.
            Seen["timer"] = QString::number(f->TimerGroup()->ItemIndex());
            Seen["mode"] = QString::number(f->OperationGroup()->ItemIndex());
            // Cleared before typing, because the field opens with the current name and the typed
            // characters would be added to it.
            f->UserIdField()->clear();
            QTest::keyClicks(f->UserIdField(), QStringLiteral("carol"));
            // The sixth timer choice, index 5, is 30 minutes. The check finds it twice: as "30
            // minute(s)" in the window and as the bare index 5 in the settings file.
            ClickRadio(f->TimerGroup()->Item(5));
            QTest::mouseClick(f->OkButton(), Qt::LeftButton);
        });
    },
    [](Program& p) {
        QCOMPARE(Seen["userid"], QStringLiteral("ann"));
        QCOMPARE(Seen["password"], QStringLiteral("secret-pw"));
        QCOMPARE(Seen["popserver"], QString::fromStdString(p.configured->mailServer));
        QCOMPARE(Seen["timer"], QStringLiteral("3"));
        QCOMPARE(Seen["mode"], QStringLiteral("0"));
        QCOMPARE(p.W().Ui().userIdField->text(), QStringLiteral("carol"));
        QCOMPARE(p.W().Ui().timerSettingField->text(), QStringLiteral("30 minute(s)"));
        // Five lines: user name, an empty line, server, timer index, mode index. The password is
        // not in the file; the empty second line is expected exactly, as the position of the later
        // lines depends on it.
        QCOMPARE(p.Read(QStringLiteral("userinfo.cfg")),
                 "carol\r\n\r\n" + QByteArray::fromStdString(p.configured->mailServer) +
                     "\r\n5\r\n0\r\n");
        // The password the dialog opened with must be found under the new user name and the same
        // server, although the user did not type it again.
        QCOMPARE(p.store.Get("carol", p.configured->mailServer),
                 std::optional<std::string>("secret-pw"));
    }};

// Changes all three stamp settings in the dialog and then uses them: the check makes a stamp and
// prints it, so settings that were written to the file but not taken over by the running program
// would fail.
const Operation StampConfig{
    nullptr,
    [](Program&, ModalDriver& d) {
        d.Expect<StampConfigDialog>(
            QStringLiteral("Stamp Configuration"), [](StampConfigDialog* f) {
                Seen["size"] = QString::number(f->StampSizeGroup()->ItemIndex());
                Seen["expiry"] = QString::number(f->ExpiryGroup()->ItemIndex());
                Seen["signature"] = f->SignatureField()->text();
                // Size index 0 stands for 5 characters, where the index 3 found on opening gives
                // 8. Expiry index 1 stands for a week.
                ClickRadio(f->StampSizeGroup()->Item(0));
                ClickRadio(f->ExpiryGroup()->Item(1));
                // Cleared first, since the field opens with the full path of the file in effect.
                f->SignatureField()->clear();
                QTest::keyClicks(f->SignatureField(), QStringLiteral("mysig.txt"));
                QTest::mouseClick(f->OkButton(), Qt::LeftButton);
            });
    },
    [](Program& p) {
        QCOMPARE(Seen["size"], QStringLiteral("3"));
        QCOMPARE(Seen["expiry"], QStringLiteral("3"));
        // The box shows the signature file in effect.
        QCOMPARE(Seen["signature"], p.Path(QStringLiteral("signatur.txt")));
        // Size index, expiry index and the file name, one to a line. The name is kept as typed,
        // without the directory.
        QCOMPARE(p.Read(QStringLiteral("stmpinfo.cfg")), QByteArray("0\r\n1\r\nmysig.txt\r\n"));
        // The next stamp follows the new settings: 5 characters, a week from today.
        p.W().onGenerateStamp();
        // Read from the selected-stamp field, because a new stamp becomes the selected one.
        const QString stamp = p.W().Ui().selectedStampField->text();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[A-Z1-9]{5} 12/29/2026$")).match(stamp).hasMatch(),
            qPrintable(stamp));
        // The bare name typed in the dialog must lead to a file in the program's own directory,
        // where p.Read looks.
        p.W().onPrintStampToFile();
        QCOMPARE(p.Read(QStringLiteral("mysig.txt")), stamp.toUtf8() + "\r\n");
    }};

// Opens and closes the About box, from the Help menu and from the tray menu.
const Operation About{nullptr,
                      [](Program&, ModalDriver& d) {
                          d.Expect<AboutDialog>(
                              QStringLiteral("About Sealgate 1.4"), [](AboutDialog* f) {
                                  // Visibility is noted while the dialog is open; when the check
                                  // runs it has been closed, which the check confirms separately.
                                  Seen["showing"] = f->isVisible() ? "yes" : "no";
                                  QTest::mouseClick(f->OkButton(), Qt::LeftButton);
                              });
                      },
                      [](Program& p) {
                          QCOMPARE(Seen["showing"], QStringLiteral("yes"));
                          QVERIFY(!p.W().aboutDialog->isVisible());
                      }};

// Hiding needs a notification area, hence the true at the end. Without one the window refuses to
// hide, as toolTrayWithoutNotificationArea shows.
const Operation ToTray{nullptr, nullptr,
                       [](Program& p) {
                           QVERIFY(!p.W().isVisible());
                           // The window's own record of being shown is checked beside Qt's
                           // isVisible(), so that the two cannot drift apart unnoticed.
                           QVERIFY(!p.W().WindowShown());
                           QVERIFY(p.W().Tray().IsVisible());
                       },
                       true};

// The window is put away first, so that Restore has something to bring back.
const Operation Restore{[](Program& p) { p.W().onToolTray(); }, nullptr,
                        [](Program& p) {
                            QVERIFY(p.W().isVisible());
                            QVERIFY(p.W().WindowShown());
                        },
                        true};

// The row's trigger clicks the first of two stamps. The selected-stamp field must then show that
// first one and no longer the second.
const Operation PickStamp{
    [](Program& p) {
        p.W().onGenerateStamp();
        p.W().onGenerateStamp();
    },
    nullptr,
    [](Program& p) {
        QCOMPARE(p.W().Ui().selectedStampField->text(), p.W().Ui().stampList->item(0)->text());
        // If both stamps had the same text, the line above would hold whichever was selected; this
        // one rules that out.
        QVERIFY(p.W().Ui().selectedStampField->text() != p.W().Ui().stampList->item(1)->text());
    }};

// One control of the main window: where the drawing put it (at 120 ppi) and its hint.
struct PlaceRow {
    // Used in the messages of layoutKeepsTheDrawing to say which control went wrong.
    const char* name;
    // Looks the control up in a given window. A null result is reported as missing and the test
    // goes on with the other rows.
    std::function<QWidget*(MainWindow&)> control;
    // In the drawing's own units. Px() turns a length into pixels before it is compared with a
    // real size; comparisons between two rows use the drawn numbers as they are.
    int x, y, w, h;
    // The expected tooltip, compared in full, except for the status label, which only has to begin
    // with it. An empty string says the control has no tooltip.
    const char* hint;
};

// The template takes a member of any widget class, and the lambda's result becomes a plain
// QWidget*. Rows with line edits, labels, buttons and lists can therefore stand in one table.
template <class C> std::function<QWidget*(MainWindow&)> Member(C* MainWindowWidgets::*member) {
    return [member](MainWindow& w) { return w.Ui().*member; };
}

// Finds a group box by its caption. The return type is written out because the lambda returns a
// QGroupBox* in one place and nullptr in another, from which the compiler could not deduce one
// type.
std::function<QWidget*(MainWindow&)> Frame(const char* caption) {
    return [caption](MainWindow& w) -> QWidget* {
        for (QGroupBox* box : w.findChildren<QGroupBox*>())
            if (box->title() == QLatin1String(caption))
                return box;
        // No frame with that caption: the row is reported as missing instead of stopping the test.
        return nullptr;
    };
}

// The table is built on the first call and lives until the program ends. Callers get the same
// vector each time, so rows can be told apart by their address, as layoutKeepsTheDrawing does to
// skip a control's comparison with itself.
const std::vector<PlaceRow>& PlaceRows() {
    static const std::vector<PlaceRow> rows{
        {"settings frame", Member(&MainWindowWidgets::settingsPanel), 8, 2, 241, 132, ""},
        {"edt_username", Member(&MainWindowWidgets::userIdField), 104, 7, 137, 22, "Your UserID"},
        {"edt_password", Member(&MainWindowWidgets::passwordField), 104, 31, 137, 22,
         "Your Password"},
        {"edt_hostname", Member(&MainWindowWidgets::mailServerField), 104, 55, 137, 22,
         "Your Mail Server"},
        {"timersettingtext", Member(&MainWindowWidgets::timerSettingField), 104, 80, 137, 22,
         "Interval between Auto-Filters"},
        {"operationsettingtext", Member(&MainWindowWidgets::operationField), 104, 106, 137, 22,
         "Mode of Operation"},
        {"currenttime", Member(&MainWindowWidgets::clockLabel), 264, 24, 257, 33, "Current time"},
        {"lastfilteredtime", Member(&MainWindowWidgets::lastFilteredLabel), 528, 24, 249, 33,
         "Time last filtered"},
        {"statusbar1", Member(&MainWindowWidgets::statusLabel), 264, 88, 257, 33,
         "Status of the program"},
        {"statusbar2", Member(&MainWindowWidgets::countLabel), 528, 88, 249, 33,
         "Number of emails processed"},
        {"button frame", Member(&MainWindowWidgets::buttonPanel), 56, 144, 681, 41, ""},
        {"StartAutofilter", Member(&MainWindowWidgets::startAutoFilterButton), 64, 152, 113, 25,
         "Starts the auto-filter with your timer settings"},
        {"ManualFilter", Member(&MainWindowWidgets::manualFilterButton), 184, 152, 89, 25,
         "Perform a manual filter"},
        {"GenerateStamp", Member(&MainWindowWidgets::generateStampButton), 280, 152, 105, 25,
         "Generate an authorized stamp"},
        {"StopAutoFilter", Member(&MainWindowWidgets::stopAutoFilterButton), 392, 152, 113, 25,
         "Stop the auto-filter"},
        {"tooltraybtn", Member(&MainWindowWidgets::toolTrayButton), 512, 152, 105, 25,
         "Minimize the application to the tooltray"},
        {"Quitbtn", Member(&MainWindowWidgets::quitButton), 624, 152, 105, 25,
         "Terminate this program"},
        {"Processed Email frame", Frame("Processed Email:"), 8, 192, 777, 169, ""},
        {"MailHeadersList", Member(&MainWindowWidgets::report), 16, 208, 761, 145,
         "List of messages in the mail server"},
        {"Authorized Stamps frame", Frame("Authorized Stamps:"), 8, 368, 241, 105, ""},
        {"stampList", Member(&MainWindowWidgets::stampList), 16, 384, 225, 81,
         "List of authorized stamps that are generated.  Right-click for options"},
        {"Trusted Senders frame", Frame("Trusted Senders:"), 256, 368, 273, 161, ""},
        {"senderlist", Member(&MainWindowWidgets::senderList), 264, 384, 257, 137,
         "List of trusted senders (from the FROM: & REPLY-TO: fields).  Right-click for options"},
        {"Trusted Mailing Lists frame", Frame("Trusted Mailing Lists:"), 536, 368, 249, 161, ""},
        {"mailinglist", Member(&MainWindowWidgets::mailingList), 544, 384, 233, 137,
         "List of trusted mailing lists (from the TO: , CC: & SENDER: fields).  Right-click for "
         "options"},
        {"Selected Stamp frame", Frame("Selected Stamp:"), 8, 480, 241, 49, ""},
        {"currentstamp", Member(&MainWindowWidgets::selectedStampField), 16, 496, 225, 22,
         "User-selected stamp from list of authorized stamps"},
    };
    return rows;
}

// One way to start a command, paired with the effect it must have.
struct CommandRow {
    // Also the name of the test row, so that a failing way in can be run alone from the command
    // line.
    const char* name;
    Trigger trigger;
    // A pointer, so that several rows share one Operation: the button, the menu item and the tray
    // item for Manual Filter all lead to the same check and cannot be tested by different
    // standards.
    const Operation* operation;
};

// Built once and returned by reference, since commands_data passes on only an index into it and
// commands() looks the row up again. A new way to start a command needs one more row here and no
// new test.
const std::vector<CommandRow>& CommandRows() {
    static const std::vector<CommandRow> rows{
        {"button Start Auto-Filter", Click(&MainWindowWidgets::startAutoFilterButton), &StartAuto},
        {"Filter > Start Auto-Filter", Menu("Filter", "Start Auto-Filter"), &StartAuto},
        {"button Stop Auto-Filter", Click(&MainWindowWidgets::stopAutoFilterButton), &StopAuto},
        {"Filter > Stop Auto-Filter", Menu("Filter", "Stop Auto-Filter"), &StopAuto},
        {"button Manual Filter", Click(&MainWindowWidgets::manualFilterButton), &Manual},
        {"Filter > Manual Filter", Menu("Filter", "Manual Filter"), &Manual},
        {"tray > Manual Filter", TrayMenu("Manual Filter"), &Manual},
        {"button GenerateStamp", Click(&MainWindowWidgets::generateStampButton), &Generate},
        {"Stamp > Generate Stamp", Menu("Stamp", "Generate Stamp"), &Generate},
        {"stamps pop-up > Generate Stamp", Popup(&MainWindowMenus::stampMenu, "Generate Stamp"),
         &Generate},
        {"Stamp > Create Own Stamp", Menu("Stamp", "Create Own Stamp"), &CreateOwn},
        {"stamps pop-up > Create Own Stamp", Popup(&MainWindowMenus::stampMenu, "Create Own Stamp"),
         &CreateOwn},
        {"Stamp > Delete Stamp", Menu("Stamp", "Delete Stamp"), &DeleteStamp},
        {"stamps pop-up > Delete Stamp", Popup(&MainWindowMenus::stampMenu, "Delete Stamp"),
         &DeleteStamp},
        {"Stamp > Print Current Stamp to file", Menu("Stamp", "Print Current Stamp to file"),
         &PrintStamp},
        {"stamps pop-up > Print Current Stamp to file",
         Popup(&MainWindowMenus::stampMenu, "Print Current Stamp to file"), &PrintStamp},
        {"Stamp > Save Stamp List", Menu("Stamp", "Save Stamp List"), &SaveStamps},
        {"stamps pop-up > Save Stamp List", Popup(&MainWindowMenus::stampMenu, "Save Stamp List"),
         &SaveStamps},
        {"click on a stamp", [](MainWindow& w) { ClickRow(w.Ui().stampList, 0); }, &PickStamp},
        {"Senders > Add Sender", Menu("Senders", "Add Sender"), &AddSender},
        {"senders pop-up > Add Sender", Popup(&MainWindowMenus::senderMenu, "Add Sender"),
         &AddSender},
        {"Senders > Delete Sender", Menu("Senders", "Delete Sender"), &DeleteSender},
        {"senders pop-up > Delete Sender", Popup(&MainWindowMenus::senderMenu, "Delete Sender"),
         &DeleteSender},
        {"Senders > Save Senders List", Menu("Senders", "Save Senders List"), &SaveSenders},
        {"senders pop-up > Save Senders List",
         Popup(&MainWindowMenus::senderMenu, "Save Senders List"), &SaveSenders},
        {"Mailing List > Add Mailing List", Menu("Mailing List", "Add Mailing List"), &AddList},
        {"lists pop-up > Add Mailing List",
         Popup(&MainWindowMenus::mailingListMenu, "Add Mailing List"), &AddList},
        {"Mailing List > Delete Mailing List", Menu("Mailing List", "Delete Mailing List"),
         &DeleteList},
        {"lists pop-up > Delete Mailing List",
         Popup(&MainWindowMenus::mailingListMenu, "Delete Mailing List"), &DeleteList},
        {"Mailing List > Save Mailing List", Menu("Mailing List", "Save Mailing List"), &SaveLists},
        {"lists pop-up > Save Mailing List",
         Popup(&MainWindowMenus::mailingListMenu, "Save Mailing List"), &SaveLists},
        {"Tools > User Information", Menu("Tools", "User Information"), &UserInfo},
        {"settings pop-up > User Information",
         Popup(&MainWindowMenus::settingsMenu, "User Information"), &UserInfo},
        {"Tools > Stamp Configuration", Menu("Tools", "Stamp Configuration"), &StampConfig},
        {"buttons pop-up > Stamp Configuration",
         Popup(&MainWindowMenus::buttonMenu, "Stamp Configuration"), &StampConfig},
        {"Help > About", Menu("Help", "About"), &About},
        {"tray > About", TrayMenu("About"), &About},
        {"button ToolTray", Click(&MainWindowWidgets::toolTrayButton), &ToTray},
        {"tray > Restore", TrayMenu("Restore"), &Restore},
    };
    return rows;
}

// Ends every event loop and then clears the application's request to quit, which would
// otherwise make every later modal loop return at once.
void ClearQuitRequest() {
    // Posted before exec() because exit() acts on loops that are already running: the zero timer
    // fires as soon as the loop below has started and ends it with code 0.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace

// One mail server and one dialog driver serve the whole run, and init() puts both back to a clean
// state before each row. The tests that need a window create their own Program, with its own
// directory, so no settings or lists pass from one test to the next.
class MainformTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotServer> server_;
    // Answers the dialogs and message boxes that open while a test waits inside a modal loop. It
    // matches dialogs against the steps given with Expect and records titles, box texts and
    // problems for the checks.
    std::unique_ptr<ModalDriver> driver_;

    // A window whose account is the Dovecot user; its first pass finds nothing on port 110.
    MainWindow& StartConfigured(Program& p, int mode = 0) {
        // Timer index 3 is 10 minutes; mode 0 is Normal. The interval of 600000 ms that many tests
        // expect comes from this 3.
        p.Configure(server_->User(), server_->Password(), 3, mode);
        MainWindow& w = p.Start();
        // Start() has already begun the first pass, so the right port set here is for the passes
        // that follow. Tests that want to see a successful pass have to start one themselves.
        p.Point(server_->Port());
        // A pass still running would change the status and the labels under the test's hands.
        // QVERIFY cannot be used, because it returns without a value and this function must return
        // a window; qFail records the failure and the function goes on.
        if (!p.WaitForPass())
            QTest::qFail("the first pass did not end", __FILE__, __LINE__);
        return w;
    }

private slots:
    void initTestCase() {
        // An exception must not leave a slot that Qt calls. It is turned into a failure with its
        // message, and a failure in initTestCase keeps Qt Test from running the test functions,
        // which would have no server.
        try {
            server_ = std::make_unique<DovecotServer>();
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        // Created here and not as a plain member, so that it comes to life when the test run
        // begins and only if the server has started.
        driver_ = std::make_unique<ModalDriver>();
    }

    void init() {
        // Seen is shared by the whole file. A value left from an earlier row could satisfy a check
        // although the dialog of this row never opened.
        Seen.clear();
        driver_->Reset();
        // Messages left by an earlier test would change the counts, such as the "0 email(s)" that
        // the Manual operation expects.
        server_->ClearMailbox();
    }

    void cleanup() {
        // Runs after each row, also after a failed one. Problems the driver noticed come first:
        // QVERIFY2 leaves the function, so the unopened dialog below is reported only if there
        // were none.
        QVERIFY2(driver_->Problems.isEmpty(), qPrintable(driver_->Problems.join(", ")));
        QVERIFY2(driver_->AllStepsTaken(), "a dialog the test expected never opened");
    }

    void startsInEmptyDirectory_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("no notification area") << false;
        QTest::newRow("notification area") << true;
    }

    // A first start (no settings file) creates the list files, runs no pass and, once the
    // loop runs, shows the window with User Information and its welcome, Read-only chosen;
    // cancelled, the auto-filter stays off, nothing of the account is written, and the next
    // start is a first start again.
    void startsInEmptyDirectory() {
        // The start and the event loop are separate here. Start() returns before User Information
        // has opened, so the first half of the test reads the window as start-up left it, and the
        // second half lets the loop run.
        QFETCH(bool, tray);
        Program p;
        p.trayAvailable = tray;
        MainWindow& w = p.Start();

        for (const char* name : {"stamp.lst", "sender.lst", "maillist.lst", "stmpinfo.cfg",
                                 "sig1.txt", "sig2.txt", "signatur.txt", "sealgate.conf"}) {
            QVERIFY2(p.Exists(QLatin1String(name)), name);
            // An empty file is expected, not one with default values in it.
            QCOMPARE(p.Read(QLatin1String(name)), QByteArray());
        }
        // The account is written only by a confirmed User Information.
        QVERIFY(!p.Exists(QStringLiteral("userinfo.cfg")));

        QCOMPARE(w.Ui().userIdField->text(), QStringLiteral("myuserid"));
        QCOMPARE(w.Ui().mailServerField->text(), QLatin1String(PlaceholderHostName));
        // One star for each character of the placeholder password.
        QCOMPARE(w.Ui().passwordField->text(),
                 QString(static_cast<int>(std::strlen(PlaceholderPassword)), QLatin1Char('*')));
        // Needed beside the check above: if the placeholder itself were made of stars, an unmasked
        // password would pass that one.
        QVERIFY(w.Ui().passwordField->text() != QLatin1String(PlaceholderPassword));
        QCOMPARE(w.Ui().timerSettingField->text(), QStringLiteral("10 minute(s)"));
        // The window shows Normal, while the dialog that opens later has Read-only chosen (index
        // 1). The two differ until the user confirms.
        QCOMPARE(w.Ui().operationField->text(), QStringLiteral("Normal"));
        QCOMPARE(w.Ui().lastFilteredLabel->text(), QStringLiteral("Last filtered time..."));
        QCOMPARE(w.Ui().countLabel->text(), QStringLiteral("Emails filtered..."));
        QCOMPARE(w.Ui().clockLabel->text(), QString());
        // The three counts are added up; as none can be negative, a sum of 0 means that all three
        // lists are empty.
        QCOMPARE(w.Ui().stampList->count() + w.Ui().senderList->count() +
                     w.Ui().mailingList->count(),
                 0);
        QCOMPARE(w.Ui().selectedStampField->text(), QString());

        // No pass against the placeholder server: no report, no auto-filter yet, and the
        // status says what to do.
        const QString notSetUp =
            QStringLiteral("Not set up: enter your mail server under Tools > User Information");
        QVERIFY(driver_->Boxes.isEmpty());
        QCOMPARE(w.Ui().statusLabel->text(), notSetUp);
        // The icon takes its failed look although no pass has run, since a program without a
        // server does not filter.
        QCOMPARE(w.Tray().Look(), TrayLook::Failed);
        QVERIFY(!w.AutoFilterTimer()->isActive());
        QVERIFY(w.ClockTimer()->isActive());
        // Expected in both rows, also where trayAvailable is false.
        QVERIFY(w.Tray().IsVisible());
        QCOMPARE(w.Tray().ToolTip(), QStringLiteral("Sealgate User Authentication System"));
        // The dialogs are made during start-up, before the loop runs, so commands can use them
        // from the first moment.
        QVERIFY(w.senderDialog && w.mailingListDialog && w.userInfoDialog && w.aboutDialog &&
                w.stampConfigDialog && w.ownStampDialog);

        // Given after Start() and before the loop runs again, which is still in time: the dialog
        // opens from the loop, not from Start() itself.
        driver_->Expect<UserInfoDialog>(
            QStringLiteral("User Information"), [&w](UserInfoDialog* f) {
                // The text is noted only if the line can be seen; a hidden welcome leaves an empty
                // string, which fails the check on its wording.
                Seen["welcome"] = f->WelcomeLine()->isVisible() ? f->WelcomeLine()->text() : "";
                Seen["window"] = w.isVisible() ? "shown" : "hidden";
                Seen["mode"] = QString::number(f->OperationGroup()->ItemIndex());
                // displayText() is what the user sees in the field, that is, the marks; text()
                // would give the password itself.
                Seen["password shown"] = f->PasswordField()->displayText();
                QTest::mouseClick(f->CancelButton(), Qt::LeftButton);
            });
        // Waits for both: the step has been carried out and the dialog has been taken off the list
        // of open ones. After the first alone the dialog might still be closing.
        QTRY_VERIFY(driver_->AllStepsTaken() && w.OpenDialogs().empty());
        QCOMPARE(w.Ui().statusLabel->text(), notSetUp);
        // The dialog masks the password as the window does: the same marks, as many.
        QCOMPARE(Seen["password shown"], w.Ui().passwordField->displayText());
        QCOMPARE(Seen["password shown"].size(),
                 static_cast<qsizetype>(std::strlen(PlaceholderPassword)));
        QVERIFY2(Seen["welcome"].contains(QStringLiteral("Read-only is chosen")),
                 qPrintable(Seen["welcome"]));
        QCOMPARE(Seen["mode"], QStringLiteral("1"));
        QCOMPARE(Seen["window"], QStringLiteral("shown"));
        QVERIFY(w.WindowShown());
        QVERIFY(!w.AutoFilterTimer()->isActive());
        QVERIFY(driver_->Boxes.isEmpty());
        QCOMPARE(w.Ui().lastFilteredLabel->text(), QStringLiteral("Last filtered time..."));
        QVERIFY(!p.Exists(QStringLiteral("userinfo.cfg")));
        QCOMPARE(p.Read(QStringLiteral("sealgate.conf")), QByteArray());

        // The next start in the same directory is a first start again.
        p.window.reset();
        // The reset above destroyed the window that w refers to, so from here on only the new
        // reference may be used. The directory belongs to p and stays, with the files of the first
        // start in it.
        Seen["welcome"].clear();
        driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"), [](UserInfoDialog* f) {
            Seen["welcome"] = f->WelcomeLine()->isVisible() ? "yes" : "no";
            QTest::mouseClick(f->CancelButton(), Qt::LeftButton);
        });
        // Starts on the same directory. Its list files now exist, so it is the absent userinfo.cfg
        // that must make this a first start.
        MainWindow& again = p.Start();
        QVERIFY(again.Core().FirstStart());
        QTRY_COMPARE(Seen["welcome"], QStringLiteral("yes"));
        QTRY_VERIFY(again.OpenDialogs().empty());
        QVERIFY(!again.PassRunning());
        QVERIFY(driver_->Boxes.isEmpty());
    }

    // OK through the first start's dialogs without typing anything: Read-only, the
    // placeholder server, no pass, no name looked up, nothing deleted; the status says what
    // to do. Choosing Normal with both lists empty asks once, naming what would happen, and
    // the default answer keeps Read-only.
    void firstStartPressingOkDeletesNothing_data() {
        // choice is what is picked in User Information; answer is the key or the button's text for
        // the question, empty where no question may come; mode is what the window must show in the
        // end.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("mode");
        QTest::newRow("OK as offered") << "as offered"
                                       << ""
                                       << "Read-only";
        QTest::newRow("Normal, the question's default") << "Normal"
                                                        << "Enter"
                                                        << "Read-only";
        QTest::newRow("Normal, confirmed") << "Normal"
                                           << "Switch to Normal"
                                           << "Normal";
    }

    void firstStartPressingOkDeletesNothing() {
        QFETCH(QString, choice);
        QFETCH(QString, answer);
        QFETCH(QString, mode);
        Program p;
        MainWindow& w = p.Start();
        // choice is captured by value, as the step runs later, from inside the event loop.
        driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"),
                                        [choice](UserInfoDialog* f) {
                                            // Index 0 is Normal. In the other row the group is
                                            // left as the dialog offers it, at Read-only.
                                            if (choice == QStringLiteral("Normal"))
                                                f->OperationGroup()->SetItemIndex(0);
                                            QTest::mouseClick(f->OkButton(), Qt::LeftButton);
                                        });
        QStringList questions;
        // Takes over from the driver's usual handling of boxes, to count the questions and to give
        // the answer under test.
        driver_->OnBox = [&questions, answer](QMessageBox* box) {
            questions << box->text();
            // Return presses the box's default button, so this row tests which button is the
            // default and not only what it does.
            if (answer == QStringLiteral("Enter")) {
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            // The button is looked up by its text because "Switch to Normal" is no standard button
            // that could be named by an enum value.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == answer)
                    button->click();
            }
        };
        QTRY_VERIFY(driver_->AllStepsTaken() && w.OpenDialogs().empty());
        // Without an answer in the row there must have been no question at all; with one, exactly
        // one.
        QCOMPARE(questions.size(), answer.isEmpty() ? 0 : 1);
        if (!questions.isEmpty())
            QVERIFY2(questions[0].contains(QStringLiteral("every waiting message")) &&
                         questions[0].contains(QStringLiteral("would be deleted")),
                     qPrintable(questions[0]));
        // The window must show the mode the question ended in: Read-only after Return, although
        // Normal had been picked in the dialog.
        QCOMPARE(w.Ui().operationField->text(), mode);
        QVERIFY(p.Exists(QStringLiteral("userinfo.cfg")));
        // Confirming writes this file even with nothing typed, and the one line it holds asks for
        // TLS.
        QCOMPARE(p.Read(QStringLiteral("sealgate.conf")), QByteArray("security = tls\r\n"));
        QVERIFY(!w.Core().FirstStart());
        QVERIFY(!w.PassRunning());
        QCOMPARE(
            w.Ui().statusLabel->text(),
            QStringLiteral("Not set up: enter your mail server under Tools > User Information"));

        // Asked once: opening and confirming the dialog again in Normal asks nothing more.
        if (mode == QStringLiteral("Normal")) {
            // Emptied so that the count below is of the second opening alone.
            questions.clear();
            driver_->Expect<UserInfoDialog>(
                QStringLiteral("User Information"),
                [](UserInfoDialog* f) { QTest::mouseClick(f->OkButton(), Qt::LeftButton); });
            // The dialog is modal, so this returns after the step above has pressed OK, and a
            // question would have been noted by then.
            w.onUserInformation();
            QCOMPARE(questions.size(), 0);
        }
        // The handler refers to the local list questions and must be gone before that list is.
        driver_->OnBox = nullptr;
    }

    // Confirmed, the first start saves the account and starts the auto-filter with a pass.
    void firstStartConfirmed() {
        // The way a new user takes: enter a name and a server, confirm, and filtering begins. The
        // server typed is a port that refuses connections, so the pass ends quickly and its
        // failure can be checked as well.
        Program p;
        MainWindow& w = p.Start();
        const std::uint16_t port = p.refused.Port();
        driver_->Expect<UserInfoDialog>(
            QStringLiteral("User Information"), [port](UserInfoDialog* f) {
                f->UserIdField()->clear();
                // Both fields open with placeholder values, so each is cleared before typing.
                QTest::keyClicks(f->UserIdField(), QStringLiteral("ann"));
                f->ServerField()->clear();
                QTest::keyClicks(f->ServerField(), QStringLiteral("127.0.0.1:%1").arg(port));
                QTest::mouseClick(f->OkButton(), Qt::LeftButton);
            });
        // The timer comes on only after the dialog has been confirmed, which happens in the loop;
        // hence the wait.
        QTRY_VERIFY(w.AutoFilterTimer()->isActive());
        QCOMPARE(w.AutoFilterTimer()->interval(), 600000);
        QVERIFY(p.WaitForPass());
        // The beginning of the file is enough here: name, empty password line, and the server with
        // its port exactly as typed.
        QVERIFY(p.Read(QStringLiteral("userinfo.cfg"))
                    .startsWith("ann\r\n\r\n127.0.0.1:" + QByteArray::number(port) + "\r\n"));
        // A first start takes the secure mode; the port the user typed holds.
        QCOMPARE(p.Read(QStringLiteral("sealgate.conf")), QByteArray("security = tls\r\n"));
        // The pass went to the refused port: no report box, the reason in the status, and
        // the window stays shown.
        QVERIFY2(driver_->Boxes.isEmpty(), qPrintable(driver_->Boxes.join(" | ")));
        // Only the beginning is compared, because the reason follows it; the tooltip below is
        // searched for that reason.
        QVERIFY2(w.Ui().statusLabel->text().startsWith(QStringLiteral("Not Connected: ")),
                 qPrintable(w.Ui().statusLabel->text()));
        QVERIFY2(w.Ui().statusLabel->toolTip().contains(QStringLiteral("Connection refused")),
                 qPrintable(w.Ui().statusLabel->toolTip()));
        QVERIFY(w.isVisible());
    }

    void startsWithThePlaceholderServer_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("no notification area: window shown") << false;
        QTest::newRow("notification area: window hidden") << true;
    }

    // A later start whose settings still name the placeholder server is not set up: no
    // pass, no report box, the status says what to do; the auto-filter is on and starts
    // passing once a server is entered.
    void startsWithThePlaceholderServer() {
        QFETCH(bool, tray);
        Program p;
        // Settings exist, so this is no first start, but they name the placeholder server.
        p.ConfigurePlaceholder();
        p.trayAvailable = tray;
        MainWindow& w = p.Start();
        QVERIFY(!w.PassRunning());
        QCOMPARE(w.Ui().mailServerField->text(), QLatin1String(PlaceholderHostName));
        QCOMPARE(driver_->Boxes.size(), 0);
        QCOMPARE(
            w.Ui().statusLabel->text(),
            QStringLiteral("Not set up: enter your mail server under Tools > User Information"));
        // The button must not start a pass either: the rule holds for a manual pass as it does at
        // start-up.
        QTest::mouseClick(w.Ui().manualFilterButton, Qt::LeftButton);
        QVERIFY(!w.PassRunning());
        // The timer runs although there is nothing to pass to yet. Its ticks will find the server
        // once one is entered, without a restart.
        QVERIFY(w.AutoFilterTimer()->isActive());
        QCOMPARE(w.AutoFilterTimer()->interval(), 600000);
        QVERIFY(w.ClockTimer()->isActive());
        QVERIFY(!w.Reporter().PassReportShowing());

        // With a notification area a later start stays hidden behind the icon; without one the
        // window has to show, or the user could not reach the program.
        QCOMPARE(w.isVisible(), !tray);
        QCOMPARE(w.WindowShown(), !tray);
        QVERIFY(w.Tray().IsVisible());
        // The list's type is written out because the dialogs are of different classes and the
        // compiler could not find a common pointer type by itself.
        for (QDialog* dialog : std::initializer_list<QDialog*>{
                 w.senderDialog.get(), w.mailingListDialog.get(), w.userInfoDialog.get(),
                 w.aboutDialog.get(), w.stampConfigDialog.get(), w.ownStampDialog.get()})
            QVERIFY(!dialog->isVisible());
    }

    void startUpStepFailure() {
        Program p;
        // The 0 tells this entry from a generated stamp, and the far expiry day keeps it valid. It
        // shows below that the stamp list had been read before the failure.
        p.Write(QStringLiteral("stamp.lst"), "0PRE 12/31/2099\r\n");
        // A directory in place of the settings file makes reading it fail, on any platform and
        // with any rights, and it cannot be taken for an absent file, which would mean a first
        // start.
        QVERIFY(QDir(p.dir.path()).mkdir(QStringLiteral("userinfo.cfg")));
        MainWindow& w = p.Start();

        // The report opens during Start(), where the driver closes it; otherwise Start() would not
        // return.
        QCOMPARE(driver_->Boxes.size(), 1);
        QVERIFY2(driver_->Boxes[0].contains(QStringLiteral("userinfo.cfg")),
                 qPrintable(driver_->Boxes[0]));
        // What loaded before the failure stays; the rest of the start-up did not run.
        QCOMPARE(ListTexts(w.Ui().stampList), QStringList{"0PRE 12/31/2099"});
        // Empty and not the placeholder name: the settings were neither read nor replaced by
        // defaults.
        QCOMPARE(w.Ui().userIdField->text(), QString());
        QCOMPARE(w.Ui().statusLabel->text(), QStringLiteral("Status..."));
        QVERIFY(!w.AutoFilterTimer()->isActive());
        // A normal first start creates this file, so its absence shows that the steps after the
        // failed one were skipped.
        QVERIFY(!p.Exists(QStringLiteral("stmpinfo.cfg")));
        // The program still runs, with its dialogs; stamp settings at index 0: 5 characters,
        // expiring tomorrow.
        QVERIFY(w.senderDialog && w.aboutDialog && w.ownStampDialog);
        QVERIFY(w.Tray().IsVisible());
        // Making a stamp must work with settings that were never loaded. It also shows which
        // values then hold: a shorter stamp than the 8 characters of the configured tests, valid
        // for one day.
        w.onGenerateStamp();
        const QString stamp = w.Ui().selectedStampField->text();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[A-Z1-9]{5} 12/23/2026$")).match(stamp).hasMatch(),
            qPrintable(stamp));
    }

    void clockPanel() {
        Program p;
        MainWindow& w = StartConfigured(p);
        p.clock.timeText = "11:12:13 CET";
        // The first tick is a second away, so the panel is still empty and the text below must
        // come from a tick.
        QCOMPARE(w.Ui().clockLabel->text(), QString());
        // A tick a second; the test makes them come sooner, the label is what it checks.
        QVERIFY(w.ClockTimer()->isActive());
        QCOMPARE(w.ClockTimer()->interval(), 1000);
        w.ClockTimer()->setInterval(20);
        QTRY_COMPARE(w.Ui().clockLabel->text(), QStringLiteral("Current Time is 11:12:13 CET"));
    }

    // The two settings texts accept typing, but nothing reads it and only a load or save of
    // the settings replaces it.
    void typedSettingsTexts() {
        Program p;
        MainWindow& w = StartConfigured(p);
        // Selected first, so that the typing replaces the text and the field holds exactly what
        // was typed.
        w.Ui().timerSettingField->selectAll();
        QTest::keyClicks(w.Ui().timerSettingField, QStringLiteral("99 minute(s)"));
        w.Ui().operationField->selectAll();
        QTest::keyClicks(w.Ui().operationField, QStringLiteral("Sloppy"));
        // A pass, a new stamp and a start of the auto-filter follow, each of which updates parts
        // of the window. None of them may touch the two texts.
        w.onManualFilter();
        QVERIFY(p.WaitForPass());
        w.onGenerateStamp();
        QCOMPARE(w.Ui().timerSettingField->text(), QStringLiteral("99 minute(s)"));
        QCOMPARE(w.Ui().operationField->text(), QStringLiteral("Sloppy"));
        w.onStartAutoFilter();
        QVERIFY(p.WaitForPass());
        // The interval still comes from the saved setting; the 99 minutes typed would be 5940000
        // ms.
        QCOMPARE(w.AutoFilterTimer()->interval(), 600000);
        // Confirmed without a change: saving alone is enough to bring back the true values.
        driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"), [](UserInfoDialog* f) {
            QTest::mouseClick(f->OkButton(), Qt::LeftButton);
        });
        w.onUserInformation();
        QCOMPARE(w.Ui().timerSettingField->text(), QStringLiteral("10 minute(s)"));
        QCOMPARE(w.Ui().operationField->text(), QStringLiteral("Normal"));
    }

    void menusAndPopups() {
        Program p;
        MainWindow& w = StartConfigured(p);

        // The bar is compared as one list, so a missing, added or moved menu fails here, before
        // the contents are looked at.
        QStringList bar;
        for (QAction* top : w.menuBar()->actions())
            bar << Plain(top->text());
        QCOMPARE(bar, (QStringList{"File", "Filter", "Stamp", "Senders", "Mailing List", "Tools",
                                   "Help"}));

        const std::vector<std::pair<const char*, QStringList>> menus{
            {"File",
             {"Rejected Mail...", "Open Deleted Mail Folder", "Open Filter Log", "—", "Exit"}},
            {"Filter",
             {"Start Auto-Filter", "Stop Auto-Filter", "—", "Manual Filter",
              "Judge Old Mail Once..."}},
            {"Stamp",
             {"Generate Stamp", "Create Own Stamp", "—", "Delete Stamp", "—",
              "Print Current Stamp to file", "—", "Save Stamp List"}},
            {"Senders", {"Add Sender", "Delete Sender", "—", "Save Senders List"}},
            {"Mailing List", {"Add Mailing List", "Delete Mailing List", "—", "Save Mailing List"}},
            {"Tools", {"User Information", "—", "Stamp Configuration", "—", "Start when I log in"}},
            {"Help", {"About"}},
        };
        // A menu whose name is not in the table would be passed over without a word. That cannot
        // happen unnoticed, because the names in the bar have just been compared in full.
        for (QAction* top : w.menuBar()->actions()) {
            for (const auto& [name, items] : menus)
                if (Plain(top->text()) == QLatin1String(name))
                    QCOMPARE(MenuTexts(top->menu()), items);
        }

        QCOMPARE(MenuTexts(w.Tray().Menu()),
                 (QStringList{"Restore", "—", "Manual Filter", "—", "About", "—", "Exit"}));
        QCOMPARE(MenuTexts(w.Menus().stampMenu),
                 (QStringList{"Generate Stamp", "Create Own Stamp", "—", "Delete Stamp", "—",
                              "Print Current Stamp to file", "—", "Save Stamp List"}));
        QCOMPARE(MenuTexts(w.Menus().senderMenu),
                 (QStringList{"Add Sender", "Delete Sender", "—", "Save Senders List"}));
        QCOMPARE(
            MenuTexts(w.Menus().mailingListMenu),
            (QStringList{"Add Mailing List", "Delete Mailing List", "—", "Save Mailing List"}));
        QCOMPARE(MenuTexts(w.Menus().settingsMenu), QStringList{"User Information"});
        QCOMPARE(MenuTexts(w.Menus().buttonMenu), QStringList{"Stamp Configuration"});
        // The icon must show the same menu object that the tests trigger; otherwise they would
        // exercise a menu the user does not get.
        QCOMPARE(w.Tray().Icon()->contextMenu(), w.Tray().Menu());

        // No command is ever disabled.
        for (QAction* action : w.findChildren<QAction*>())
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        // The buttons as well as the actions: commands that cannot work at the moment answer with
        // a message or do nothing, but stay enabled.
        for (QPushButton* button : w.findChildren<QPushButton*>())
            QVERIFY2(button->isEnabled(), qPrintable(button->text()));

        // A right click on a control opens its pop-up menu there.
        const std::vector<std::pair<QWidget*, QMenu*>> owners{
            {w.Ui().settingsPanel, w.Menus().settingsMenu},
            {w.Ui().userIdField, w.Menus().settingsMenu},
            {w.Ui().passwordField, w.Menus().settingsMenu},
            {w.Ui().mailServerField, w.Menus().settingsMenu},
            {w.Ui().buttonPanel, w.Menus().buttonMenu},
            {w.Ui().startAutoFilterButton, w.Menus().buttonMenu},
            {w.Ui().manualFilterButton, w.Menus().buttonMenu},
            {w.Ui().generateStampButton, w.Menus().buttonMenu},
            {w.Ui().stopAutoFilterButton, w.Menus().buttonMenu},
            {w.Ui().stampList->viewport(), w.Menus().stampMenu},
            {w.Ui().senderList->viewport(), w.Menus().senderMenu},
            {w.Ui().mailingList->viewport(), w.Menus().mailingListMenu},
        };
        // The event is built and sent by hand, with the position once relative to the control and
        // once on the screen. For the lists it goes to the viewport, which is the part the mouse
        // is over.
        for (const auto& [control, menu] : owners) {
            const QPoint at(3, 3);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
            QApplication::sendEvent(control, &event);
            // sendEvent returns after the event has been handled, so the menu must be up at this
            // point without waiting.
            QVERIFY2(menu->isVisible(), qPrintable(control->objectName()));
            for (QMenu* other :
                 {w.Menus().stampMenu, w.Menus().senderMenu, w.Menus().mailingListMenu,
                  w.Menus().settingsMenu, w.Menus().buttonMenu})
                if (other != menu)
                    QVERIFY(!other->isVisible());
            // Neighbouring rows of the table share a menu. Left open, it would make the next row
            // pass without its own right click having done anything.
            menu->hide();
        }
    }

    // The window keeps the drawing's arrangement at its opening size and when the user makes
    // it larger: each control at least as large as drawn (scaled), inside the frame drawn
    // round it, and on the same side of every other control; each shows its hint.
    void layoutKeepsTheDrawing() {
        Program p;
        MainWindow& w = StartConfigured(p);
        // Positions and sizes are final only once the window has been laid out on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const std::vector<PlaceRow>& rows = PlaceRows();
        // Findings are collected and reported together at the end, so that one run shows all that
        // moved and not just the first control.
        QStringList problems;
        for (const PlaceRow& r : rows) {
            QWidget* control = r.control(w);
            if (!control) {
                problems << QStringLiteral("%1 missing").arg(r.name);
                continue;
            }
            // The status panel adds the reason of the last failure to its hint.
            const QString hint = QLatin1String(r.hint);
            // The tooltip of the other controls must match in full, so a hint that gained or lost
            // text is reported.
            if (control == w.Ui().statusLabel ? !control->toolTip().startsWith(hint)
                                              : control->toolTip() != hint)
                problems << QStringLiteral("%1: hint \"%2\"").arg(r.name, control->toolTip());
        }
        // The controls have different parents, some of them frames, so their own coordinates
        // cannot be compared. This gives each control's place within the client area.
        auto where = [&w](QWidget* control) {
            return QRect(control->mapTo(w.centralWidget(), QPoint(0, 0)), control->size());
        };
        // Called twice, at the opening size and after enlarging; size only labels the messages.
        auto check = [&](const QString& size) {
            for (const PlaceRow& a : rows) {
                QWidget* ca = a.control(w);
                if (!ca)
                    continue;
                const QRect at = where(ca);
                // Larger than drawn is allowed, since texts may need more room; smaller is not.
                if (at.width() < Px(a.w) || at.height() < Px(a.h))
                    problems << QStringLiteral("%1 %2: %3x%4, drawn %5x%6")
                                    .arg(size, a.name)
                                    .arg(at.width())
                                    .arg(at.height())
                                    .arg(Px(a.w))
                                    .arg(Px(a.h));
                if (!w.centralWidget()->rect().contains(at))
                    problems << size + QStringLiteral(" ") + a.name + QStringLiteral(" outside");
                // Each pair comes up twice, once in either order. That is why "left of" and
                // "above" are enough: "right of" and "below" are the same relations seen from the
                // other control.
                for (const PlaceRow& b : rows) {
                    QWidget* cb = b.control(w);
                    if (!cb || &a == &b)
                        continue;
                    const QRect bt = where(cb);
                    // The relations are read from the drawn numbers. The settings frame, x 8 and
                    // width 241, ends at 249 and the clock starts at 264, so the clock has to stay
                    // to its right; the user name field ends at 104 + 137 = 241 and has to stay
                    // inside the frame.
                    const QRect da(a.x, a.y, a.w, a.h);
                    const QRect db(b.x, b.y, b.w, b.h);
                    QString wrong;
                    // A pair may be both left of and above: each relation is still tested, because
                    // a branch is taken only when its relation is broken. QRect::right() is the
                    // last column inside the rectangle, so being equal to the other's left()
                    // already means one shared column, while controls that just touch pass.
                    if (da.contains(db) && !at.contains(bt))
                        wrong = QStringLiteral("no longer holds");
                    else if (a.x + a.w <= b.x && at.right() >= bt.left())
                        wrong = QStringLiteral("no longer left of");
                    else if (a.y + a.h <= b.y && at.bottom() >= bt.top())
                        wrong = QStringLiteral("no longer above");
                    if (!wrong.isEmpty())
                        problems << QStringLiteral("%1 %2 %3 %4").arg(size, a.name, wrong, b.name);
                }
            }
        };
        check(QStringLiteral("opening size"));
        // Made larger, the lists and the report take the room; the fields keep their height.
        std::map<QWidget*, QSize> before;
        // The sizes before enlarging, kept by widget; the five controls stand for those that must
        // grow and those that must not.
        for (QWidget* control :
             std::initializer_list<QWidget*>{w.Ui().report, w.Ui().stampList, w.Ui().senderList,
                                             w.Ui().mailingList, w.Ui().userIdField})
            before[control] = control->size();
        w.resize(w.size() + QSize(Px(300), Px(200)));
        // The new size reaches the controls through the event loop, so the first comparison waits
        // and the following ones can then be made at once.
        QTRY_VERIFY(w.Ui().report->width() > before[w.Ui().report].width());
        for (QWidget* list :
             {static_cast<QWidget*>(w.Ui().report), static_cast<QWidget*>(w.Ui().senderList),
              static_cast<QWidget*>(w.Ui().mailingList)})
            QVERIFY2(list->width() > before[list].width() && list->height() > before[list].height(),
                     qPrintable(list->objectName()));
        // Only the height is asked of the stamp list; nothing is said of its width, unlike for the
        // report and the two address lists.
        QVERIFY(w.Ui().stampList->height() > before[w.Ui().stampList].height());
        QCOMPARE(w.Ui().userIdField->height(), before[w.Ui().userIdField].height());
        // The same relations and least sizes must hold in the enlarged window.
        check(QStringLiteral("larger"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // What the layout says of the window and its controls beyond their places.
    void windowAndControlLooks() {
        Program p;
        MainWindow& w = StartConfigured(p);
        QCOMPARE(w.windowTitle(), QStringLiteral("Sealgate 1.4 User Authentication System"));
        // It opens at its least size, never below the drawn one, and may be made larger.
        QVERIFY(w.centralWidget()->width() >= Px(793) && w.centralWidget()->height() >= Px(538));
        // Opening size and least size are compared with each other and not with a number, since
        // longer texts may push both above the drawn size.
        QCOMPARE(w.size(), w.minimumSize());
        QVERIFY(w.maximumWidth() > w.width() && w.maximumHeight() > w.height());
        const Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // The frame has a close button but neither minimise nor maximise; for putting the window
        // away there is the ToolTray button.
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The font sizes go through Px() like the lengths, so that texts and controls grow by the
        // same factor.
        QCOMPARE(w.centralWidget()->font().pixelSize(), Px(14));
        QCOMPARE(w.Ui().report->font().pixelSize(), Px(13));
        // Inside their frames the lists and fields keep the window's face.
        for (QWidget* inside : std::initializer_list<QWidget*>{
                 w.Ui().stampList, w.Ui().senderList, w.Ui().selectedStampField, w.Ui().userIdField,
                 w.Ui().statusLabel, w.Ui().quitButton})
            QVERIFY2(QFontInfo(inside->font()).pixelSize() == Px(14),
                     qPrintable(inside->objectName()));
        // QFontInfo tells of the font really found on the machine, where QFont would only repeat
        // the request. A fixed pitch keeps the report's columns in line.
        QVERIFY(QFontInfo(w.Ui().report->font()).fixedPitch());

        // These four show values that are changed elsewhere. The two below accept typing, whose
        // lack of effect typedSettingsTexts checks.
        for (QLineEdit* edit : {w.Ui().userIdField, w.Ui().passwordField, w.Ui().mailServerField,
                                w.Ui().selectedStampField})
            QVERIFY2(edit->isReadOnly(), qPrintable(edit->objectName()));
        for (QLineEdit* edit : {w.Ui().timerSettingField, w.Ui().operationField})
            QVERIFY2(!edit->isReadOnly(), qPrintable(edit->objectName()));
        QCOMPARE(w.Ui().report->editTriggers(), QAbstractItemView::NoEditTriggers);
        // A line edit normally shows the text cursor; all five settings fields, the two editable
        // ones included, must show the arrow.
        for (QLineEdit* edit : {w.Ui().userIdField, w.Ui().passwordField, w.Ui().mailServerField,
                                w.Ui().timerSettingField, w.Ui().operationField})
            QCOMPARE(edit->cursor().shape(), Qt::ArrowCursor);
        for (QPushButton* button :
             {w.Ui().startAutoFilterButton, w.Ui().manualFilterButton, w.Ui().generateStampButton,
              w.Ui().stopAutoFilterButton, w.Ui().toolTrayButton, w.Ui().quitButton})
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        // The cursor is asked of the viewport, as that is the widget under the mouse inside a
        // list.
        QCOMPARE(w.Ui().report->viewport()->cursor().shape(), Qt::PointingHandCursor);
        // The report wraps its lines and lays rows out in batches, so a long one scrolls.
        QVERIFY(w.Ui().report->wordWrap());
        QCOMPARE(w.Ui().report->layoutMode(), QListView::Batched);
        QVERIFY(!w.Ui().quitButton->icon().isNull());

        QStringList captions;
        for (QPushButton* button :
             {w.Ui().startAutoFilterButton, w.Ui().manualFilterButton, w.Ui().generateStampButton,
              w.Ui().stopAutoFilterButton, w.Ui().toolTrayButton, w.Ui().quitButton})
            captions << Plain(button->text());
        // Two captions are written without a space on the buttons, "GenerateStamp" and "ToolTray";
        // the menu item for the former has one. The texts are compared as they stand.
        QCOMPARE(captions, (QStringList{"Start Auto-Filter", "Manual Filter", "GenerateStamp",
                                        "Stop Auto-Filter", "ToolTray", "Quit"}));
        QStringList labels;
        // The panels that show the time, the status and the counts are labels too, but have
        // tooltips. Leaving out labels with a tooltip keeps just the captions of the settings
        // fields.
        for (QLabel* label : w.centralWidget()->findChildren<QLabel*>())
            if (label->toolTip().isEmpty())
                labels << label->text();
        QCOMPARE(
            labels,
            (QStringList{"UserID:", "Password:", "Mail Server:", "Timer Setting:", "Operation:"}));
    }

    // A Ctrl+click can take the mark off a list box entry; the stamp the core keeps selected
    // (which Delete Stamp removes) must stay marked.
    void stampMarkStays() {
        Program p;
        MainWindow& w = StartConfigured(p);
        w.onGenerateStamp();
        w.onGenerateStamp();
        // Of two stamps the first is picked, so that a fall back to the one made last would be
        // noticed.
        ClickRow(w.Ui().stampList, 0);
        const QString picked = w.Ui().stampList->item(0)->text();
        QTest::mouseClick(w.Ui().stampList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          w.Ui().stampList->visualItemRect(w.Ui().stampList->item(0)).center());
        // Exactly one entry marked, and the one picked before; then deleting must remove that same
        // entry, so the mark and the core's selection agree.
        QCOMPARE(w.Ui().stampList->selectedItems().size(), 1);
        QCOMPARE(w.Ui().stampList->selectedItems().first()->text(), picked);
        QCOMPARE(w.Ui().selectedStampField->text(), picked);
        w.onDeleteStamp();
        QVERIFY(!ListTexts(w.Ui().stampList).contains(picked));
    }

    // Passes an index into CommandRows(), as the row's functions are no type that a Qt Test column
    // can carry without registration.
    void commands_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < CommandRows().size(); ++i)
            QTest::newRow(CommandRows()[i].name) << static_cast<int>(i);
    }

    void commands() {
        QFETCH(int, row);
        const CommandRow& command = CommandRows()[static_cast<std::size_t>(row)];
        Program p;
        // Set before the start, because start-up decides by it whether the window is shown or
        // hidden.
        p.trayAvailable = command.operation->tray;
        MainWindow& w = StartConfigured(p);
        // The first pass, which reached no server, must not have opened a report; one here would
        // be mixed up with the command's own boxes below.
        QVERIFY(driver_->Boxes.isEmpty());

        const Operation& op = *command.operation;
        if (op.arrange)
            op.arrange(p);
        // A failed check inside arrange leaves only that lambda. Without this question the command
        // would run on a state that was never set up.
        if (QTest::currentTestFailed())
            return;
        // After arrange, so that dialogs opened by the preparation could not use up a step meant
        // for the command.
        if (op.dialogs)
            op.dialogs(p, *driver_);
        command.trigger(w);
        // Some commands start a pass and return at once. The check would otherwise read the labels
        // of a pass still under way.
        QVERIFY(p.WaitForPass());
        if (QTest::currentTestFailed())
            return;
        // Asked before check, because the notes in Seen mean something only if the expected dialog
        // was there.
        QVERIFY(driver_->AllStepsTaken());
        QVERIFY2(driver_->Boxes.isEmpty(), qPrintable(driver_->Boxes.join(" | ")));
        op.check(p);
    }

    void timerRestartRule_data() {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("restarts");
        // The three cases of pressing Start: running with the same interval keeps its countdown,
        // while a stopped timer or a changed setting begins a new one. The numbers are
        // milliseconds, 10 minutes and 1 minute.
        QTest::newRow("running, same interval: countdown kept") << "" << 600000 << false;
        QTest::newRow("stopped first: restarted") << "stop" << 600000 << true;
        QTest::newRow("timer setting changed: restarted") << "1 minute" << 60000 << true;
    }

    void timerRestartRule() {
        QFETCH(QString, arrange);
        QFETCH(int, interval);
        QFETCH(bool, restarts);
        Program p;
        MainWindow& w = StartConfigured(p);
        QVERIFY(w.AutoFilterTimer()->isActive());
        if (arrange == QLatin1String("stop")) {
            QTest::mouseClick(w.Ui().stopAutoFilterButton, Qt::LeftButton);
        } else if (arrange == QLatin1String("1 minute")) {
            driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"),
                                            [](UserInfoDialog* f) {
                                                // The first timer choice, index 0, is 1 minute.
                                                ClickRadio(f->TimerGroup()->Item(0));
                                                QTest::mouseClick(f->OkButton(), Qt::LeftButton);
                                            });
            w.onUserInformation();
            // The new setting shows at once but does not reach the running timer.
            QCOMPARE(w.Ui().timerSettingField->text(), QStringLiteral("1 minute(s)"));
            QCOMPARE(w.AutoFilterTimer()->interval(), 600000);
            QVERIFY(w.AutoFilterTimer()->isActive());
        }
        // The countdown runs to the millisecond: once a little of it has gone, a kept one and
        // a restarted one differ.
        if (w.AutoFilterTimer()->isActive())
            QTRY_VERIFY(w.AutoFilterTimer()->remainingTime() < 600000 - 500);
        // -1 marks a stopped timer. It is not used for a comparison in that case, since the
        // stopped row expects a restart.
        const int before =
            w.AutoFilterTimer()->isActive() ? w.AutoFilterTimer()->remainingTime() : -1;
        // The press under test. remainingTime() is read directly after it, so that little of a new
        // countdown has gone.
        QTest::mouseClick(w.Ui().startAutoFilterButton, Qt::LeftButton);
        const int after = w.AutoFilterTimer()->remainingTime();
        QVERIFY(w.AutoFilterTimer()->isActive());
        QCOMPARE(w.AutoFilterTimer()->interval(), interval);
        if (restarts) {
            // A new countdown of 600000 ms still has more than 599600 left, which allows 400 ms
            // between the click and the reading.
            QVERIFY2(after > interval - 400, qPrintable(QString::number(after)));
        } else {
            // A kept countdown was already below 599500 before the click and cannot have grown.
            // The two limits, 599500 and 599600, do not overlap, so one reading cannot count as
            // both kept and restarted.
            QVERIFY2(after <= before && after < interval - 500,
                     qPrintable(QStringLiteral("%1 then %2").arg(before).arg(after)));
        }
    }

    // While the report of a failed pass is on screen, timer ticks start no pass, so one
    // recurring error never piles up reports; the timer stays on and tries again later.
    // The report comes from the Manual Filter button here: one that comes from a tick is
    // kept from nesting by the timer itself.
    void passErrorsDoNotPile() {
        Program p;
        // A server name that cannot be resolved makes each pass fail in the same way and, unlike a
        // refused connection, opens a report.
        p.ConfigureUnresolvable();
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        QCOMPARE(driver_->Boxes.size(), 1);
        // Ten ticks or so while each report is on screen.
        driver_->BoxHoldMs = 200;
        // Set back after the first report, so that the highest number counts from here on.
        driver_->MostBoxesAtOnce = 0;
        w.AutoFilterTimer()->start(20);
        QTest::mouseClick(w.Ui().manualFilterButton, Qt::LeftButton);
        // The second box is the one from the button. The ticks that fell while it was up must not
        // have opened another on top of it.
        QTRY_VERIFY(driver_->Boxes.size() >= 2);
        QCOMPARE(driver_->MostBoxesAtOnce, 1);
        // Two more reports must follow from ticks, which shows that the errors did not switch the
        // timer off. The longer limit leaves room for the failing name lookups between them.
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Boxes.size() >= 4, 8000);
        // Stopped before the texts are compared, so that no further report comes in meanwhile.
        w.AutoFilterTimer()->stop();
        QCOMPARE(driver_->MostBoxesAtOnce, 1);
        // The same error must give the same text each time, with nothing added from the earlier
        // ones.
        for (const QString& text : driver_->Boxes)
            QCOMPARE(text, driver_->Boxes[0]);
        QVERIFY(!w.Reporter().PassReportShowing());
    }

    void aboutGuard() {
        Program p;
        MainWindow& w = StartConfigured(p);
        // The second request comes from the tray menu while the first dialog is open. The step
        // then looks whether the dialog is still there and counted once, and closes it.
        driver_->Expect<AboutDialog>(QStringLiteral("About Sealgate 1.4"), [&w](AboutDialog* f) {
            Seen["showing"] = f->isVisible() ? "yes" : "no";
            // Triggered from inside the modal loop. A second opening would nest here and show up
            // in the list of titles below.
            PopupItem(w.Tray().Menu(), QStringLiteral("About"))->trigger();
            Seen["after second"] = f->isVisible() ? "yes" : "no";
            // Still the one opening, which Quit would close.
            Seen["open dialogs"] = QString::number(w.OpenDialogs().size());
            QTest::mouseClick(f->OkButton(), Qt::LeftButton);
        });
        MenuItem(w, QStringLiteral("Help"), QStringLiteral("About"))->trigger();
        QCOMPARE(Seen["showing"], QStringLiteral("yes"));
        QCOMPARE(Seen["after second"], QStringLiteral("yes"));
        QCOMPARE(Seen["open dialogs"], QStringLiteral("1"));
        // One title for two requests: the second opened nothing. After the dialog has been closed
        // the count must go up again, to 2.
        QCOMPARE(driver_->Titles.size(), 1);
        QVERIFY(!w.aboutDialog->isVisible());
        // And it opens again afterwards.
        driver_->Expect<AboutDialog>(QStringLiteral("About Sealgate 1.4"), [](AboutDialog* f) {
            QTest::mouseClick(f->OkButton(), Qt::LeftButton);
        });
        PopupItem(w.Tray().Menu(), QStringLiteral("About"))->trigger();
        QCOMPARE(driver_->Titles.size(), 2);
    }

    // A start-up error report is up before the dialogs exist; the tray menu works meanwhile
    // and must not reach them.
    void trayDuringStartUpReport_data() {
        // The three tray commands that could touch something not made yet: a dialog, the window
        // and the end of the program.
        QTest::addColumn<QString>("item");
        QTest::newRow("About does nothing") << "About";
        QTest::newRow("Restore shows the window") << "Restore";
        QTest::newRow("Exit ends the program after start-up") << "Exit";
    }

    void trayDuringStartUpReport() {
        QFETCH(QString, item);
        Program p;
        // A start-up step that fails reports before the dialogs are made.
        QVERIFY(QDir(p.dir.path()).mkdir(QStringLiteral("userinfo.cfg")));
        p.trayAvailable = true;
        // Tells whether the handler found the window at all; without it the test would pass if
        // nothing had been triggered.
        bool reached = false;
        driver_->OnBox = [&](QMessageBox*) {
            // Start() has not returned while its report is up, so there is no reference to the
            // window yet. It is looked for among the application's top-level widgets.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* m = qobject_cast<MainWindow*>(top)) {
                    reached = true;
                    PopupItem(m->Tray().Menu(), item)->trigger();
                }
            }
        };
        MainWindow& w = p.Start();
        QVERIFY(reached);
        QCOMPARE(driver_->Boxes.size(), 1);
        // No dialog opened, neither About during the report nor any other afterwards.
        QVERIFY(driver_->Titles.isEmpty());
        // The dialogs must have been made after the report, although the request for one of them
        // came too early.
        QVERIFY(w.aboutDialog);
        QVERIFY(!w.aboutDialog->isVisible());
        if (item == QLatin1String("Restore")) {
            // The window stays reachable even though start-up hides it afterwards: the tray
            // icon shows it again.
            w.Tray().Icon()->activated(QSystemTrayIcon::Trigger);
            QVERIFY(w.isVisible());
        }
        if (item == QLatin1String("Exit")) {
            // The request made during start-up is kept until after it, and the icon is taken away.
            QVERIFY(w.QuitRequested());
            QVERIFY(!w.Tray().IsVisible());
            // An Exit by the user ends the event loop; the immediate end of the process is for the
            // end of the session.
            QCOMPARE(p.endCalls, 0);
            // The request to quit belongs to the application, which outlives this test. It has to
            // be cleared for the modal loops of the rows that follow.
            ClearQuitRequest();
        }
    }

    void trayActivation_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("shows");
        // Left and double click show the window; the right click belongs to the menu and the
        // middle click does nothing. The reason travels as an int, so the enum needs no
        // registration as a column type.
        QTest::newRow("left click") << int(QSystemTrayIcon::Trigger) << true;
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << true;
        QTest::newRow("right click") << int(QSystemTrayIcon::Context) << false;
        QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
    }

    void trayActivation() {
        QFETCH(int, reason);
        QFETCH(bool, shows);
        Program p;
        p.trayAvailable = true;
        MainWindow& w = StartConfigured(p);
        QTest::mouseClick(w.Ui().toolTrayButton, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // The icon's signal is sent by the test itself, as there may be no real notification area
        // to click in.
        emit w.Tray().Icon()->activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
        QCOMPARE(w.isVisible(), shows);
        QCOMPARE(w.WindowShown(), shows);
        // Once shown, the icon changes nothing.
        w.onRestore();
        // The icon only shows and does not toggle: a click with the window already open must not
        // hide it.
        emit w.Tray().Icon()->activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
        QVERIFY(w.isVisible());
        QVERIFY(w.WindowShown());
    }

    void quitRoads_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("Quit button") << "Quit";
        QTest::newRow("File > Exit") << "File Exit";
        QTest::newRow("tray > Exit") << "tray Exit";
        QTest::newRow("tray > Exit while User Information is open") << "dialog";
    }

    // Quit ends the message loop (not the process at once) and removes the icon; answered
    // Discard, the unsaved-lists question saves nothing; an open dialog closes as through
    // its frame.
    void quitRoads() {
        QFETCH(QString, road);
        Program p;
        MainWindow& w = StartConfigured(p);
        // Added through the core and not saved, so that every road meets the question about
        // unsaved lists.
        w.Core().AddSender("unsaved@x.org");
        w.ShowState();
        // The settings file as it was, to show afterwards that none of the roads wrote to it.
        const QByteArray settings = p.Read(QStringLiteral("userinfo.cfg"));
        driver_->OnBox = [](QMessageBox* box) { box->button(QMessageBox::Discard)->click(); };

        Trigger trigger;
        if (road == QLatin1String("Quit"))
            trigger = Click(&MainWindowWidgets::quitButton);
        else if (road == QLatin1String("File Exit"))
            trigger = Menu("File", "Exit");
        else if (road == QLatin1String("tray Exit"))
            trigger = TrayMenu("Exit");
        else {
            trigger = Menu("Tools", "User Information");
            // The name is changed in the open dialog before Exit is chosen. As the dialog must
            // close as if cancelled, "zed" may not reach the settings file.
            driver_->Expect<UserInfoDialog>(
                QStringLiteral("User Information"), [&w](UserInfoDialog* f) {
                    f->UserIdField()->setText(QStringLiteral("zed"));
                    PopupItem(w.Tray().Menu(), QStringLiteral("Exit"))->trigger();
                });
        }
        QTimer guard;
        // If quitting fails to end the loop, the test would hang. After ten seconds the guard ends
        // it with code 99, which the comparison with 0 below turns into a failure.
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        // The trigger runs from inside the loop, because a request to quit has no loop to end
        // before exec() has started.
        QTimer::singleShot(0, &w, [&w, trigger] { trigger(w); });
        const int code = QCoreApplication::exec();
        guard.stop();

        QCOMPARE(code, 0);
        QCOMPARE(driver_->Boxes, QStringList{UnsavedQuestion});
        // The quit is recorded and the icon gone, while the process itself was not ended: that is
        // left to the return from the loop.
        QVERIFY(w.QuitRequested());
        QVERIFY(!w.Tray().IsVisible());
        QCOMPARE(p.endCalls, 0);
        QCOMPARE(p.Read(QStringLiteral("sender.lst")), QByteArray());
        QCOMPARE(p.Read(QStringLiteral("userinfo.cfg")), settings);
        QVERIFY(!w.userInfoDialog->isVisible());
        // The dialog must have closed without being accepted, which is also why the settings file
        // is unchanged.
        QVERIFY(!w.userInfoDialog->WasAccepted());
        QVERIFY(w.OpenDialogs().empty());
    }

    // Exit and the close box ask the same question.
    void unsavedListsOnQuit_data() {
        // way and change say what is done, answer which button is pressed in the question; the
        // other columns hold what must follow: whether it is asked, whether the program ends, and
        // the contents of the two files.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QByteArray>("senders");
        QTest::addColumn<QByteArray>("stamps");
        for (const char* way : {"Exit", "close box"}) {
            // Starts a row whose name begins with the way out and fills in the first column. It
            // returns a pointer to the row, so that each case below can add its remaining six
            // values with <<.
            auto row = [way](const char* name) -> QTestData* {
                QTestData& data =
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(way, name)));
                data << QString::fromLatin1(way);
                return &data;
            };
            *row("sender added, Save: both changed lists saved")
                << "sender and stamp"
                << "Save" << true << true << QByteArray("new@x.org\r\n") << QByteArray("OWN1\r\n");
            *row("sender added, Discard: nothing saved")
                << "sender"
                << "Discard" << true << true << QByteArray() << QByteArray();
            *row("sender added, Cancel: the program goes on")
                << "sender"
                << "Cancel" << true << false << QByteArray() << QByteArray();
            *row("added and saved: no question")
                << "sender saved"
                << "" << false << true << QByteArray("new@x.org\r\n") << QByteArray();
            *row("nothing changed: no question")
                << ""
                << "" << false << true << QByteArray() << QByteArray();
        }
    }

    void unsavedListsOnQuit() {
        QFETCH(QString, way);
        QFETCH(QString, change);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, ends);
        QFETCH(QByteArray, senders);
        QFETCH(QByteArray, stamps);
        Program p;
        // With a notification area: without one the close box first asks whether to keep
        // filtering in the background (desktop_test).
        p.trayAvailable = true;
        MainWindow& w = StartConfigured(p);
        if (way != QLatin1String("Exit"))
            w.onRestore();
        // This test judges the quit by what it leaves behind: the recorded request, the icon and
        // the files. No loop of the program is running, so the step that ends one is made to do
        // nothing.
        w.endLoop = [] {};
        // The words of the column are looked for one by one: "sender and stamp" changes both
        // lists, "sender saved" adds a sender and then saves it.
        if (change.contains(QLatin1String("sender")))
            w.Core().AddSender("new@x.org");
        if (change.contains(QLatin1String("stamp")))
            w.Core().AddOwnStamp("OWN1");
        if (change.contains(QLatin1String("saved")))
            w.onSaveSenderList();
        w.ShowState();
        // The window's own answer must agree with what the user is then asked.
        QCOMPARE(w.HasUnsavedLists(), asked);
        QString named;
        if (!answer.isEmpty()) {
            // An empty answer does not get here, so no handler is set for the rows that expect no
            // question.
            const QMessageBox::StandardButton button =
                answer == QLatin1String("Save")      ? QMessageBox::Save
                : answer == QLatin1String("Discard") ? QMessageBox::Discard
                                                     : QMessageBox::Cancel;
            driver_->OnBox = [button, &named](QMessageBox* box) {
                // Noted while the box is open; it is gone when the names of the files are
                // compared.
                named = box->informativeText();
                box->button(button)->click();
            };
        }
        if (way == QLatin1String("Exit")) {
            QTest::mouseClick(w.Ui().quitButton, Qt::LeftButton);
        } else {
            QVERIFY(w.windowHandle());
            // Closes the native window, as the frame's close box does, so that the request takes
            // the same path through Qt's close event.
            w.windowHandle()->close();
        }
        QCOMPARE(driver_->Boxes, asked ? QStringList{UnsavedQuestion} : QStringList());
        QCOMPARE(p.endCalls, 0);
        // The question names the files it would save.
        if (asked)
            QCOMPARE(named, change.contains(QLatin1String("stamp"))
                                ? QStringLiteral("Changed: stamp.lst, sender.lst")
                                : QStringLiteral("Changed: sender.lst"));
        // After Cancel nothing may have begun: no request recorded, and the icon still there.
        QCOMPARE(w.QuitRequested(), ends);
        QCOMPARE(w.Tray().IsVisible(), !ends);
        QCOMPARE(p.Read(QStringLiteral("sender.lst")), senders);
        QCOMPARE(p.Read(QStringLiteral("stamp.lst")), stamps);
        // Cleared only where the quit went through; after Cancel there is no request to clear.
        if (ends)
            ClearQuitRequest();
    }

    // The tray menu answers while the question is open; a second Exit asks nothing more.
    void secondQuitWhileAsked() {
        Program p;
        MainWindow& w = StartConfigured(p);
        w.endLoop = [] {};
        w.Core().AddSender("new@x.org");
        // Only the first box sends the second Exit. If a second question did open, it would be
        // cancelled and counted instead of opening more without end.
        int exits = 0;
        driver_->OnBox = [&w, &exits](QMessageBox* box) {
            if (exits++ == 0)
                PopupItem(w.Tray().Menu(), QStringLiteral("Exit"))->trigger();
            box->button(QMessageBox::Cancel)->click();
        };
        QTest::mouseClick(w.Ui().quitButton, Qt::LeftButton);
        // Two Exits, one question, and not two boxes at once. Cancel then answers for both: the
        // program goes on with its icon in place.
        QCOMPARE(driver_->Boxes, QStringList{UnsavedQuestion});
        QCOMPARE(driver_->MostBoxesAtOnce, 1);
        QVERIFY(!w.QuitRequested());
        QVERIFY(w.Tray().IsVisible());
    }

    // A right click selects the entry under the pointer before its menu opens, so Delete
    // acts on the entry the user sees highlighted, not on one selected before; a right click
    // beside the entries leaves the selection alone.
    void rightClickSelectsBeforeTheMenu_data() {
        // All three lists are filled in each run; the row says which of them is clicked.
        QTest::addColumn<QString>("list");
        QTest::newRow("senders") << "senders";
        QTest::newRow("mailing lists") << "mailing lists";
        QTest::newRow("stamps") << "stamps";
    }

    void rightClickSelectsBeforeTheMenu() {
        QFETCH(QString, list);
        Program p;
        // Three entries, so that after deleting the middle one both neighbours can be checked.
        p.Write(QStringLiteral("sender.lst"), "a@x.org\r\nb@x.org\r\nc@x.org\r\n");
        p.Write(QStringLiteral("maillist.lst"), "a@x.org\r\nb@x.org\r\nc@x.org\r\n");
        p.Write(QStringLiteral("stamp.lst"),
                "AAAA 12/31/2099\r\nBBBB 12/31/2099\r\nCCCC 12/31/2099\r\n");
        MainWindow& w = StartConfigured(p);
        w.show();
        QListWidget* widget = list == QLatin1String("senders")  ? w.Ui().senderList
                              : list == QLatin1String("stamps") ? w.Ui().stampList
                                                                : w.Ui().mailingList;
        QMenu* menu = list == QLatin1String("senders")  ? w.Menus().senderMenu
                      : list == QLatin1String("stamps") ? w.Menus().stampMenu
                                                        : w.Menus().mailingListMenu;
        const QString command = list == QLatin1String("senders") ? QStringLiteral("Delete Sender")
                                : list == QLatin1String("stamps")
                                    ? QStringLiteral("Delete Stamp")
                                    : QStringLiteral("Delete Mailing List");
        // The first entry is chosen beforehand. If the right click failed to select, Delete would
        // take this one, and the list left over would begin with b.
        ClickRow(widget, 0);
        // Sends just the request for the context menu, without a mouse press.
        // rightClickKeepsTheChosenEntry does the reverse: press and release without this event.
        auto rightClick = [widget](QPoint at) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                    widget->viewport()->mapToGlobal(at));
            QApplication::sendEvent(widget->viewport(), &event);
        };
        // Beside the entries: the menu opens, the selection stays.
        rightClick(QPoint(widget->viewport()->width() / 2, widget->viewport()->height() - 2));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        QCOMPARE(widget->currentRow(), 0);
        // On the second entry: it is selected, and Delete takes it.
        rightClick(widget->visualItemRect(widget->item(1)).center());
        QTRY_VERIFY(menu->isVisible());
        // The current row and the marked entry are checked separately, since a list box keeps them
        // apart.
        QCOMPARE(widget->currentRow(), 1);
        QVERIFY(widget->item(1)->isSelected());
        PopupItem(menu, command)->trigger();
        menu->hide();
        const QStringList left = ListTexts(widget);
        // Two entries left, beginning with a and c: the one under the pointer went. Both cases of
        // the letters are accepted because the stamps are in capitals and the addresses are not.
        QCOMPARE(left.size(), 2);
        QVERIFY2(left[0].startsWith(QLatin1Char('a')) || left[0].startsWith(QLatin1Char('A')),
                 qPrintable(left.join(", ")));
        QVERIFY2(left[1].startsWith(QLatin1Char('c')) || left[1].startsWith(QLatin1Char('C')),
                 qPrintable(left.join(", ")));
    }

    // The end of the session (a signal, the session manager) is the close request: changed
    // lists saved without a question, icon removed, the process ended at once with 0.
    void sessionEndSavesAndEndsTheProcess() {
        Program p;
        p.trayAvailable = true;
        MainWindow& w = StartConfigured(p);
        // The window is brought up first, as a start with a notification area leaves it hidden.
        w.onRestore();
        w.Core().AddSender("unsaved@x.org");
        w.onCloseRequested();
        // Here the process is ended directly, once and with code 0, where the Quit button only
        // ends the loop: endCalls stays 0 on those roads.
        QCOMPARE(p.endCalls, 1);
        QCOMPARE(p.endCode, 0);
        QVERIFY(!w.Tray().IsVisible());
        // The address added above was never saved by the user; finding it in the file shows that
        // the close request saved it.
        QCOMPARE(p.Read(QStringLiteral("sender.lst")), QByteArray("unsaved@x.org\r\n"));
        QVERIFY(driver_->Boxes.isEmpty());
    }

    // A list that start-up never read (an earlier load failed) is not saved unasked: its
    // file would lose every entry it holds.
    void closeRequestLeavesUnreadListsAlone() {
        Program p;
        p.Write(QStringLiteral("maillist.lst"), "keep@x.org\r\n");
        // A directory with the list's name makes loading the senders fail, and start-up stops
        // there, before the mailing lists are read.
        QVERIFY(QDir(p.dir.path()).mkdir(QStringLiteral("sender.lst")));
        MainWindow& w = p.Start();
        QCOMPARE(driver_->Boxes.size(), 1);
        QVERIFY2(driver_->Boxes[0].contains(QStringLiteral("sender.lst")),
                 qPrintable(driver_->Boxes[0]));
        // Both lists now count as changed in memory. The mailing lists in memory hold this one
        // address only, so saving them would replace the entry kept in the file.
        w.Core().AddMailingList("new@x.org");
        w.Core().AddSender("new@x.org");
        w.onCloseRequested();
        QCOMPARE(p.endCalls, 1);
        // The old entry alone, without the new one: the list was left unsaved, although the
        // request still ended the process.
        QCOMPARE(p.Read(QStringLiteral("maillist.lst")), QByteArray("keep@x.org\r\n"));
        QVERIFY(QFileInfo(p.Path(QStringLiteral("sender.lst"))).isDir());
    }

    // Without a notification area a hidden window could not come back: ToolTray keeps it
    // and says why.
    void toolTrayWithoutNotificationArea() {
        Program p;
        p.trayAvailable = false;
        MainWindow& w = StartConfigured(p);
        QVERIFY(w.isVisible());
        QTest::mouseClick(w.Ui().toolTrayButton, Qt::LeftButton);
        // The button must not hide the window, and the window's own record has to say the same;
        // the status line then gives the reason.
        QVERIFY(w.isVisible());
        QVERIFY(w.WindowShown());
        QCOMPARE(w.Ui().statusLabel->text(),
                 QStringLiteral("No notification area: the window stays open"));
    }

    void minimizedWindowComesBack_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("tray icon left click") << "click";
        QTest::newRow("tray > Restore") << "Restore";
    }

    void minimizedWindowComesBack() {
        QFETCH(QString, way);
        Program p;
        p.trayAvailable = true;
        MainWindow& w = StartConfigured(p);
        // Shown first, since the window starts hidden with a notification area and minimising is
        // to begin from an open one.
        w.onRestore();
        w.showMinimized();
        QVERIFY(w.isMinimized());
        if (way == QLatin1String("click"))
            emit w.Tray().Icon()->activated(QSystemTrayIcon::Trigger);
        else
            PopupItem(w.Tray().Menu(), QStringLiteral("Restore"))->trigger();
        // Being visible is not enough here: Qt counts a minimised window as visible, so the
        // minimised state has to be asked for itself.
        QVERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());
        QVERIFY(w.WindowShown());
    }

    // The pop-up acts on the chosen entry: a right click must not choose another.
    void rightClickKeepsTheChosenEntry_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("stamps") << "stamps";
        QTest::newRow("senders") << "senders";
        QTest::newRow("mailing lists") << "lists";
    }

    void rightClickKeepsTheChosenEntry() {
        QFETCH(QString, list);
        Program p;
        MainWindow& w = StartConfigured(p);
        // Stands for the stamps; the other two rows replace it below.
        QListWidget* box = w.Ui().stampList;
        if (list == QLatin1String("stamps")) {
            w.onGenerateStamp();
            w.onGenerateStamp();
        } else {
            box = list == QLatin1String("senders") ? w.Ui().senderList : w.Ui().mailingList;
            for (const char* entry : {"ann@x.org", "bob@x.org"}) {
                if (list == QLatin1String("senders"))
                    w.Core().AddSender(entry);
                else
                    w.Core().AddMailingList(entry);
            }
            // The core was filled directly, so the list box has to be brought up to date before a
            // row can be clicked.
            w.ShowState();
        }
        ClickRow(box, 0);
        const QString chosen = box->item(0)->text();
        // The middle of the second entry, where the right button is pressed while the first one is
        // chosen.
        const QPoint other = box->visualItemRect(box->item(1)).center();
        QTest::mousePress(box->viewport(), Qt::RightButton, Qt::NoModifier, other);
        QTest::mouseRelease(box->viewport(), Qt::RightButton, Qt::NoModifier, other);
        QCOMPARE(box->selectedItems().size(), 1);
        QCOMPARE(box->selectedItems().first()->text(), chosen);
        if (list == QLatin1String("stamps")) {
            QCOMPARE(w.Ui().selectedStampField->text(), chosen);
            // Printing writes the stamp the core holds as selected, so the file shows that the
            // core, and not only the mark in the list, kept the choice.
            PopupItem(w.Menus().stampMenu, QStringLiteral("Print Current Stamp to file"))
                ->trigger();
            QCOMPARE(p.Read(QStringLiteral("signatur.txt")), chosen.toUtf8() + "\r\n");
        }
    }

    // Tools > Start when I log in writes and removes the user's autostart entry; the check
    // follows the entry.
    void startAtLogin() {
        // The autostart entry goes to a directory of the test's own, so the settings of the person
        // running the test are not touched.
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // Set before the program is created, so that it finds no entry there and the item starts
        // unchecked.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        // Runs on every way out of the function, also when a check returns early. Declared before
        // the Program, it is destroyed after it, so the window sees the test's directory to its
        // end. A variable that was not set is removed again instead of being left empty.
        ScopeExit restore([&saved] {
            if (saved.isEmpty())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", saved);
        });
        const QString entry = config.filePath(QStringLiteral("autostart/sealgate.desktop"));
        Program p;
        MainWindow& w = StartConfigured(p);
        QAction* item = MenuItem(w, QStringLiteral("Tools"), QStringLiteral("Start when I log in"));
        QVERIFY(item);
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(item->isChecked());
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The entry must start the very program that is running, by its full path.
        QVERIFY2(text.contains(QStringLiteral("Exec=") + QCoreApplication::applicationFilePath()),
                 qPrintable(text));
        // The second trigger undoes the first: the check goes and the file is deleted, not just
        // emptied or switched off inside.
        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!QFile::exists(entry));
    }

    // The guard around QTimer::start, which always restarts the countdown.
    void autoFilterTimerRule_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<bool>("starts");
        // active, the interval the timer has, the one wanted, and whether it must be started. Only
        // the first row, running with the interval already right, leaves the timer alone.
        QTest::newRow("running, same interval: kept") << true << 600000 << 600000 << false;
        QTest::newRow("running, other interval: restarted") << true << 600000 << 60000 << true;
        QTest::newRow("stopped, same interval: started") << false << 600000 << 600000 << true;
        QTest::newRow("stopped, other interval: started") << false << 1000 << 60000 << true;
    }

    void autoFilterTimerRule() {
        QFETCH(bool, active);
        QFETCH(int, interval);
        QFETCH(int, wanted);
        QFETCH(bool, starts);
        // The rule is tested as a plain function, without a window or a real timer;
        // timerRestartRule follows the same cases through the button.
        QCOMPARE(AutoFilterTimerRestarts(active, interval, wanted), starts);
    }
};

SEALGATE_TEST_MAIN(MainformTest)
#include "mainform_test.moc"
