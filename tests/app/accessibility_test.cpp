// The windows as a screen reader meets them, through Qt's accessibility interfaces: every
// control has a name, no two fields of one window share one, the Tab key reaches every
// control that takes the focus in reading order, and every menu opens from the keyboard.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include "app/about_dialog.h"
#include "app/stamp_config_dialog.h"
#include "app/text_entry_dialog.h"
#include "app/user_info_dialog.h"
#include "app_test_support.h"

namespace {

bool IsField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

bool IsControl(const QWidget* w) {
    return IsField(w) || qobject_cast<const QAbstractButton*>(w);
}

QString Name(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

// Unnamed controls, and names two fields share.
QStringList NamingProblems(QWidget* window) {
    QStringList problems;
    QMap<QString, QString> fieldByName;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || !IsControl(w))
            continue;
        // The radio buttons' and check boxes' captions are their names.
        const QString name = Name(w).trimmed();
        if (name.isEmpty()) {
            problems << w->objectName() + QStringLiteral(" has no name");
            continue;
        }
        if (!IsField(w))
            continue;
        if (fieldByName.contains(name))
            problems << QStringLiteral("%1 and %2 are both named \"%3\"")
                            .arg(fieldByName.value(name), w->objectName(), name);
        fieldByName.insert(name, w->objectName());
    }
    return problems;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlNamed() {
        Program p;
        p.trayAvailable = false;
        p.Configure("ann", "secret");
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        UserInfoValues values;
        values.userId = "ann";
        values.security = "tls";
        values.tlsFingerprint = std::string(95, 'A');
        w.userInfoDialog->Load(values, true);
        QStringList problems = NamingProblems(&w);
        for (QDialog* dialog : std::initializer_list<QDialog*>{
                 w.senderDialog.get(), w.mailingListDialog.get(), w.ownStampDialog.get(),
                 w.userInfoDialog.get(), w.stampConfigDialog.get(), w.aboutDialog.get()}) {
            dialog->show();
            for (const QString& problem : NamingProblems(dialog))
                problems << dialog->windowTitle() + QStringLiteral(": ") + problem;
            dialog->hide();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // What the fields hold, not what the frame around them says.
        QCOMPARE(Name(w.Ui().senderList), QStringLiteral("Trusted senders"));
        QCOMPARE(Name(w.Ui().userIdField), QStringLiteral("User ID"));
        QCOMPARE(Name(w.userInfoDialog->findChild<QLineEdit*>(QStringLiteral("popserver"))),
                 QStringLiteral("Mail server"));
    }

    // Tab goes through the window's controls top to bottom, left to right within a row,
    // and comes back round; none that takes the focus is left out.
    void tabOrderFollowsTheLayout() {
        Program p;
        p.trayAvailable = false;
        p.Configure("ann", "secret");
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<QWidget*> focusable;
        for (QWidget* c : w.centralWidget()->findChildren<QWidget*>())
            if (c->isVisibleTo(&w) && c->focusPolicy() & Qt::TabFocus && IsControl(c))
                focusable << c;
        QVERIFY(!focusable.isEmpty());
        QWidget* first = w.Ui().userIdField;
        first->setFocus(Qt::TabFocusReason);
        QList<QWidget*> visited;
        QWidget* at = first;
        // A chain that ends (no next widget) stops the walk; the comparison below fails then.
        for (int step = 0; at != nullptr && step <= focusable.size(); ++step) {
            visited << at;
            at = at->nextInFocusChain();
            while (at && !(at->isVisibleTo(&w) && at->focusPolicy() & Qt::TabFocus &&
                           at->isEnabled() && IsControl(at)))
                at = at->nextInFocusChain();
            if (at == first)
                break;
        }
        QCOMPARE(at, first);
        QCOMPARE(visited.size(), focusable.size());
        // Reading order: the settings, the buttons left to right, the report, the three
        // lists of the bottom row, then the selected stamp below them.
        QStringList order;
        for (QWidget* c : visited)
            order << c->objectName();
        const QStringList expected{"edt_username",
                                   "edt_password",
                                   "edt_hostname",
                                   "timersettingtext",
                                   "operationsettingtext",
                                   "StartAutofilter",
                                   "ManualFilter",
                                   "GenerateStamp",
                                   "StopAutoFilter",
                                   "tooltraybtn",
                                   "Quitbtn",
                                   "MailHeadersList",
                                   "stampList",
                                   "senderlist",
                                   "mailinglist",
                                   "currentstamp"};
        QStringList known;
        for (const QString& name : order)
            if (expected.contains(name))
                known << name;
        QCOMPARE(known, expected);
    }

    // Each menu of the menu bar has a marked letter, all different, so Alt opens each.
    void everyMenuOpensFromTheKeyboard() {
        Program p;
        p.trayAvailable = false;
        MainWindow& w = p.Start();
        QSet<QChar> letters;
        for (QAction* top : w.menuBar()->actions()) {
            const QString text = top->text();
            const qsizetype mark = text.indexOf(QLatin1Char('&'));
            QVERIFY2(mark >= 0 && mark + 1 < text.size(), qPrintable(text));
            const QChar letter = text.at(mark + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(text));
            letters.insert(letter);
        }
    }
};

SEALGATE_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
