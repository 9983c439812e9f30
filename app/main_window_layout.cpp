// What the main window is built of: its controls in Qt layouts (each never smaller than the
// window's drawing at 120 ppi gave it, scaled to the screen and the desktop's font), and the
// dialogs it opens.
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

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

// A control never smaller than the window's drawing gave it (at 120 ppi, scaled), and
// larger wherever its text, in the user's language and font, needs more.
template <class Control> class AtLeastDrawn : public Control {
public:
    AtLeastDrawn(int w, int h, QWidget* parent) : Control(parent), drawn_(Px(w), Px(h)) {}
    QSize minimumSizeHint() const override { return Control::minimumSizeHint().expandedTo(drawn_); }
    QSize sizeHint() const override { return Control::sizeHint().expandedTo(drawn_); }

private:
    QSize drawn_;
};

// Margins and spacing of a layout, in pixels at 120 ppi.
template <class Layout> Layout* Spaced(Layout* layout, int margin, int spacing) {
    layout->setContentsMargins(Px(margin), Px(margin), Px(margin), Px(margin));
    layout->setSpacing(Px(spacing));
    return layout;
}

QFrame* RaisedPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

QLabel* StatusPanel(QWidget* parent, const char* name, int w, const QString& hint,
                    const QString& accessibleName) {
    auto* panel = new AtLeastDrawn<QLabel>(w, 33, parent);
    panel->setObjectName(QLatin1String(name));
    // Lowered inside its raised frame, so it reads as a display and not as a button.
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setToolTip(hint);
    panel->setAccessibleName(accessibleName);
    panel->setAccessibleDescription(hint);
    return panel;
}

// The flat one-line border of the settings fields and the Selected Stamp box.
const char* const FlatEdit = "QLineEdit { border: 1px solid palette(shadow); }";

// A screen reader names each field for what it holds, and reads the hint as its description.
void Describe(QWidget* widget, const QString& accessibleName, const QString& hint) {
    widget->setToolTip(hint);
    widget->setAccessibleName(accessibleName);
    widget->setAccessibleDescription(hint);
}

QLineEdit* FlatField(QWidget* parent, const char* name, int w, const QString& accessibleName,
                     const QString& hint) {
    auto* edit = new AtLeastDrawn<QLineEdit>(w, 22, parent);
    edit->setObjectName(QLatin1String(name));
    Describe(edit, accessibleName, hint);
    edit->setStyleSheet(QLatin1String(FlatEdit));
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return edit;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int w,
                    const QString& hint) {
    auto* button = new AtLeastDrawn<QPushButton>(w, 25, parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setAccessibleDescription(hint);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    return button;
}

// A group box with one control inside, which takes whatever room the box gets.
QGroupBox* Group(QWidget* parent, const QString& caption, QWidget* inside) {
    auto* box = new QGroupBox(caption, parent);
    auto* layout = Spaced(new QVBoxLayout(box), 7, 0);
    // The caption sits across the frame line, half above it: what is inside begins below
    // the caption, also where a large face makes the caption taller than the drawn margin.
    const int captionHeight = box->fontMetrics().height();
    layout->setContentsMargins(Px(7), std::max(Px(7), captionHeight - captionHeight / 2), Px(7),
                               Px(7));
    inside->setParent(box);
    layout->addWidget(inside);
    return box;
}

QListWidget* TrustedListBox(const char* name, int w, int h, const QString& accessibleName,
                            const QString& hint) {
    auto* list = new QListWidget;
    list->setObjectName(QLatin1String(name));
    Describe(list, accessibleName, hint);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false); // the core keeps the order
    list->setUniformItemSizes(true);
    list->setItemDelegate(new FixedRowDelegate(Px(16), list));
    // A right click opens the pop-up menu on the entry the user chose before.
    list->viewport()->installEventFilter(new RightClickKeepsSelection(list));
    list->setMinimumSize(Px(w), Px(h));
    return list;
}

// The user's account and timer, as captions with their fields, on a raised panel.
QFrame* SettingsBlock(QWidget* client, MainWindowWidgets& ui) {
    QFrame* panel = RaisedPanel(client, "settingsPanel");
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(Px(8), Px(5), Px(8), Px(6));
    form->setHorizontalSpacing(Px(6));
    form->setVerticalSpacing(Px(2));
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // Each field is named for what it holds; its caption is its buddy.
    auto field = [panel, form, &ui](const QString& caption, const char* name,
                                    const QString& accessibleName, const QString& hint,
                                    bool readOnly) {
        auto* label = new QLabel(caption, panel);
        ui.settingsCaptions.push_back(label);
        QLineEdit* edit = FlatField(panel, name, 137, accessibleName, hint);
        label->setBuddy(edit);
        edit->setReadOnly(readOnly);
        edit->setCursor(Qt::ArrowCursor);
        form->addRow(label, edit);
        return edit;
    };
    ui.userIdField = field(MainWindow::tr("UserID:"), "edt_username", MainWindow::tr("User ID"),
                           MainWindow::tr("Your UserID"), true);
    ui.passwordField = field(MainWindow::tr("Password:"), "edt_password",
                             MainWindow::tr("Password"), MainWindow::tr("Your Password"), true);
    // The window holds only the core's mask, and shows it as the dialog shows the password.
    MaskAsPassword(ui.passwordField);
    ui.mailServerField =
        field(MainWindow::tr("Mail Server:"), "edt_hostname", MainWindow::tr("Mail server"),
              MainWindow::tr("Your Mail Server"), true);
    ui.timerSettingField =
        field(MainWindow::tr("Timer Setting:"), "timersettingtext", MainWindow::tr("Timer setting"),
              MainWindow::tr("Interval between Auto-Filters"), false);
    ui.operationField =
        field(MainWindow::tr("Operation:"), "operationsettingtext", MainWindow::tr("Operation"),
              MainWindow::tr("Mode of Operation"), false);
    return panel;
}

// Two display panels side by side on a raised frame, widths in the drawing's proportion.
QFrame* PanelRow(QWidget* client, QLabel* left, QLabel* right) {
    QFrame* row = RaisedPanel(client, "");
    auto* layout = Spaced(new QHBoxLayout(row), 8, 7);
    layout->addWidget(left, 257);
    layout->addWidget(right, 249);
    return row;
}

// The clock and the last pass above; the status and the counts below.
QVBoxLayout* StatusBlock(QWidget* client, MainWindowWidgets& ui) {
    ui.clockLabel = StatusPanel(nullptr, "currenttime", 257, MainWindow::tr("Current time"),
                                MainWindow::tr("Current time"));
    ui.lastFilteredLabel =
        StatusPanel(nullptr, "lastfilteredtime", 249, MainWindow::tr("Time last filtered"),
                    MainWindow::tr("Time last filtered"));
    ui.statusLabel = StatusPanel(nullptr, "statusbar1", 257,
                                 MainWindow::tr("Status of the program"), MainWindow::tr("Status"));
    ui.countLabel =
        StatusPanel(nullptr, "statusbar2", 249, MainWindow::tr("Number of emails processed"),
                    MainWindow::tr("Emails processed"));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Spare height goes round the two rows as the drawing spaced them.
    column->addStretch(14);
    column->addWidget(PanelRow(client, ui.clockLabel, ui.lastFilteredLabel));
    column->addStretch(15);
    column->addWidget(PanelRow(client, ui.statusLabel, ui.countLabel));
    column->addStretch(5);
    return column;
}

// The six command buttons on a raised frame, at their own widths.
QFrame* ButtonRow(QWidget* client, MainWindowWidgets& ui) {
    QFrame* panel = RaisedPanel(client, "buttonPanel");
    auto* row = Spaced(new QHBoxLayout(panel), 8, 7);
    auto button = [panel, row](const char* name, const QString& caption, int w,
                               const QString& hint) {
        QPushButton* made = Button(panel, name, caption, w, hint);
        row->addWidget(made);
        return made;
    };
    ui.startAutoFilterButton =
        button("StartAutofilter", MainWindow::tr("Start Auto-Filter"), 113,
               MainWindow::tr("Starts the auto-filter with your timer settings"));
    ui.manualFilterButton = button("ManualFilter", MainWindow::tr("Manual Filter"), 89,
                                   MainWindow::tr("Perform a manual filter"));
    ui.generateStampButton = button("GenerateStamp", MainWindow::tr("GenerateStamp"), 105,
                                    MainWindow::tr("Generate an authorized stamp"));
    ui.stopAutoFilterButton = button("StopAutoFilter", MainWindow::tr("Stop Auto-Filter"), 113,
                                     MainWindow::tr("Stop the auto-filter"));
    ui.toolTrayButton = button("tooltraybtn", MainWindow::tr("ToolTray"), 105,
                               MainWindow::tr("Minimize the application to the tooltray"));
    ui.quitButton =
        button("Quitbtn", MainWindow::tr("Quit"), 105, MainWindow::tr("Terminate this program"));
    // The captions keep their historical one-word spelling; a screen reader says words.
    ui.generateStampButton->setAccessibleName(MainWindow::tr("Generate Stamp"));
    ui.toolTrayButton->setAccessibleName(MainWindow::tr("To Notification Area"));
    ui.quitButton->setIcon(WalkingPicture());
    return panel;
}

// The report of the passes, which takes the window's spare height and width.
QGroupBox* ReportBox(QWidget* client, MainWindowWidgets& ui) {
    ui.report = new ReportView;
    ui.report->setObjectName(QStringLiteral("MailHeadersList"));
    Describe(ui.report, MainWindow::tr("Processed email"),
             MainWindow::tr("List of messages in the mail server"));
    ui.report->setFont(FixedFont(13));
    ui.report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui.report->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui.report->setFrameStyle(QFrame::Box | QFrame::Plain);
    ui.report->viewport()->setCursor(Qt::PointingHandCursor);
    ui.report->setMinimumSize(Px(761), Px(145));
    return Group(client, MainWindow::tr("Processed Email:"), ui.report);
}

// The stamps and, below them, the one the user picked.
QVBoxLayout* StampColumn(QWidget* client, MainWindowWidgets& ui) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Px(7));
    ui.stampList = TrustedListBox(
        "stampList", 225, 81, MainWindow::tr("Authorized stamps"),
        MainWindow::tr("List of authorized stamps that are generated.  Right-click for options"));
    column->addWidget(Group(client, MainWindow::tr("Authorized Stamps:"), ui.stampList), 1);
    ui.selectedStampField =
        FlatField(nullptr, "currentstamp", 225, MainWindow::tr("Selected stamp"),
                  MainWindow::tr("User-selected stamp from list of authorized stamps"));
    ui.selectedStampField->setReadOnly(true);
    column->addWidget(Group(client, MainWindow::tr("Selected Stamp:"), ui.selectedStampField));
    return column;
}

QGroupBox* SenderBox(QWidget* client, MainWindowWidgets& ui) {
    ui.senderList =
        TrustedListBox("senderlist", 257, 137, MainWindow::tr("Trusted senders"),
                       MainWindow::tr("List of trusted senders (from the FROM: & REPLY-TO: "
                                      "fields).  Right-click for options"));
    return Group(client, MainWindow::tr("Trusted Senders:"), ui.senderList);
}

QGroupBox* MailingListBox(QWidget* client, MainWindowWidgets& ui) {
    ui.mailingList =
        TrustedListBox("mailinglist", 233, 137, MainWindow::tr("Trusted mailing lists"),
                       MainWindow::tr("List of trusted mailing lists (from the TO: , CC: & "
                                      "SENDER: fields).  Right-click for options"));
    return Group(client, MainWindow::tr("Trusted Mailing Lists:"), ui.mailingList);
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
    client->setStyleSheet(GroupBoxLook(14));
    setCentralWidget(client);

    // Three columns as drawn: the settings and stamps at the left, the senders and the
    // mailing lists sharing the rest. Lists and the report take the room the window gains.
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(Px(8), Px(2), Px(8), Px(9));
    grid->setSpacing(Px(7));
    grid->addWidget(SettingsBlock(client, ui_), 0, 0);
    ui_.settingsPanel = static_cast<QFrame*>(grid->itemAtPosition(0, 0)->widget());
    grid->addLayout(StatusBlock(client, ui_), 0, 1, 1, 2);
    ui_.buttonPanel = ButtonRow(client, ui_);
    grid->addWidget(ui_.buttonPanel, 1, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(ReportBox(client, ui_), 2, 0, 1, 3);
    grid->addLayout(StampColumn(client, ui_), 3, 0);
    grid->addWidget(SenderBox(client, ui_), 3, 1);
    grid->addWidget(MailingListBox(client, ui_), 3, 2);
    grid->setColumnStretch(1, 273);
    grid->setColumnStretch(2, 249);
    grid->setRowStretch(2, 1);
    grid->setRowStretch(3, 1);
    GiveFaceDown(client);
    SetReadingOrder();
}

void MainWindow::SetReadingOrder() {
    // Tab follows the reading order: the settings, the buttons left to right, the report,
    // the lists of the bottom row, then the selected stamp below them.
    const QWidget* const order[] = {
        ui_.userIdField,        ui_.passwordField,       ui_.mailServerField,
        ui_.timerSettingField,  ui_.operationField,      ui_.startAutoFilterButton,
        ui_.manualFilterButton, ui_.generateStampButton, ui_.stopAutoFilterButton,
        ui_.toolTrayButton,     ui_.quitButton,          ui_.report,
        ui_.stampList,          ui_.senderList,          ui_.mailingList,
        ui_.selectedStampField};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
}

void MainWindow::PlaceWindow() {
    // The window opens at the least size that holds its texts (never below the drawn one)
    // and may be made larger; ToolTray, not a minimize box, puts it away.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    layout()->activate();
    resize(minimumSizeHint());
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
