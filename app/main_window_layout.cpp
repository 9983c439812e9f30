// What the main window is built of: its controls, where they lie and how they look
// (positions in pixels at 120 ppi, scaled to the screen, as the window was drawn), and the
// dialogs it opens.
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/about_dialog.h"
#include "app/main_window.h"
#include "app/report_view.h"
#include "app/sign_in_dialog.h"
#include "app/stamp_config_dialog.h"
#include "app/text_entry_dialog.h"
#include "app/ui_common.h"
#include "app/user_info_dialog.h"

namespace {

// List boxes with items of one fixed height, as the layout gives them.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    FixedRowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

private:
    int height_;
};

// A right click on a list entry must not select it: the pop-up menu acts on the chosen
// entry (Print writes the selected stamp). The context menu still comes.
class RightClickKeepsSelection : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        default:
            return false;
        }
    }
};

QFrame* RaisedPanel(QWidget* parent, int x, int y, int w, int h) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    Place(panel, x, y, w, h);
    return panel;
}

QLabel* StatusPanel(QWidget* parent, const char* name, int x, int y, int w, int h,
                    const QString& hint, const QString& accessibleName) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(QLatin1String(name));
    // Lowered inside its raised frame, so it reads as a display and not as a button.
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setToolTip(hint);
    panel->setAccessibleName(accessibleName);
    panel->setAccessibleDescription(hint);
    Place(panel, x, y, w, h);
    return panel;
}

// A caption label; a wider face or a longer translation widens it when the window fits
// its texts, and the field beside it moves along.
QLabel* Caption(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* label = new QLabel(text, parent);
    Place(label, x, y, w, h);
    return label;
}

// The flat one-line border of the settings fields and the Selected Stamp box.
const char* const FlatEdit = "QLineEdit { border: 1px solid palette(shadow); }";

// A screen reader names each field for what it holds, and reads the hint as its description.
void Describe(QWidget* widget, const QString& accessibleName, const QString& hint) {
    widget->setToolTip(hint);
    widget->setAccessibleName(accessibleName);
    widget->setAccessibleDescription(hint);
}

QLineEdit* SettingsField(QWidget* parent, const char* name, int x, int y, QLabel* caption,
                         const QString& accessibleName, const QString& hint, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    Describe(edit, accessibleName, hint);
    caption->setBuddy(edit);
    edit->setReadOnly(readOnly);
    edit->setStyleSheet(QLatin1String(FlatEdit));
    edit->setCursor(Qt::ArrowCursor);
    Place(edit, x, y, 137, 22);
    return edit;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int w,
                    const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAccessibleDescription(hint);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    Place(button, x, 152, w, 25);
    return button;
}

QListWidget* TrustedListBox(QWidget* parent, const char* name, int x, int y, int w, int h,
                            const QString& accessibleName, const QString& hint) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    Describe(list, accessibleName, hint);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false); // the core keeps the order
    list->setUniformItemSizes(true);
    list->setItemDelegate(new FixedRowDelegate(Px(16), list));
    // A right click opens the pop-up menu on the entry the user chose before.
    list->viewport()->installEventFilter(new RightClickKeepsSelection(list));
    Place(list, x, y, w, h);
    return list;
}

} // namespace

void MainWindow::BuildLayout() {
    setObjectName(QStringLiteral("mainform"));
    setWindowTitle(
        tr("Sealgate %1 User Authentication System").arg(QCoreApplication::applicationVersion()));
    setWindowIcon(ProgramIcon());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFont(SansFont(14));
    client->setFixedSize(Px(793), Px(538));
    client->setStyleSheet(GroupBoxLook(14));
    setCentralWidget(client);

    // Frames first, so the controls drawn on them lie above them.
    ui_.settingsPanel = RaisedPanel(client, 8, 2, 241, 132);
    ui_.settingsPanel->setObjectName(QStringLiteral("settingsPanel"));
    RaisedPanel(client, 256, 16, 529, 49);
    RaisedPanel(client, 256, 80, 529, 49);
    ui_.buttonPanel = RaisedPanel(client, 56, 144, 681, 41);
    ui_.buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    auto group = [client](const QString& caption, int x, int y, int w, int h) {
        auto* box = new QGroupBox(caption, client);
        Place(box, x, y, w, h);
    };
    group(tr("Processed Email:"), 8, 192, 777, 169);
    group(tr("Authorized Stamps:"), 8, 368, 241, 105);
    group(tr("Trusted Senders:"), 256, 368, 273, 161);
    group(tr("Trusted Mailing Lists:"), 536, 368, 249, 161);
    group(tr("Selected Stamp:"), 8, 480, 241, 49);

    // Each field is named for what it holds; its caption is its buddy.
    auto field = [this, client](const QString& caption, int captionY, int captionW,
                                const char* name, int y, const QString& accessibleName,
                                const QString& hint, bool readOnly) {
        QLabel* label = Caption(client, caption, 16, captionY, captionW, 16);
        ui_.settingsCaptions.push_back(label);
        return SettingsField(client, name, 104, y, label, accessibleName, hint, readOnly);
    };
    ui_.userIdField =
        field(tr("UserID:"), 12, 45, "edt_username", 7, tr("User ID"), tr("Your UserID"), true);
    ui_.passwordField = field(tr("Password:"), 36, 63, "edt_password", 31, tr("Password"),
                              tr("Your Password"), true);
    // The window holds only the core's mask, and shows it as the dialog shows the password.
    MaskAsPassword(ui_.passwordField);
    ui_.mailServerField = field(tr("Mail Server:"), 60, 71, "edt_hostname", 55, tr("Mail server"),
                                tr("Your Mail Server"), true);
    ui_.timerSettingField = field(tr("Timer Setting:"), 85, 82, "timersettingtext", 80,
                                  tr("Timer setting"), tr("Interval between Auto-Filters"), false);
    ui_.operationField = field(tr("Operation:"), 109, 62, "operationsettingtext", 106,
                               tr("Operation"), tr("Mode of Operation"), false);

    ui_.clockLabel = StatusPanel(client, "currenttime", 264, 24, 257, 33, tr("Current time"),
                                 tr("Current time"));
    ui_.lastFilteredLabel = StatusPanel(client, "lastfilteredtime", 528, 24, 249, 33,
                                        tr("Time last filtered"), tr("Time last filtered"));
    ui_.statusLabel = StatusPanel(client, "statusbar1", 264, 88, 257, 33,
                                  tr("Status of the program"), tr("Status"));
    ui_.countLabel = StatusPanel(client, "statusbar2", 528, 88, 249, 33,
                                 tr("Number of emails processed"), tr("Emails processed"));

    ui_.startAutoFilterButton = Button(client, "StartAutofilter", tr("Start Auto-Filter"), 64, 113,
                                       tr("Starts the auto-filter with your timer settings"));
    ui_.manualFilterButton =
        Button(client, "ManualFilter", tr("Manual Filter"), 184, 89, tr("Perform a manual filter"));
    ui_.generateStampButton = Button(client, "GenerateStamp", tr("GenerateStamp"), 280, 105,
                                     tr("Generate an authorized stamp"));
    ui_.stopAutoFilterButton = Button(client, "StopAutoFilter", tr("Stop Auto-Filter"), 392, 113,
                                      tr("Stop the auto-filter"));
    ui_.toolTrayButton = Button(client, "tooltraybtn", tr("ToolTray"), 512, 105,
                                tr("Minimize the application to the tooltray"));
    ui_.quitButton = Button(client, "Quitbtn", tr("Quit"), 624, 105, tr("Terminate this program"));
    ui_.quitButton->setIcon(WalkingPicture());

    ui_.report = new ReportView(client);
    ui_.report->setObjectName(QStringLiteral("MailHeadersList"));
    Describe(ui_.report, tr("Processed email"), tr("List of messages in the mail server"));
    ui_.report->setFont(FixedFont(13));
    ui_.report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui_.report->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui_.report->setFrameStyle(QFrame::Box | QFrame::Plain);
    ui_.report->viewport()->setCursor(Qt::PointingHandCursor);
    Place(ui_.report, 16, 208, 761, 145);

    ui_.stampList = TrustedListBox(
        client, "stampList", 16, 384, 225, 81, tr("Authorized stamps"),
        tr("List of authorized stamps that are generated.  Right-click for options"));
    ui_.senderList =
        TrustedListBox(client, "senderlist", 264, 384, 257, 137, tr("Trusted senders"),
                       tr("List of trusted senders (from the FROM: & REPLY-TO: fields).  "
                          "Right-click for options"));
    ui_.mailingList =
        TrustedListBox(client, "mailinglist", 544, 384, 233, 137, tr("Trusted mailing lists"),
                       tr("List of trusted mailing lists (from the TO: , CC: & SENDER: "
                          "fields).  Right-click for options"));
    ui_.selectedStampField = new QLineEdit(client);
    ui_.selectedStampField->setObjectName(QStringLiteral("currentstamp"));
    Describe(ui_.selectedStampField, tr("Selected stamp"),
             tr("User-selected stamp from list of authorized stamps"));
    ui_.selectedStampField->setReadOnly(true);
    ui_.selectedStampField->setStyleSheet(QLatin1String(FlatEdit));
    Place(ui_.selectedStampField, 16, 496, 225, 22);
}

void MainWindow::FitWindowToClient() {
    // The client area keeps its size below the menu bar; the window cannot be resized.
    setFixedSize(centralWidget()->width(),
                 centralWidget()->height() + menuBar()->sizeHint().height());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void MainWindow::CreateDialogs() {
    senderDialog = std::make_unique<TextEntryDialog>(TextEntryKind::Sender);
    mailingListDialog = std::make_unique<TextEntryDialog>(TextEntryKind::MailingList);
    ownStampDialog = std::make_unique<TextEntryDialog>(TextEntryKind::OwnStamp);
    userInfoDialog = std::make_unique<UserInfoDialog>();
    connect(userInfoDialog.get(), &UserInfoDialog::DemoRequested, this, &MainWindow::onTryDemo);
    connect(userInfoDialog.get(), &UserInfoDialog::SignInRequested, this,
            &MainWindow::onSignInSettings);
    signInDialog = std::make_unique<SignInDialog>();
    signInDialog->signInWithBrowser = [this](SignIn signIn, const OAuthSettings& oauth) {
        return SignInWithBrowser(signIn, oauth);
    };
    stampConfigDialog = std::make_unique<StampConfigDialog>();
    AboutFacts facts;
    facts.version = QCoreApplication::applicationVersion();
    facts.dataDirectory = BytesAsText(core_.DataDir());
    facts.documentUrl =
        UserGuideUrl(QCoreApplication::applicationDirPath(), QStringLiteral(SEALGATE_SOURCE_DIR));
    aboutDialog = std::make_unique<AboutDialog>(facts);
    // Modal to the main window only: the tray icon and its menu keep answering.
    for (QDialog* dialog : std::initializer_list<QDialog*>{
             senderDialog.get(), mailingListDialog.get(), userInfoDialog.get(), aboutDialog.get(),
             stampConfigDialog.get(), ownStampDialog.get()}) {
        dialog->setParent(this, dialog->windowFlags());
        dialog->setWindowModality(Qt::WindowModal);
    }
}
