// The dialogs as a person uses them, offscreen: each way of ending one, Enter and Escape,
// the close box, their windows and controls, the focus at each opening, the bytes of 8-bit
// texts, the Security choice and the trusted fingerprint, the About box and Browse.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/about_dialog.h"
#include "app/stamp_config_dialog.h"
#include "app/text_entry_dialog.h"
#include "app/ui_common.h"
#include "app/user_info_dialog.h"

namespace {

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Key presses carrying their text, as a keyboard layout delivers them (QTest's own key
// clicks know ASCII only).
void TypeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    TypeKeys(edit, text);
}

// A left click on a radio button's circle, where a person clicks.
void ClickRadio(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

UserInfoValues Account() {
    UserInfoValues values;
    values.userId = "ann";
    values.password = "pw";
    values.mailServer = "127.0.0.1";
    values.timerIndex = 3;
    values.operationMode = OperationMode::Normal;
    values.security = "none";
    return values;
}

StampConfigValues StampSettings() {
    return {3, 3, "kept.txt"};
}

// The five dialogs with a confirming button, made afresh for each test.
struct Dialogs {
    TextEntryDialog sender{TextEntryKind::Sender};
    TextEntryDialog mailingList{TextEntryKind::MailingList};
    TextEntryDialog ownStamp{TextEntryKind::OwnStamp};
    UserInfoDialog userInfo;
    StampConfigDialog stampConfig;
    Dialogs() {
        userInfo.Load(Account());
        stampConfig.Load(StampSettings());
    }
};

// One dialog as a person uses it: its field to type in (Enter and Escape are pressed
// there), what to type, and the value the dialog hands back.
struct DialogUse {
    const char* title;
    std::function<ConfirmDialog*(Dialogs&)> dialog;
    std::function<QLineEdit*(Dialogs&)> field;
    const char* typed;
    std::function<QByteArray(Dialogs&)> value;
};

const std::vector<DialogUse>& Uses() {
    static const std::vector<DialogUse> uses{
        {"Add Trusted Sender", [](Dialogs& d) { return &d.sender; },
         [](Dialogs& d) { return d.sender.Field(); }, "two@x.org",
         [](Dialogs& d) { return Bytes(d.sender.Text()); }},
        {"Add Mailing List", [](Dialogs& d) { return &d.mailingList; },
         [](Dialogs& d) { return d.mailingList.Field(); }, "two@lists.org",
         [](Dialogs& d) { return Bytes(d.mailingList.Text()); }},
        {"Create Own Stamp", [](Dialogs& d) { return &d.ownStamp; },
         [](Dialogs& d) { return d.ownStamp.Field(); }, "TWO",
         [](Dialogs& d) { return Bytes(d.ownStamp.Text()); }},
        {"User Information", [](Dialogs& d) { return &d.userInfo; },
         [](Dialogs& d) { return d.userInfo.ServerField(); }, "localhost:1110",
         [](Dialogs& d) { return Bytes(d.userInfo.Values().mailServer); }},
        {"Stamp Configuration", [](Dialogs& d) { return &d.stampConfig; },
         [](Dialogs& d) { return d.stampConfig.SignatureField(); }, "two.txt",
         [](Dialogs& d) { return Bytes(d.stampConfig.Values().signaturePath); }},
    };
    return uses;
}

enum class Way { OkButton, Enter, CancelButton, Escape, CloseBox };

void End(ConfirmDialog* d, QWidget* field, Way way) {
    switch (way) {
    case Way::OkButton:
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        break;
    case Way::Enter:
        QTest::keyClick(field, Qt::Key_Return);
        break;
    case Way::CancelButton:
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
        break;
    case Way::Escape:
        QTest::keyClick(field, Qt::Key_Escape);
        break;
    case Way::CloseBox:
        d->windowHandle()->close();
        break;
    }
}

bool Open(QDialog* d) {
    d->show();
    return QTest::qWaitForWindowExposed(d);
}

// One control of a dialog: the size it was drawn at (at 120 ppi), the least it may have,
// and its text.
struct ControlRow {
    const char* name;
    std::function<QWidget*(Dialogs&, AboutDialog&)> control;
    int w, h;
    const char* text;
};

// Where a control lies in its dialog, whichever frame or box holds it.
QRect InDialog(const QWidget* control) {
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

QString TextOf(QWidget* widget) {
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    return QStringLiteral("?");
}

const std::vector<ControlRow>& ControlRows() {
    using D = Dialogs;
    using A = AboutDialog;
    static const std::vector<ControlRow> rows{
        {"sender: frame", [](D& d, A&) { return d.sender.Frame(); }, 297, 81,
         "Sender's Email Address "},
        {"sender: sendertext", [](D& d, A&) { return d.sender.Field(); }, 265, 24, ""},
        {"sender: Add", [](D& d, A&) { return d.sender.OkButton(); }, 113, 33, "Add"},
        {"sender: Cancel", [](D& d, A&) { return d.sender.CancelButton(); }, 113, 33, "Cancel"},
        {"list: frame", [](D& d, A&) { return d.mailingList.Frame(); }, 297, 81,
         "Mailing List Address"},
        {"list: mailinglisttext", [](D& d, A&) { return d.mailingList.Field(); }, 265, 24, ""},
        {"list: Add", [](D& d, A&) { return d.mailingList.OkButton(); }, 113, 33, "Add"},
        {"list: Cancel", [](D& d, A&) { return d.mailingList.CancelButton(); }, 121, 33, "Cancel"},
        {"user: frame", [](D& d, A&) { return d.userInfo.Frame(); }, 353, 153,
         "Enter Your Information:"},
        {"user: userid", [](D& d, A&) { return d.userInfo.UserIdField(); }, 217, 24, "ann"},
        {"user: popserver", [](D& d, A&) { return d.userInfo.ServerField(); }, 217, 24,
         "127.0.0.1"},
        {"user: security", [](D& d, A&) { return d.userInfo.SecurityChoice(); }, 129, 24, "None"},
        {"user: timersetting", [](D& d, A&) { return d.userInfo.TimerGroup(); }, 169, 225,
         "Timer Settings:"},
        {"user: operationsetting", [](D& d, A&) { return d.userInfo.OperationGroup(); }, 537, 89,
         "Type of Operation:"},
        {"user: mailbox", [](D& d, A&) { return d.userInfo.findChild<QGroupBox*>("mailboxframe"); },
         537, 57, "Mailbox:"},
        {"user: protocol", [](D& d, A&) { return d.userInfo.ProtocolChoice(); }, 105, 24, "POP3"},
        {"user: OK", [](D& d, A&) { return d.userInfo.OkButton(); }, 113, 33, "OK"},
        {"user: Cancel", [](D& d, A&) { return d.userInfo.CancelButton(); }, 113, 33, "Cancel"},
        {"stamp config: stampsize", [](D& d, A&) { return d.stampConfig.StampSizeGroup(); }, 153,
         249, "Stamp Size"},
        {"stamp config: expirydate", [](D& d, A&) { return d.stampConfig.ExpiryGroup(); }, 217, 249,
         "Expiry Date"},
        {"stamp config: frame", [](D& d, A&) { return d.stampConfig.Frame(); }, 385, 57,
         "Signature File"},
        {"stamp config: Browse", [](D& d, A&) { return d.stampConfig.BrowseButton(); }, 105, 25,
         "Browse..."},
        {"stamp config: OK", [](D& d, A&) { return d.stampConfig.OkButton(); }, 99, 33, "OK"},
        {"stamp config: Cancel", [](D& d, A&) { return d.stampConfig.CancelButton(); }, 97, 33,
         "Cancel"},
        {"own stamp: frame", [](D& d, A&) { return d.ownStamp.Frame(); }, 297, 81, "Stamp"},
        {"own stamp: ownstamptext", [](D& d, A&) { return d.ownStamp.Field(); }, 249, 24, ""},
        {"own stamp: Add", [](D& d, A&) { return d.ownStamp.OkButton(); }, 113, 33, "Add"},
        {"own stamp: Cancel", [](D& d, A&) { return d.ownStamp.CancelButton(); }, 113, 33,
         "Cancel"},
        {"about: frame", [](D&, A& a) { return a.Frame(); }, 505, 281, "About..."},
        {"about: picture", [](D&, A& a) { return a.Picture(); }, 97, 97, ""},
        {"about: title", [](D&, A& a) { return a.Title(); }, 385, 33,
         "SEALGATE 1.4 User Authentication System for Email"},
        {"about: OK", [](D&, A& a) { return a.OkButton(); }, 105, 33, "OK"},
    };
    return rows;
}

AboutFacts Facts(const QString& url = QString()) {
    return {QStringLiteral("1.4"), QStringLiteral("/home/ann/.config/sealgate"), url};
}

// Runs step on the first modal QFileDialog that shows up, from the event loop.
void OnFileDialog(const std::function<void(QFileDialog*)>& step) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (d && d->isVisible()) {
                poll->deleteLater();
                poll->stop();
                step(d);
                return;
            }
        }
    });
    poll->start(20);
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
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

    // The dialog closes and says whether it was confirmed; a confirmed one hands back
    // what was typed.
    void waysToEnd() {
        QFETCH(int, use);
        QFETCH(int, way);
        QFETCH(bool, accepted);
        const DialogUse& u = Uses()[static_cast<std::size_t>(use)];
        const Way how = static_cast<Way>(way);
        Dialogs dialogs;
        ConfirmDialog* d = u.dialog(dialogs);
        QVERIFY(!d->WasAccepted());
        if (how == Way::CloseBox) {
            // The close box must not keep the yes of the dialog's previous closing.
            QVERIFY(Open(d));
            End(d, u.field(dialogs), Way::OkButton);
            QVERIFY(d->WasAccepted());
        }
        QVERIFY(Open(d));
        Type(u.field(dialogs), QLatin1String(u.typed));
        End(d, u.field(dialogs), how);
        QVERIFY2(!d->isVisible(), "still shown");
        QCOMPARE(d->WasAccepted(), accepted);
        if (accepted)
            QCOMPARE(u.value(dialogs), QByteArray(u.typed));
    }

    void dialogWindows_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        const std::vector<std::tuple<const char*, int, int>> rows{
            {"Add Trusted Sender", 315, 146}, {"Add Mailing List", 316, 149},
            {"User Information", 553, 449},   {"Stamp Configuration", 398, 386},
            {"Create Own Stamp", 317, 146},   {"About Sealgate 1.4", 520, 336},
        };
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& [title, w, h] = rows[i];
            QTest::newRow(title) << static_cast<int>(i) << QString::fromLatin1(title)
                                 << QSize(w, h);
        }
    }

    // Caption, at least the drawn client area and not resized by the user, close box only,
    // font, and centred on the screen also when the window that opened it was moved away.
    void dialogWindows() {
        QFETCH(int, row);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QWidget opener;
        opener.setGeometry(Px(500), Px(400), Px(300), Px(200));
        opener.show();
        Dialogs dialogs;
        AboutDialog about(Facts());
        QDialog* all[] = {&dialogs.sender,      &dialogs.mailingList, &dialogs.userInfo,
                          &dialogs.stampConfig, &dialogs.ownStamp,    &about};
        QDialog* d = all[row];
        d->setParent(&opener, d->windowFlags());
        QCOMPARE(d->windowTitle(), title);
        const Qt::WindowFlags flags = d->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(d->font().pixelSize(), Px(13));
        QVERIFY(Open(d));
        // Every text in the dialog's face, also inside its frames and button box.
        for (const QWidget* control : d->findChildren<QWidget*>())
            if (control->isVisible())
                QVERIFY2(control->font().pixelSize() == Px(13),
                         qPrintable(control->objectName() + QLatin1Char(' ') +
                                    control->metaObject()->className()));
        const QSize client(Px(size.width()), Px(size.height()));
        QVERIFY2(d->size().expandedTo(client) == d->size(),
                 qPrintable(QStringLiteral("%1x%2").arg(d->width()).arg(d->height())));
        QCOMPARE(d->minimumSize(), d->size());
        QCOMPARE(d->maximumSize(), d->size());
        // Its layout has the room it asks for: no row is pressed below what it needs.
        const QSize wanted = d->layout()->totalSizeHint();
        QVERIFY(d->width() >= wanted.width());
        if (!d->layout()->hasHeightForWidth())
            QVERIFY(d->height() >= wanted.height());
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        const QPoint at = d->geometry().center();
        QVERIFY2(std::abs(at.x() - centre.x()) <= 2 && std::abs(at.y() - centre.y()) <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    }

    void dialogControls_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < ControlRows().size(); ++i)
            QTest::newRow(ControlRows()[i].name) << static_cast<int>(i);
    }

    // Each control as the dialog opens: its text, at least the size it was drawn at, and
    // wholly inside the dialog.
    void dialogControls() {
        QFETCH(int, row);
        const ControlRow& r = ControlRows()[static_cast<std::size_t>(row)];
        Dialogs dialogs;
        AboutDialog about(Facts());
        QWidget* control = r.control(dialogs, about);
        QVERIFY(control);
        QVERIFY(Open(qobject_cast<QDialog*>(control->window())));
        QCOMPARE(TextOf(control).remove(QLatin1Char('&')), QLatin1String(r.text));
        QVERIFY2(control->width() >= Px(r.w) && control->height() >= Px(r.h),
                 qPrintable(QStringLiteral("%1x%2 < %3x%4")
                                .arg(control->width())
                                .arg(control->height())
                                .arg(Px(r.w))
                                .arg(Px(r.h))));
        QVERIFY(control->window()->rect().contains(InDialog(control)));
    }

    // A text that needs more room widens the dialog while it is shown, and the dialog goes
    // back to its drawn size when the text is short again.
    void dialogGrowsWithItsText() {
        TextEntryDialog d(TextEntryKind::Sender);
        QVERIFY(Open(&d));
        const QSize drawn = d.size();
        QCOMPARE(drawn, d.DrawnSize());
        const QString longTitle = QString(120, QLatin1Char('M'));
        d.Frame()->setTitle(longTitle);
        QTRY_VERIFY(d.width() > drawn.width());
        QVERIFY(d.Frame()->width() > d.Frame()->fontMetrics().horizontalAdvance(longTitle));
        QVERIFY(d.rect().contains(InDialog(d.Frame())));
        QVERIFY(d.rect().contains(InDialog(d.CancelButton())));
        d.Frame()->setTitle(QStringLiteral("Sender"));
        QTRY_COMPARE(d.size(), drawn);
    }

    // Buttons and items of the radio groups and the Security box, in their order.
    void dialogButtons() {
        Dialogs d;
        AboutDialog about(Facts());
        auto items = [](RadioGroup* g) {
            QStringList texts;
            for (int i = 0; i < g->Count(); ++i)
                texts << g->Item(i)->text().remove(QLatin1Char('&'));
            return texts;
        };
        QCOMPARE(items(d.userInfo.TimerGroup()),
                 (QStringList{"1 Minute", "2 Minutes", "5 Minutes", "10 Minutes", "15 Minutes",
                              "30 Minutes", "60 Minutes"}));
        QCOMPARE(items(d.userInfo.OperationGroup()),
                 (QStringList{"Normal - Display only rejected headers, delete them from server",
                              "Read-only - Display all headers, don't delete any email"}));
        QCOMPARE(items(d.stampConfig.StampSizeGroup()),
                 (QStringList{"5 characters", "6 characters", "7 characters", "8 characters"}));
        QCOMPARE(items(d.stampConfig.ExpiryGroup()),
                 (QStringList{"Tomorrow", "1 Week from Today", "30 Days (1 Month)",
                              "90 Days (3 Months)", "180 Days (6 Months)", "364 Days (1 Year)"}));
        QStringList security;
        for (int i = 0; i < d.userInfo.SecurityChoice()->count(); ++i)
            security << d.userInfo.SecurityChoice()->itemText(i);
        QCOMPARE(security, (QStringList{"None", "STARTTLS", "SSL/TLS"}));
        QCOMPARE(d.userInfo.PasswordField()->echoMode(), QLineEdit::Password);
        for (ConfirmDialog* dialog : std::initializer_list<ConfirmDialog*>{
                 &d.sender, &d.mailingList, &d.userInfo, &d.stampConfig, &d.ownStamp}) {
            QVERIFY2(dialog->OkButton()->isDefault(), qPrintable(dialog->windowTitle()));
            QVERIFY(!dialog->OkButton()->icon().isNull() &&
                    !dialog->CancelButton()->icon().isNull());
        }
        QVERIFY(about.OkButton()->isDefault());
        QVERIFY(!about.findChild<QPushButton*>(QStringLiteral("CancelButton")));
    }

    // Each opening starts on the first field, also after a button closed the last one (the
    // button keeps the focus otherwise, and Enter would press it).
    void focusAtEachOpening_data() {
        QTest::addColumn<int>("use");
        QTest::addColumn<QString>("field");
        const char* firstFields[] = {"sendertext", "mailinglisttext", "ownstamptext", "userid",
                                     "signaturefiletext"};
        for (std::size_t u = 0; u < Uses().size(); ++u)
            QTest::newRow(Uses()[u].title)
                << static_cast<int>(u) << QString::fromLatin1(firstFields[u]);
    }

    void focusAtEachOpening() {
        QFETCH(int, use);
        QFETCH(QString, field);
        Dialogs dialogs;
        ConfirmDialog* d = Uses()[static_cast<std::size_t>(use)].dialog(dialogs);
        QVERIFY(Open(d));
        QVERIFY(QTest::qWaitForWindowActive(d));
        QVERIFY(d->focusWidget());
        QCOMPARE(d->focusWidget()->objectName(), field);
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
        QCOMPARE(d->focusWidget(), d->CancelButton()); // the click took the focus there
        QVERIFY(Open(d));
        QVERIFY(QTest::qWaitForWindowActive(d));
        QVERIFY(d->focusWidget());
        QCOMPARE(d->focusWidget()->objectName(), field);
    }

    // What the user types is taken as UTF-8.
    void utf8Texts() {
        TextEntryDialog d(TextEntryKind::Sender);
        QVERIFY(Open(&d));
        TypeKeys(d.Field(), QStringLiteral("J\u00f6rg@Stra\u00dfe.example"));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        QVERIFY(d.WasAccepted());
        QCOMPARE(Bytes(d.Text()), QByteArray("J\xc3\xb6rg@Stra\xc3\x9f"
                                             "e.example"));
        d.Clear();
        QVERIFY(d.Field()->text().isEmpty());
    }

    // Bytes that came from the files go back unchanged through a plain OK, whatever their
    // encoding; what the user changes is stored as UTF-8.
    void eightBitTexts_data() {
        QTest::addColumn<QByteArray>("userId");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("shownUserId");
        QTest::addColumn<QString>("retypedUserId"); // empty: left alone
        QTest::addColumn<QByteArray>("keptUserId");
        QTest::newRow("Latin-1, untouched")
            << QByteArray("j\xfcrgen") << QByteArray("p\xe4ss\xa7w\xf6rd")
            << QByteArray("/home/j\xfcrgen/sig\xe9.txt") << QStringLiteral("j\u00fcrgen")
            << QString() << QByteArray("j\xfcrgen");
        QTest::newRow("UTF-8, untouched")
            << QByteArray("j\xc3\xbcrgen") << QByteArray("p\xc3\xa4ss")
            << QByteArray("/home/j\xc3\xbcrgen/sig.txt") << QStringLiteral("j\u00fcrgen")
            << QString() << QByteArray("j\xc3\xbcrgen");
        QTest::newRow("Latin-1 user id retyped")
            << QByteArray("j\xfcrgen") << QByteArray("p\xe4ss") << QByteArray("sig\xe9.txt")
            << QStringLiteral("j\u00fcrgen") << QStringLiteral("j\u00f6rg")
            << QByteArray("j\xc3\xb6rg");
        QTest::newRow("bytes invalid in every way but Latin-1")
            << QByteArray("\xff\xfe\x80") << QByteArray("\xc3(") << QByteArray("\xed\xa0\x80")
            << QStringLiteral("\u00ff\u00fe\u0080") << QString() << QByteArray("\xff\xfe\x80");
    }

    void eightBitTexts() {
        QFETCH(QByteArray, userId);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, signature);
        QFETCH(QString, shownUserId);
        QFETCH(QString, retypedUserId);
        QFETCH(QByteArray, keptUserId);

        UserInfoDialog user;
        UserInfoValues values = Account();
        values.userId = userId.toStdString();
        values.password = password.toStdString();
        user.Load(values);
        QVERIFY(Open(&user));
        QCOMPARE(user.UserIdField()->text(), shownUserId);
        QVERIFY(!user.PasswordField()->text().contains(QChar(0xfffd)));
        if (!retypedUserId.isEmpty())
            Type(user.UserIdField(), retypedUserId);
        QTest::mouseClick(user.OkButton(), Qt::LeftButton);
        QVERIFY(user.WasAccepted());
        QCOMPARE(Bytes(user.Values().userId), keptUserId);
        QCOMPARE(Bytes(user.Values().password), password);

        StampConfigDialog stamp;
        stamp.Load({1, 2, signature.toStdString()});
        QVERIFY(Open(&stamp));
        QTest::mouseClick(stamp.OkButton(), Qt::LeftButton);
        QVERIFY(stamp.WasAccepted());
        QCOMPARE(Bytes(stamp.Values().signaturePath), signature);
    }

    // Every field is handed back as loaded or as chosen: nothing is lost on the way.
    void valuesRoundTrip() {
        UserInfoValues values;
        values.userId = "ann";
        values.password = "secret";
        values.mailServer = "[::1]:995";
        values.timerIndex = 5;
        values.operationMode = OperationMode::ReadOnly;
        values.security = "tls";
        values.tlsFingerprint = "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:"
                                "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89";
        values.protocol = "imap";
        values.imapFolder = "Lists/Work";
        values.imapRejectFolder = "Spam";
        values.imapReject = "delete";
        UserInfoDialog user;
        user.Load(values);
        QVERIFY(Open(&user));
        ClickRadio(user.TimerGroup()->Item(2));
        ClickRadio(user.OperationGroup()->Item(0));
        user.SecurityChoice()->setCurrentIndex(1);
        QTest::mouseClick(user.OkButton(), Qt::LeftButton);
        const UserInfoValues back = user.Values();
        QCOMPARE(QByteArray::fromStdString(back.userId), "ann");
        QCOMPARE(QByteArray::fromStdString(back.password), "secret");
        QCOMPARE(QByteArray::fromStdString(back.mailServer), "[::1]:995");
        QCOMPARE(back.timerIndex, 2);
        QVERIFY(back.operationMode == OperationMode::Normal);
        QCOMPARE(QByteArray::fromStdString(back.security), "starttls");
        QCOMPARE(back.tlsFingerprint, values.tlsFingerprint);
        QCOMPARE(QByteArray::fromStdString(back.protocol), "imap");
        QCOMPARE(QByteArray::fromStdString(back.imapFolder), "Lists/Work");
        QCOMPARE(QByteArray::fromStdString(back.imapRejectFolder), "Spam");
        QCOMPARE(QByteArray::fromStdString(back.imapReject), "delete");

        StampConfigDialog stamp;
        stamp.Load({0, 5, "sig.txt"});
        QVERIFY(Open(&stamp));
        ClickRadio(stamp.StampSizeGroup()->Item(3));
        ClickRadio(stamp.ExpiryGroup()->Item(1));
        QTest::mouseClick(stamp.OkButton(), Qt::LeftButton);
        QCOMPARE(stamp.Values().stampSizeIndex, 3);
        QCOMPARE(stamp.Values().expiryIndex, 1);
    }

    // The IMAP rows come and go with the protocol, the server's caption says which one, and
    // the port line names the port the connection will use: the protocol's default for the
    // security, or the one typed, which is never rewritten (a port of the other protocol is
    // only pointed out).
    void protocolChoice() {
        UserInfoDialog d;
        UserInfoValues values = Account();
        values.mailServer = "mail.example.org";
        values.security = "tls";
        d.Load(values);
        QVERIFY(Open(&d));
        QVERIFY(!d.ImapFolderField()->isVisible());
        QVERIFY(!d.RejectActionChoice()->isVisible());
        const int popHeight = d.height();
        d.ProtocolChoice()->setCurrentIndex(1);
        QVERIFY(d.ImapFolderField()->isVisible());
        QVERIFY(d.RejectFolderField()->isVisible());
        QVERIFY(d.RejectActionChoice()->isVisible());
        QVERIFY(d.height() > popHeight);
        QVERIFY(InDialog(d.ServerField()).bottom() < InDialog(d.OkButton()).top());
        QVERIFY(InDialog(d.RejectActionChoice()).bottom() < InDialog(d.OkButton()).top());

        struct Row {
            const char* name;
            int protocol, security;
            QString server, portLine;
        };
        const Row rows[] = {
            {"imap tls", 1, 2, "mail.example.org", "Port 993 (the default)"},
            {"imap starttls", 1, 1, "mail.example.org", "Port 143 (the default)"},
            {"imap none", 1, 0, "localhost", "Port 143 (the default)"},
            {"pop3 tls", 0, 2, "mail.example.org", "Port 995 (the default)"},
            {"pop3 starttls", 0, 1, "mail.example.org", "Port 110 (the default)"},
            {"a port of one's own", 1, 2, "mail.example.org:1993", "Port 1993, as typed"},
            {"pop3's port under imap", 1, 2, "[::1]:995", "Port 995 is a POP3 port; IMAP uses 993"},
            {"imap's port under pop3", 0, 1, "mail.example.org:143",
             "Port 143 is an IMAP port; POP3 uses 110"},
            {"no readable port", 1, 2, "mail.example.org:http", "Port 993 (the default)"},
        };
        for (const Row& row : rows) {
            d.ProtocolChoice()->setCurrentIndex(row.protocol);
            d.SecurityChoice()->setCurrentIndex(row.security);
            Type(d.ServerField(), row.server);
            QVERIFY2(d.PortLine()->text() == row.portLine,
                     qPrintable(QStringLiteral("%1: %2").arg(row.name, d.PortLine()->text())));
            QCOMPARE(d.ServerField()->text(), row.server);
        }
        const auto serverCaption = [&d] {
            for (QLabel* label : d.findChildren<QLabel*>())
                if (label->buddy() == d.ServerField())
                    return label->text();
            return QString();
        };
        d.ProtocolChoice()->setCurrentIndex(0);
        QCOMPARE(serverCaption(), QStringLiteral("POP Server:"));
        d.ProtocolChoice()->setCurrentIndex(1);
        QCOMPARE(serverCaption(), QStringLiteral("IMAP Server:"));
        // Folder names the settings file cannot hold are not taken as typed.
        Type(d.ImapFolderField(), QString::fromUtf8("Entw\xc3\xbcrfe"));
        QCOMPARE(d.ImapFolderField()->text(), QStringLiteral("Entwrfe"));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        QCOMPARE(QByteArray::fromStdString(d.Values().protocol), "imap");
        QCOMPARE(QByteArray::fromStdString(d.Values().mailServer), "mail.example.org:http");
    }

    // The warning shows while the password would cross the network in the clear.
    void securityWarning_data() {
        QTest::addColumn<QString>("security");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("warned");
        QTest::newRow("none, remote name") << "none"
                                           << "pop.example.org" << true;
        QTest::newRow("none, remote name with port") << "none"
                                                     << "pop.example.org:110" << true;
        QTest::newRow("none, remote address") << "none"
                                              << "192.0.2.7" << true;
        QTest::newRow("none, remote IPv6") << "none"
                                           << "2001:db8::1" << true;
        QTest::newRow("none, empty") << "none"
                                     << "" << true;
        QTest::newRow("none, 127.0.0.1") << "none"
                                         << "127.0.0.1" << false;
        QTest::newRow("none, 127.1.2.3:1110") << "none"
                                              << "127.1.2.3:1110" << false;
        QTest::newRow("none, localhost") << "none"
                                         << "LocalHost" << false;
        QTest::newRow("none, [::1]:110") << "none"
                                         << "[::1]:110" << false;
        QTest::newRow("none, ::1") << "none"
                                   << "::1" << false;
        QTest::newRow("none, localhost.example.org") << "none"
                                                     << "localhost.example.org" << true;
        QTest::newRow("starttls, remote") << "starttls"
                                          << "pop.example.org" << false;
        QTest::newRow("tls, remote") << "tls"
                                     << "pop.example.org:995" << false;
    }

    void securityWarning() {
        QFETCH(QString, security);
        QFETCH(QString, server);
        QFETCH(bool, warned);
        UserInfoValues values = Account();
        values.security = security.toStdString();
        values.mailServer = server.toStdString();
        UserInfoDialog d;
        d.Load(values);
        QVERIFY(Open(&d));
        QCOMPARE(d.WarningLine()->isVisible(), warned);
        QCOMPARE(d.WarningLine()->text(), QStringLiteral("The password is sent unencrypted."));
    }

    // The warning follows what the user chooses and types, before OK.
    void securityWarningFollowsTheFields() {
        UserInfoDialog d;
        UserInfoValues values = Account();
        values.mailServer = "pop.example.org";
        values.security = "tls";
        d.Load(values);
        QVERIFY(Open(&d));
        QVERIFY(!d.WarningLine()->isVisible());
        d.SecurityChoice()->setCurrentIndex(0);
        QVERIFY(d.WarningLine()->isVisible());
        Type(d.ServerField(), QStringLiteral("localhost:1110"));
        QVERIFY(!d.WarningLine()->isVisible());
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        QCOMPARE(QByteArray::fromStdString(d.Values().security), "none");
    }

    // The stored fingerprint shows, and Clear forgets it from OK on; a new opening (after
    // a Cancel the opener keeps its settings) shows it again.
    void trustedFingerprint() {
        const std::string fingerprint = "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:"
                                        "10:32:54:76:98:BA:DC:FE:10:32:54:76:98:BA:DC:FE";
        UserInfoDialog d;
        UserInfoValues values = Account();
        d.Load(values);
        QVERIFY(Open(&d));
        QVERIFY(!d.CertificateFrame()->isVisible());
        QVERIFY(d.Values().tlsFingerprint.empty());
        d.reject();

        values.tlsFingerprint = fingerprint;
        d.Load(values);
        QVERIFY(Open(&d));
        QVERIFY(d.CertificateFrame()->isVisible());
        QCOMPARE(d.FingerprintText()->text().remove(QLatin1Char('\n')),
                 QString::fromStdString(fingerprint).remove(47, 1));
        // The buttons move below it, inside the window.
        QVERIFY(InDialog(d.OkButton()).top() > InDialog(d.CertificateFrame()).bottom());
        QVERIFY(InDialog(d.OkButton()).bottom() < d.height());
        QCOMPARE(d.Values().tlsFingerprint, fingerprint);
        QTest::mouseClick(d.ClearFingerprintButton(), Qt::LeftButton);
        QVERIFY(!d.ClearFingerprintButton()->isEnabled());
        QVERIFY(!d.FingerprintText()->text().contains(QLatin1String("AB:CD")));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        QVERIFY(d.WasAccepted());
        QVERIFY(d.Values().tlsFingerprint.empty());

        d.Load(values);
        QCOMPARE(d.Values().tlsFingerprint, fingerprint);
    }

    // The first start greets at the top and says Read-only is the safe start; later
    // openings show the dialog as always.
    void welcomeLine() {
        UserInfoDialog d;
        d.Load(Account(), true);
        QVERIFY(Open(&d));
        QVERIFY(d.WelcomeLine()->isVisible());
        QVERIFY2(d.WelcomeLine()->text().contains(QLatin1String("Read-only")),
                 qPrintable(d.WelcomeLine()->text()));
        QVERIFY(d.WelcomeLine()->geometry().bottom() < d.Frame()->geometry().top());
        QVERIFY(InDialog(d.OkButton()).bottom() < d.height());
        QCOMPARE(d.focusWidget(), d.UserIdField());
        const QSize welcomed = d.size();
        d.reject();

        d.Load(Account());
        QVERIFY(Open(&d));
        QVERIFY(!d.WelcomeLine()->isVisible());
        // The account's frame moves up to the top, and the dialog gives back the room.
        QCOMPARE(d.Frame()->geometry().top(), d.layout()->contentsRect().top());
        QVERIFY(d.height() < welcomed.height());
        QCOMPARE(d.size().expandedTo(QSize(Px(553), Px(449))), d.size());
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
        AboutDialog f(Facts());
        QVERIFY(Open(&f));
        if (way == QLatin1String("OK"))
            QTest::mouseClick(f.OkButton(), Qt::LeftButton);
        else if (way == QLatin1String("Enter"))
            QTest::keyClick(&f, Qt::Key_Return);
        else if (way == QLatin1String("Escape"))
            QTest::keyClick(&f, Qt::Key_Escape);
        else
            f.windowHandle()->close();
        QCOMPARE(!f.isVisible(), closes);
    }

    // The version, the data directory, and a link only to a guide that exists, which Help
    // hands to the desktop unchanged.
    void aboutBoxContents() {
        AboutDialog plain(Facts());
        QVERIFY(Open(&plain));
        QCOMPARE(plain.DataDirectoryText()->text(), QStringLiteral("/home/ann/.config/sealgate"));
        QVERIFY(plain.Title()->text().contains(QLatin1String("1.4")));
        QVERIFY(!plain.Link()->isVisible());

        const QString url = QStringLiteral("file:///usr/share/doc/sealgate/user-guide.html");
        AboutDialog linked(Facts(url));
        QList<QUrl> opened;
        linked.openUrl = [&opened](const QUrl& address) {
            opened << address;
            return true;
        };
        QVERIFY(Open(&linked));
        QVERIFY(linked.Link()->isVisible());
        QVERIFY2(linked.Link()->text().contains(QLatin1String("href=\"") + url + '"'),
                 qPrintable(linked.Link()->text()));
        emit linked.Link()->linkActivated(url);
        QCOMPARE(opened, QList<QUrl>{QUrl(url)});
    }

    void userGuide_data() {
        QTest::addColumn<QStringList>("files"); // below the prefix; "src/" is the source tree
        QTest::addColumn<QString>("expected");  // below the prefix; empty: no link
        QTest::newRow("installed guide first")
            << QStringList{"share/doc/sealgate/user-guide.html", "src/packaging/user-guide.html"}
            << "share/doc/sealgate/user-guide.html";
        QTest::newRow("build tree: the source's guide")
            << QStringList{"src/packaging/user-guide.html"} << "src/packaging/user-guide.html";
        QTest::newRow("the developers' README is no guide")
            << QStringList{"share/doc/sealgate/README.md", "src/README.md"} << "";
        QTest::newRow("a folder named like the guide")
            << QStringList{"share/doc/sealgate/user-guide.html/"} << "";
    }

    void userGuide() {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        for (const QString& name : files) {
            const QString path = prefix.filePath(name);
            if (name.endsWith('/')) {
                QVERIFY(QDir().mkpath(path));
                continue;
            }
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString url = UserGuideUrl(prefix.filePath(QStringLiteral("bin")),
                                         prefix.filePath(QStringLiteral("src")));
        const QString canonical = QFileInfo(prefix.path()).canonicalFilePath();
        QCOMPARE(url, expected.isEmpty()
                          ? QString()
                          : QUrl::fromLocalFile(canonical + '/' + expected).toString());
    }

    // The guide the package installs is there, and is a guide for users rather than a
    // build recipe.
    void userGuideShipped() {
        QFile guide(QStringLiteral(SEALGATE_SOURCE_DIR "/packaging/user-guide.html"));
        QVERIFY2(guide.open(QIODevice::ReadOnly), qPrintable(guide.fileName()));
        const QByteArray text = guide.readAll();
        QVERIFY(text.contains("<h1>Sealgate user's guide</h1>"));
        QVERIFY(!text.contains("git clone"));
        QVERIFY(!text.contains("cmake"));
    }

    // A reopened dialog shows what its opener loads, not what was typed and cancelled.
    void reopenedDialogShowsSettings() {
        Dialogs d;
        QVERIFY(Open(&d.userInfo));
        Type(d.userInfo.UserIdField(), QStringLiteral("dora"));
        ClickRadio(d.userInfo.TimerGroup()->Item(6));
        QTest::mouseClick(d.userInfo.CancelButton(), Qt::LeftButton);
        QVERIFY(Open(&d.stampConfig));
        ClickRadio(d.stampConfig.StampSizeGroup()->Item(0));
        QTest::mouseClick(d.stampConfig.CancelButton(), Qt::LeftButton);

        d.userInfo.Load(Account());
        d.stampConfig.Load(StampSettings());
        QCOMPARE(d.userInfo.UserIdField()->text(), QStringLiteral("ann"));
        QCOMPARE(d.userInfo.TimerGroup()->ItemIndex(), 3);
        QCOMPARE(d.stampConfig.StampSizeGroup()->ItemIndex(), 3);
    }

    // The dialog shows one mask mark per character, as the window does with the core's mask
    // of the same password, also for characters outside ASCII.
    void passwordMask_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("characters");
        QTest::newRow("placeholder") << QStringLiteral("mypassword") << 10;
        QTest::newRow("accented") << QStringLiteral("p\u00e4ss") << 4;
    }

    void passwordMask() {
        QFETCH(QString, password);
        QFETCH(int, characters);
        Dialogs d;
        UserInfoValues values = Account();
        values.password = password.toStdString();
        d.userInfo.Load(values);
        QVERIFY(Open(&d.userInfo));
        const QString shown = d.userInfo.PasswordField()->displayText();
        QCOMPARE(shown.size(), characters);
        QVERIFY(shown != password);
        QCOMPARE(shown, QString(characters, shown.front()));
    }

    // Browse opens in the folder of the signature file shown, not the working directory.
    void browseOpensAtSignatureFolder() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("mail")));
        const QString folder = QFileInfo(dir.filePath(QStringLiteral("mail"))).canonicalFilePath();
        StampConfigDialog f;
        f.Load({3, 3, (folder + QStringLiteral("/signatur.txt")).toStdString()});
        QVERIFY(Open(&f));
        QString opened, offered;
        OnFileDialog([&](QFileDialog* d) {
            opened = QFileInfo(d->directory().absolutePath()).canonicalFilePath();
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            offered = name ? name->text() : QString();
            d->reject();
        });
        QTest::mouseClick(f.BrowseButton(), Qt::LeftButton);
        QCOMPARE(opened, folder);
        QCOMPARE(offered, QStringLiteral("signatur.txt"));
        QVERIFY(QDir::currentPath() != folder);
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
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("chosen.sig"));
        StampConfigDialog f;
        f.Load(StampSettings());
        QVERIFY(Open(&f));
        QString problem;
        OnFileDialog([chooseFile, chosen, &problem](QFileDialog* d) {
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!chooseFile || !name) {
                if (!name)
                    problem = QStringLiteral("no file name field");
                d->reject();
                return;
            }
            name->setText(chosen);
            QMetaObject::invokeMethod(d, "accept");
        });
        QTest::mouseClick(f.BrowseButton(), Qt::LeftButton);
        QCOMPARE(problem, QString());
        QCOMPARE(f.SignatureField()->text(), chooseFile ? chosen : QStringLiteral("kept.txt"));
        // Browse only picks a name: no file is created.
        QVERIFY(!QFile::exists(chosen));
        QTest::mouseClick(confirm ? f.OkButton() : f.CancelButton(), Qt::LeftButton);
        QCOMPARE(f.WasAccepted(), confirm);
        if (confirm)
            QCOMPARE(QString::fromStdString(f.Values().signaturePath),
                     chooseFile ? chosen : QStringLiteral("kept.txt"));

        if (chooseFile) {
            // The save-file dialog offers the name chosen last time.
            f.Load(StampSettings());
            QVERIFY(Open(&f));
            QString offered;
            OnFileDialog([&offered](QFileDialog* d) {
                auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                offered = name ? d->directory().filePath(name->text()) : QString();
                d->reject();
            });
            QTest::mouseClick(f.BrowseButton(), Qt::LeftButton);
            QCOMPARE(offered, chosen);
            f.reject();
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DialogsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "dialogs_test.moc"
