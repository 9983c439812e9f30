// The windows in German, French and the pseudo-locale (every text accented and 40 %
// longer), and with a desktop font larger than the usual: no text is wider or taller than
// its control, no control sticks out of its window or lies over another, and in the
// pseudo-locale every text the user reads came through translation. ctest runs it at
// 96 dpi and again at 144 dpi (QT_FONT_DPI).
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/about_dialog.h"
#include "app/rejected_mail_window.h"
#include "app/sign_in_dialog.h"
#include "app/stamp_config_dialog.h"
#include "app/text_entry_dialog.h"
#include "app/ui_common.h"
#include "app/user_info_dialog.h"
#include "app_test_support.h"

namespace {

QString Unmarked(const QString& text) {
    return Plain(text).remove(QLatin1Char('\n'));
}

// A control the user reads a text on, with that text; empty for any other control.
QString ReadText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    return {};
}

// Controls that must not lie over one another (frames and group boxes lie behind them).
bool IsControl(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

// Everything shown inside a window: text widths against the control's room, each control
// inside its parent, no two sibling controls overlapping.
QStringList LayoutProblems(QWidget* window) {
    QStringList problems;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        const QString name = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        const QString text = ReadText(w);
        const QFontMetrics metrics = w->fontMetrics();
        if (!text.isEmpty()) {
            int widest = 0;
            for (const QString& line : Plain(text).split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            int room = w->contentsRect().width();
            const auto* label = qobject_cast<const QLabel*>(w);
            if (label && label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    problems << name + QStringLiteral(": wrapped text taller than the label");
            } else if (!(label && label->textFormat() == Qt::RichText)) {
                if (qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w))
                    room = w->width() - w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth);
                if (widest > room)
                    problems << QStringLiteral("%1: text %2 px wide in %3 px: \"%4\"")
                                    .arg(name)
                                    .arg(widest)
                                    .arg(room)
                                    .arg(Unmarked(text));
            }
        }
        QWidget* parent = w->parentWidget();
        if (parent && IsControl(w) && !parent->rect().contains(w->geometry()))
            problems << name + QStringLiteral(" sticks out of ") + parent->objectName();
        if (!IsControl(w) || !parent)
            continue;
        for (QObject* other : parent->children()) {
            auto* sibling = qobject_cast<QWidget*>(other);
            if (!sibling || sibling == w || !IsControl(sibling) || !sibling->isVisibleTo(window) ||
                sibling->isWindow() || sibling < w)
                continue;
            if (w->geometry().intersects(sibling->geometry()))
                problems << name + QStringLiteral(" lies over ") + sibling->objectName();
        }
    }
    return problems;
}

// In the pseudo-locale a text that came through translation is in brackets. The controls
// that show the user's data (a path, a link, a fingerprint) are left out.
QStringList Untranslated(QWidget* window) {
    QStringList found;
    const QStringList data{QStringLiteral("datadirectory"), QStringLiteral("url"),
                           QStringLiteral("fingerprint"), QStringLiteral("address")};
    auto check = [&found, &data](const QString& where, const QString& text) {
        if (data.contains(where.section(QLatin1Char(' '), 0, 0)))
            return;
        if (!text.trimmed().isEmpty() && !text.startsWith(QLatin1Char('[')))
            found << where + QStringLiteral(": \"") + Unmarked(text) + QStringLiteral("\"");
    };
    check(window->objectName() + QStringLiteral(" title"), window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        check(w->objectName(), ReadText(w));
        check(w->objectName() + QStringLiteral(" tooltip"), w->toolTip());
        check(w->objectName() + QStringLiteral(" accessible name"), w->accessibleName());
    }
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->isSeparator() || action->menu())
            continue;
        check(action->objectName(), action->text());
    }
    if (auto* main = qobject_cast<QMainWindow*>(window))
        for (QAction* top : main->menuBar()->actions())
            check(QStringLiteral("menu"), top->text());
    return found;
}

// The desktop's font at another size for the length of a test (0: left as it is), as a
// desktop set to a larger text size gives it to the application before any window exists.
class DesktopFont {
public:
    explicit DesktopFont(double points) : set_(points > 0) {
        if (!set_)
            return;
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    ~DesktopFont() {
        if (set_)
            QApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    bool set_;
};

void InstallLanguage(const QString& language) {
    if (SwitchLanguage(language).isEmpty())
        QTest::qFail("the translation did not load", __FILE__, __LINE__);
}

} // namespace

class LayoutFitTest : public QObject {
    Q_OBJECT
private slots:
    // Each language, and a desktop set to a larger text size (15 points, half as large
    // again as the usual 10), which scales the windows and their faces.
    void windows_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("desktopPoints");
        QTest::newRow("pseudo-locale") << "pseudo" << 0.0;
        QTest::newRow("German") << "de" << 0.0;
        QTest::newRow("French") << "fr" << 0.0;
        QTest::newRow("pseudo-locale, 15 pt desktop font") << "pseudo" << 15.0;
        QTest::newRow("German, 15 pt desktop font") << "de" << 15.0;
    }

    void windows() {
        QFETCH(QString, language);
        QFETCH(double, desktopPoints);
        InstallLanguage(language);
        const DesktopFont desktop(desktopPoints);
        Program p;
        p.trayAvailable = false;
        p.Configure("ann", "secret");
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        QVERIFY(w.isVisible());
        QStringList problems;
        if (desktopPoints > 0) {
            // The window is as much larger as the desktop's font.
            QCOMPARE(DesktopFontPoints(), desktopPoints);
            const double dpi = w.screen()->logicalDotsPerInch();
            const int drawn = qRound(793 * dpi / 120 * desktopPoints / 10);
            if (w.centralWidget()->width() < drawn)
                problems << QStringLiteral("client %1 px wide at a %2 pt font, drawn %3")
                                .arg(w.centralWidget()->width())
                                .arg(desktopPoints)
                                .arg(drawn);
        }

        // For a look at them: SEALGATE_LAYOUT_SHOTS=DIR saves each window there.
        if (qEnvironmentVariableIsSet("SEALGATE_LAYOUT_SHOTS"))
            w.grab().save(QStringLiteral("%1/MainWindow-%2-%3pt.png")
                              .arg(qEnvironmentVariable("SEALGATE_LAYOUT_SHOTS"), language)
                              .arg(desktopPoints));
        problems << LayoutProblems(&w);
        if (language == QStringLiteral("pseudo"))
            problems << Untranslated(&w);
        // The window holds its client area whole.
        if (w.centralWidget()->width() > w.width())
            problems << QStringLiteral("client wider than the window");
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void dialogs_data() { windows_data(); }

    // Each dialog as it opens, User Information with its welcome and certificate rows.
    void dialogs() {
        QFETCH(QString, language);
        QFETCH(double, desktopPoints);
        InstallLanguage(language);
        const DesktopFont desktop(desktopPoints);
        Program p;
        p.trayAvailable = false;
        p.Configure("ann", "secret");
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        UserInfoValues values;
        values.userId = "ann";
        values.mailServer = "pop.example.org";
        values.security = "none";
        values.tlsFingerprint = std::string(95, 'A');
        values.protocol = "imap"; // every row the dialog has
        w.userInfoDialog->Load(values, true);
        const std::vector<QDialog*> dialogs{w.senderDialog.get(),   w.mailingListDialog.get(),
                                            w.ownStampDialog.get(), w.userInfoDialog.get(),
                                            w.signInDialog.get(),   w.stampConfigDialog.get(),
                                            w.aboutDialog.get()};
        QStringList problems;
        for (QDialog* dialog : dialogs) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            if (qEnvironmentVariableIsSet("SEALGATE_LAYOUT_SHOTS"))
                dialog->grab().save(QStringLiteral("%1/%2-%3-%4pt.png")
                                        .arg(qEnvironmentVariable("SEALGATE_LAYOUT_SHOTS"),
                                             dialog->metaObject()->className(), language)
                                        .arg(desktopPoints));
            for (const QString& problem : LayoutProblems(dialog))
                problems << dialog->windowTitle() + QStringLiteral(": ") + problem;
            if (language == QStringLiteral("pseudo"))
                for (const QString& text : Untranslated(dialog))
                    problems << dialog->windowTitle() + QStringLiteral(": untranslated ") + text;
            dialog->hide();
        }
        // The Rejected Mail window, laid out by Qt's layouts, as it opens.
        w.onRejectedMail();
        QWidget* rejected = w.RejectedMail();
        QVERIFY(rejected && rejected->isVisible());
        problems << LayoutProblems(rejected);
        if (language == QStringLiteral("pseudo"))
            problems << Untranslated(rejected);
        // Trust Mailing List's choice of addresses, opened from it.
        ModalDriver driver;
        driver.Expect(QStringLiteral("*"), [&problems, &language](QDialog* choice) {
            for (const QString& problem : LayoutProblems(choice))
                problems << choice->windowTitle() + QStringLiteral(": ") + problem;
            if (language == QStringLiteral("pseudo"))
                problems << Untranslated(choice);
            choice->reject();
        });
        ChooseAddresses(rejected, {QStringLiteral("list@lists.example.org"),
                                   QStringLiteral("announcements@very-long-name.example.org")});
        QVERIFY(driver.AllStepsTaken());
        QVERIFY2(driver.Problems.isEmpty(), qPrintable(driver.Problems.join(QLatin1Char(' '))));
        rejected->close();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A face larger than the one the sizes were drawn for (a wider fallback face, a
    // desktop font the scale does not follow): each dialog grows until its texts fit.
    void dialogsWithALargerFont() {
        InstallLanguage(QStringLiteral("pseudo"));
        Program p;
        p.trayAvailable = false;
        p.Configure("ann", "secret");
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        UserInfoValues values;
        values.security = "none";
        values.tlsFingerprint = std::string(95, 'A');
        values.protocol = "imap";
        w.userInfoDialog->Load(values, true);
        QStringList problems;
        for (QDialog* dialog : std::initializer_list<QDialog*>{
                 w.senderDialog.get(), w.userInfoDialog.get(), w.signInDialog.get(),
                 w.stampConfigDialog.get(), w.aboutDialog.get()}) {
            dialog->setFont(SansFont(22));
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            for (const QString& problem : LayoutProblems(dialog))
                problems << dialog->windowTitle() + QStringLiteral(": ") + problem;
            dialog->hide();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The layouts scale with the screen and with a desktop font larger than 10 points (the
    // texts then grow with their controls), up to twice the size.
    void layoutScale() {
        struct Row {
            double dpi, points, scale;
        };
        for (const Row& row :
             {Row{96, 9, 0.8}, Row{96, 10, 0.8}, Row{144, 10, 1.2}, Row{96, 12, 0.96},
              Row{144, 15, 1.8}, Row{96, 30, 1.6}, Row{0, 9, 0.8}, Row{96, -1, 0.8}})
            QVERIFY2(qFuzzyCompare(LayoutScale(row.dpi, row.points), row.scale),
                     qPrintable(QStringLiteral("%1 dpi, %2 pt").arg(row.dpi).arg(row.points)));
    }

    // A text set later (a longer status) widens the window too.
    void longerStatusWidensTheWindow() {
        InstallLanguage(QStringLiteral("pseudo"));
        Program p;
        p.trayAvailable = false;
        p.Configure("ann", "secret");
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        const int before = w.width();
        const QString longer = QString(200, QLatin1Char('M'));
        p.clock.timeText = longer.toStdString();
        w.onClockTick();
        QVERIFY(w.Ui().clockLabel->text().contains(longer));
        QTRY_VERIFY(w.width() > before);
        QVERIFY2(LayoutProblems(&w).isEmpty(), qPrintable(LayoutProblems(&w).join('\n')));
    }
};

SEALGATE_TEST_MAIN(LayoutFitTest)
#include "layout_fit_test.moc"
