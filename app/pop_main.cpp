#include "app/pop_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <unistd.h>
#include <utility>

#include "app/createstmpfrm.h"
#include "app/helpfrm.h"
#include "app/maillistfrm.h"
#include "app/sealgate_application.h"
#include "app/senderfrm.h"
#include "app/session_end.h"
#include "app/stampconfigfrm.h"
#include "app/ui_common.h"
#include "app/userinfofrm.h"

Tmainform* mainform = nullptr;

std::function<void(const QString&)> Tmainform::ErrorBox;
std::function<bool()> Tmainform::TrayAvailable;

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

QFrame* RaisedPanel(QWidget* parent, int x, int y, int w, int h) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    Place(panel, x, y, w, h);
    return panel;
}

QLabel* StatusPanel(QWidget* parent, const char* name, int x, int y, int w, int h,
                    const char* hint) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(QLatin1String(name));
    // Lowered inside its raised frame, so it reads as a display and not as a button.
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setToolTip(QLatin1String(hint));
    Place(panel, x, y, w, h);
    return panel;
}

// A caption label sizes itself to its text: the layout's width is that of the face it was
// drawn with, and a wider face must not cut the caption.
QLabel* Caption(QWidget* parent, const char* text, int x, int y, int w, int h) {
    auto* label = new QLabel(QLatin1String(text), parent);
    Place(label, x, y, w, h);
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    return label;
}

// The flat one-line border of the settings fields and the Selected Stamp box.
const char* const FlatEdit = "QLineEdit { border: 1px solid palette(shadow); }";

QLineEdit* SettingsField(QWidget* parent, const char* name, int x, int y, const char* hint,
                         bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(QLatin1String(hint));
    edit->setReadOnly(readOnly);
    edit->setStyleSheet(QLatin1String(FlatEdit));
    edit->setCursor(Qt::ArrowCursor);
    Place(edit, x, y, 137, 22);
    return edit;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int x, int w,
                    const char* hint) {
    auto* button = new QPushButton(QLatin1String(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QLatin1String(hint));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    Place(button, x, 152, w, 25);
    return button;
}

QListWidget* TrustedListBox(QWidget* parent, const char* name, int x, int y, int w, int h,
                            const char* hint) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setToolTip(QLatin1String(hint));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false); // the core keeps the order
    list->setUniformItemSizes(true);
    list->setItemDelegate(new FixedRowDelegate(Px(16), list));
    Place(list, x, y, w, h);
    return list;
}

QString Joined(const std::vector<std::string>& lines, std::size_t from = 0) {
    QString text;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (i > from)
            text += QLatin1Char('\n');
        text += Shown(lines[i]);
    }
    return text;
}

} // namespace

Tmainform::Tmainform(std::string programDir, CredentialStore& store, Clock& clock)
    : core_(std::move(programDir), store, clock, random_), clock_(clock) {
    mainform = this;
    // The dialogs' face is the program's default: widgets inside a styled group box take
    // the application's font, not their dialog's.
    QApplication::setFont(SansFont(13));
    SealgateApplication::ReportError = [this](const QString& text) { ShowErrorReport(text); };
    EndProcess = [](int code) { ::_exit(code); };
    EndLoop = [] { QCoreApplication::exit(0); };

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Whole-second precision: a coarse timer may shift a long countdown, and the restart
    // rule is about the countdown.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &Tmainform::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    Timer2->setTimerType(Qt::PreciseTimer);
    connect(Timer2, &QTimer::timeout, this, &Tmainform::printcurrenttime);

    BuildControls();
    BuildMenus();
    BuildTrayIcon();

    // The end-of-session roads: the signals through their pipe and the session manager's
    // request at log-out. Both are close requests.
    sessionEnd_ = new SessionEndWatcher(this);
    connect(sessionEnd_, &SessionEndWatcher::EndRequested, this, [this] {
        bool canClose = false;
        WinShutdown(canClose);
    });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            bool canClose = false;
            WinShutdown(canClose);
        });
    }

    try {
        Formcreate();
    } catch (const std::exception& error) {
        ShowState(true);
        ShowErrorReport(QString::fromUtf8(error.what()));
    }

    // The program lives in the tray; without a notification area it must stay reachable.
    hide();
    WindowShown = false;
    const bool trayAvailable =
        TrayAvailable ? TrayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (!trayAvailable)
        ShowMainWindow();
    CreateDialogs();
}

Tmainform::~Tmainform() {
    if (mainform == this)
        mainform = nullptr;
    SealgateApplication::ReportError = nullptr;
    if (TrayIcon) {
        TrayIcon->hide();
        TrayIcon->setContextMenu(nullptr);
    }
    // The tray menu has no parent (see BuildTrayIcon), so nothing else frees it.
    delete PopupMenu1;
}

// --- building -------------------------------------------------------------------------

void Tmainform::BuildControls() {
    setObjectName(QStringLiteral("mainform"));
    setWindowTitle(QStringLiteral("Sealgate 1.4 User Authentication System"));
    setWindowIcon(ProgramIcon());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFont(SansFont(14));
    client->setFixedSize(Px(793), Px(538));
    client->setStyleSheet(GroupBoxLook(14));
    setCentralWidget(client);

    // Frames first, so the controls drawn on them lie above them.
    settingsPanel = RaisedPanel(client, 8, 2, 241, 132);
    settingsPanel->setObjectName(QStringLiteral("settingsPanel"));
    RaisedPanel(client, 256, 16, 529, 49);
    RaisedPanel(client, 256, 80, 529, 49);
    buttonPanel = RaisedPanel(client, 56, 144, 681, 41);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    auto group = [client](const char* caption, int x, int y, int w, int h) {
        auto* box = new QGroupBox(QLatin1String(caption), client);
        Place(box, x, y, w, h);
    };
    group("Processed Email:", 8, 192, 777, 169);
    group("Authorized Stamps:", 8, 368, 241, 105);
    group("Trusted Senders:", 256, 368, 273, 161);
    group("Trusted Mailing Lists:", 536, 368, 249, 161);
    group("Selected Stamp:", 8, 480, 241, 49);

    settingsCaptions_.push_back(Caption(client, "UserID:", 16, 12, 45, 16));
    edt_username = SettingsField(client, "edt_username", 104, 7, "Your UserID", true);
    settingsCaptions_.push_back(Caption(client, "Password:", 16, 36, 63, 16));
    edt_password = SettingsField(client, "edt_password", 104, 31, "Your Password", true);
    settingsCaptions_.push_back(Caption(client, "Mail Server:", 16, 60, 71, 16));
    edt_hostname = SettingsField(client, "edt_hostname", 104, 55, "Your Mail Server", true);
    settingsCaptions_.push_back(Caption(client, "Timer Setting:", 16, 85, 82, 16));
    timersettingtext =
        SettingsField(client, "timersettingtext", 104, 80, "Interval between Auto-Filters", false);
    settingsCaptions_.push_back(Caption(client, "Operation:", 16, 109, 62, 16));
    operationsettingtext =
        SettingsField(client, "operationsettingtext", 104, 106, "Mode of Operation", false);

    currenttime = StatusPanel(client, "currenttime", 264, 24, 257, 33, "Current time");
    lastfilteredtime =
        StatusPanel(client, "lastfilteredtime", 528, 24, 249, 33, "Time last filtered");
    statusbar1 = StatusPanel(client, "statusbar1", 264, 88, 257, 33, "Status of the program");
    statusbar2 = StatusPanel(client, "statusbar2", 528, 88, 249, 33, "Number of emails processed");

    StartAutofilter = Button(client, "StartAutofilter", "Start Auto-Filter", 64, 113,
                             "Starts the auto-filter with your timer settings");
    ManualFilter =
        Button(client, "ManualFilter", "Manual Filter", 184, 89, "Perform a manual filter");
    GenerateStamp =
        Button(client, "GenerateStamp", "GenerateStamp", 280, 105, "Generate an authorized stamp");
    StopAutoFilter =
        Button(client, "StopAutoFilter", "Stop Auto-Filter", 392, 113, "Stop the auto-filter");
    tooltraybtn = Button(client, "tooltraybtn", "ToolTray", 512, 105,
                         "Minimize the application to the tooltray");
    Quitbtn = Button(client, "Quitbtn", "Quit", 624, 105, "Terminate this program");
    Quitbtn->setIcon(WalkingPicture());
    connect(StartAutofilter, &QPushButton::clicked, this, &Tmainform::StartAutofilterClick);
    connect(ManualFilter, &QPushButton::clicked, this, &Tmainform::ManualFilterClick);
    connect(GenerateStamp, &QPushButton::clicked, this, &Tmainform::GenerateStampClick);
    connect(StopAutoFilter, &QPushButton::clicked, this, &Tmainform::StopAutoFilterClick);
    connect(tooltraybtn, &QPushButton::clicked, this, &Tmainform::tooltraybtnClick);
    connect(Quitbtn, &QPushButton::clicked, this, &Tmainform::QuitbtnClick);

    lbx_messages = new QListWidget(client);
    lbx_messages->setObjectName(QStringLiteral("lbx_messages"));
    lbx_messages->setToolTip(QStringLiteral("List of headers on your mail server"));
    Place(lbx_messages, 744, 136, 41, 49);
    lbx_messages->hide();

    MailHeadersList = new QPlainTextEdit(client);
    MailHeadersList->setObjectName(QStringLiteral("MailHeadersList"));
    MailHeadersList->setToolTip(QStringLiteral("List of messages in the mail server"));
    MailHeadersList->setReadOnly(true);
    MailHeadersList->setFont(FixedFont(13));
    MailHeadersList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MailHeadersList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MailHeadersList->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MailHeadersList->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MailHeadersList->setFrameStyle(QFrame::Box | QFrame::Plain);
    MailHeadersList->viewport()->setCursor(Qt::PointingHandCursor);
    Place(MailHeadersList, 16, 208, 761, 145);

    stampList =
        TrustedListBox(client, "stampList", 16, 384, 225, 81,
                       "List of authorized stamps that are generated.  Right-click for options");
    senderlist = TrustedListBox(client, "senderlist", 264, 384, 257, 137,
                                "List of trusted senders (from the FROM: & REPLY-TO: fields).  "
                                "Right-click for options");
    mailinglist = TrustedListBox(client, "mailinglist", 544, 384, 233, 137,
                                 "List of trusted mailing lists (from the TO: , CC: & SENDER: "
                                 "fields).  Right-click for options");
    // The user's choice of entry is the one thing a list box tells the core.
    connect(stampList, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = stampList->selectedItems();
        if (chosen.isEmpty()) {
            // A Ctrl+click took the mark off; the core's selection stands (Delete Stamp acts
            // on it), so the box must keep showing it.
            ShowList(stampList, core_.stampList);
            return;
        }
        core_.SelectStamp(static_cast<std::size_t>(stampList->row(chosen.first())));
        printcurrentstamp();
    });
    connect(senderlist, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = senderlist->selectedItems();
        core_.senderlist.Select(chosen.isEmpty()
                                    ? std::nullopt
                                    : std::optional<std::size_t>(senderlist->row(chosen.first())));
    });
    connect(mailinglist, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = mailinglist->selectedItems();
        core_.mailinglist.Select(
            chosen.isEmpty() ? std::nullopt
                             : std::optional<std::size_t>(mailinglist->row(chosen.first())));
    });

    currentstamp = new QLineEdit(client);
    currentstamp->setObjectName(QStringLiteral("currentstamp"));
    currentstamp->setToolTip(QStringLiteral("User-selected stamp from list of authorized stamps"));
    currentstamp->setReadOnly(true);
    currentstamp->setStyleSheet(QLatin1String(FlatEdit));
    Place(currentstamp, 16, 496, 225, 22);
}

QAction* Tmainform::AddItem(QMenu* menu, const char* name, const char* caption,
                            void (Tmainform::*handler)()) {
    QAction* item = menu->addAction(QLatin1String(caption));
    item->setObjectName(QLatin1String(name));
    connect(item, &QAction::triggered, this, handler);
    return item;
}

void Tmainform::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [bar](const char* name, const char* caption) {
        QMenu* m = bar->addMenu(QLatin1String(caption));
        m->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu* file = menu("File1", "File");
    AddItem(file, "Exit2", "Exit", &Tmainform::QuitbtnClick);

    QMenu* filter = menu("Filter1", "Filter");
    AddItem(filter, "StartAutoFilter1", "Start Auto-Filter", &Tmainform::StartAutofilterClick);
    AddItem(filter, "StopAutoFilter1", "Stop Auto-Filter", &Tmainform::StopAutoFilterClick);
    filter->addSeparator();
    AddItem(filter, "ManualFilter1", "Manual Filter", &Tmainform::ManualFilterClick);

    QMenu* stamp = menu("Stamp1", "Stamp");
    AddItem(stamp, "GenerateStamp2", "Generate Stamp", &Tmainform::GenerateStampClick);
    AddItem(stamp, "CreateOwnStamp1", "Create Own Stamp", &Tmainform::CreateOwnStamp1Click);
    stamp->addSeparator();
    AddItem(stamp, "DeleteStamp2", "Delete Stamp", &Tmainform::DeleteStamp1Click);
    stamp->addSeparator();
    AddItem(stamp, "PrintCurrentStamptofile1", "Print Current Stamp to file",
            &Tmainform::PrintCurrentStamptofile1Click);
    stamp->addSeparator();
    AddItem(stamp, "SaveStampList1", "Save Stamp List", &Tmainform::SaveStampList1Click);

    QMenu* senders = menu("Senders1", "Senders");
    AddItem(senders, "AddTrustedSender1", "Add Sender", &Tmainform::AddTrustedSender1Click);
    AddItem(senders, "DeleteSender2", "Delete Sender", &Tmainform::DeleteSender1Click);
    senders->addSeparator();
    AddItem(senders, "SaveSendersList1", "Save Senders List", &Tmainform::SaveSendersList1Click);

    QMenu* lists = menu("MailingList1", "Mailing List");
    AddItem(lists, "AddMailingList1", "Add Mailing List", &Tmainform::AddMailingList1Click);
    AddItem(lists, "DeleteMailingList2", "Delete Mailing List",
            &Tmainform::DeleteMailingList1Click);
    lists->addSeparator();
    AddItem(lists, "SaveMailingList1", "Save Mailing List", &Tmainform::SaveMailingList1Click);

    QMenu* tools = menu("Tools1", "Tools");
    AddItem(tools, "UserInformation1", "User Information", &Tmainform::UserInformation1Click);
    tools->addSeparator();
    AddItem(tools, "StampConfiguration1", "Stamp Configuration",
            &Tmainform::StampConfiguration1Click);

    QMenu* help = menu("Help1", "Help");
    AddItem(help, "About1", "About", &Tmainform::About1Click);

    // Pop-up menus 2 to 6, on their controls.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    AddItem(PopupMenu2, "GenerateStamp1", "Generate Stamp", &Tmainform::GenerateStamp1Click);
    AddItem(PopupMenu2, "CreateOwnStamp2", "Create Own Stamp", &Tmainform::CreateOwnStamp2Click);
    PopupMenu2->addSeparator();
    AddItem(PopupMenu2, "DeleteStamp1", "Delete Stamp", &Tmainform::DeleteStamp1Click);
    PopupMenu2->addSeparator();
    AddItem(PopupMenu2, "PrintCurrentStamptofile2", "Print Current Stamp to file",
            &Tmainform::PrintCurrentStamptofile1Click);
    PopupMenu2->addSeparator();
    AddItem(PopupMenu2, "SaveStamp1", "Save Stamp List", &Tmainform::SaveStamp1Click);
    ConnectPopup(stampList, PopupMenu2);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    AddItem(PopupMenu3, "AddSender1", "Add Sender", &Tmainform::AddSender1Click);
    AddItem(PopupMenu3, "DeleteSender1", "Delete Sender", &Tmainform::DeleteSender1Click);
    PopupMenu3->addSeparator();
    AddItem(PopupMenu3, "SaveSendersList2", "Save Senders List", &Tmainform::SaveSendersList2Click);
    ConnectPopup(senderlist, PopupMenu3);

    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    AddItem(PopupMenu4, "AddMailingList2", "Add Mailing List", &Tmainform::AddMailingList2Click);
    AddItem(PopupMenu4, "DeleteMailingList1", "Delete Mailing List",
            &Tmainform::DeleteMailingList1Click);
    PopupMenu4->addSeparator();
    AddItem(PopupMenu4, "SaveMailingList2", "Save Mailing List", &Tmainform::SaveMailingList2Click);
    ConnectPopup(mailinglist, PopupMenu4);

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    AddItem(PopupMenu5, "UserInformation2", "User Information", &Tmainform::UserInformation2Click);
    for (QWidget* control :
         {static_cast<QWidget*>(settingsPanel), static_cast<QWidget*>(edt_username),
          static_cast<QWidget*>(edt_password), static_cast<QWidget*>(edt_hostname)})
        ConnectPopup(control, PopupMenu5);
    // The captions lie on the frame: a right click there is one on the frame.
    for (QLabel* caption : settingsCaptions_)
        ConnectPopup(caption, PopupMenu5);

    PopupMenu6 = new QMenu(this);
    PopupMenu6->setObjectName(QStringLiteral("PopupMenu6"));
    AddItem(PopupMenu6, "StampConfiguration2", "Stamp Configuration",
            &Tmainform::StampConfiguration2Click);
    for (QWidget* control :
         {static_cast<QWidget*>(buttonPanel), static_cast<QWidget*>(StartAutofilter),
          static_cast<QWidget*>(ManualFilter), static_cast<QWidget*>(GenerateStamp),
          static_cast<QWidget*>(StopAutoFilter)})
        ConnectPopup(control, PopupMenu6);

    // The client area keeps its size below the menu bar; the window cannot be resized.
    setFixedSize(centralWidget()->width(), centralWidget()->height() + bar->sizeHint().height());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void Tmainform::ConnectPopup(QWidget* control, QMenu* menu) {
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, menu, [control, menu](QPoint at) {
        // A scroll area reports the position in its viewport.
        QWidget* origin = control;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
            origin = area->viewport();
        menu->popup(origin->mapToGlobal(at));
    });
}

void Tmainform::BuildTrayIcon() {
    // Without a parent: the tray menu must keep working while a dialog holds the window.
    PopupMenu1 = new QMenu;
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AddItem(PopupMenu1, "Restore1", "Restore", &Tmainform::Restore1Click);
    PopupMenu1->addSeparator();
    AddItem(PopupMenu1, "ManualFilter2", "Manual Filter", &Tmainform::ManualFilterClick);
    PopupMenu1->addSeparator();
    AddItem(PopupMenu1, "About2", "About", &Tmainform::About1Click);
    PopupMenu1->addSeparator();
    AddItem(PopupMenu1, "Exit1", "Exit", &Tmainform::Exit1Click);

    TrayIcon = new QSystemTrayIcon(ProgramIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QStringLiteral("Sealgate User Authentication System"));
    TrayIcon->setContextMenu(PopupMenu1);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, &Tmainform::WndProc);
}

void Tmainform::CreateDialogs() {
    senderform = std::make_unique<Tsenderform>();
    mailinglistform = std::make_unique<Tmailinglistform>();
    userinfoform = std::make_unique<Tuserinfoform>();
    helpform = std::make_unique<Thelpform>();
    stampconfigform = std::make_unique<Tstampconfigform>();
    createstampform = std::make_unique<Tcreatestampform>();
    // Modal to the main window only: the tray icon and its menu keep answering.
    for (QDialog* dialog : std::initializer_list<QDialog*>{
             senderform.get(), mailinglistform.get(), userinfoform.get(), helpform.get(),
             stampconfigform.get(), createstampform.get()}) {
        dialog->setParent(this, dialog->windowFlags());
        dialog->setWindowModality(Qt::WindowModal);
    }
}

// --- start-up and the auto-filter -----------------------------------------------------------

void Tmainform::Formcreate() {
    // The close box only: set with the window's flags while it was built.
    TrayIcon->show();

    core_.lastfilteredtime = "Last filtered time...";
    core_.statusbar1 = "Status...";
    core_.statusbar2 = "Emails filtered...";
    ShowState();
    core_.SessionOpen = false;
    Timer2->start();

    core_.ResolvePaths();
    core_.LoadStampList();
    core_.LoadSenderList();
    core_.LoadMailingList();
    core_.LoadUserSettings();
    ShowState(true);
    core_.LoadStampSettings();
    ShowState(true);

    StartAutofilterClick();
    WindowShown = false;
}

void Tmainform::StartAutofilterClick() {
    // QTimer::start always restarts the countdown; a running timer with the same interval
    // keeps it.
    const int interval = TimerIntervalFor(core_.User.TimerIndex);
    if (!Timer1->isActive() || Timer1->interval() != interval)
        Timer1->start(interval);
    core_.statusbar1 = "Auto-Filter Started...";
    ShowState();
    ManualFilterClick();
}

void Tmainform::StopAutoFilterClick() {
    Timer1->stop();
    core_.statusbar1 = "Auto-Filter Stopped...";
    ShowState();
}

void Tmainform::ManualFilterClick() {
    ScopeExit show([this] { ShowState(); });
    try {
        core_.ManualFilter(Timer1->isActive());
    } catch (...) {
        passFailed_ = true;
        throw;
    }
}

void Tmainform::Timer1Timer() {
    // One recurring error must not pile up reports: no timed pass while one is shown.
    if (PassErrorShowing > 0)
        return;
    ManualFilterClick();
}

void Tmainform::printcurrenttime() {
    currenttime->setText(QStringLiteral("Current Time is ") + Shown(clock_.TimeOfDayText()));
}

void Tmainform::ShowErrorReport(const QString& text) {
    const bool fromPass = std::exchange(passFailed_, false);
    if (fromPass)
        ++PassErrorShowing;
    ScopeExit done([this, fromPass] {
        if (fromPass)
            --PassErrorShowing;
    });
    if (ErrorBox)
        ErrorBox(text);
    else
        SealgateApplication::ShowErrorBox(text, this);
}

// --- stamps ---------------------------------------------------------------------------------

void Tmainform::GenerateStampClick() {
    ScopeExit show([this] { ShowState(); });
    core_.GenerateStamp();
}

void Tmainform::GenerateStamp1Click() {
    GenerateStampClick();
}

void Tmainform::CreateOwnStamp1Click() {
    if (!createstampform)
        return;
    createstampform->ownstamptext->clear();
    RunDialog(createstampform.get());
    if (!createstampform->Accepted)
        return;
    ScopeExit show([this] { ShowState(); });
    core_.AddOwnStamp(Typed(createstampform->ownstamptext->text()));
}

void Tmainform::CreateOwnStamp2Click() {
    CreateOwnStamp1Click();
}

void Tmainform::DeleteStamp1Click() {
    ScopeExit show([this] { ShowState(); });
    core_.DeleteStamp();
}

void Tmainform::PrintCurrentStamptofile1Click() {
    core_.PrintCurrentStampToFile();
}

void Tmainform::SaveStampList1Click() {
    core_.SaveStampList();
}

void Tmainform::SaveStamp1Click() {
    SaveStampList1Click();
}

void Tmainform::printcurrentstamp() {
    core_.printcurrentstamp();
    ShowState();
}

// --- senders and mailing lists ----------------------------------------------------------------

void Tmainform::AddTrustedSender1Click() {
    if (!senderform)
        return;
    senderform->sendertext->clear();
    RunDialog(senderform.get());
    if (!senderform->Accepted)
        return;
    core_.AddSender(Typed(senderform->sendertext->text()));
    ShowState();
}

void Tmainform::AddSender1Click() {
    AddTrustedSender1Click();
}

void Tmainform::DeleteSender1Click() {
    core_.DeleteSender();
    ShowState();
}

void Tmainform::SaveSendersList1Click() {
    core_.SaveSendersList();
}

void Tmainform::SaveSendersList2Click() {
    SaveSendersList1Click();
}

void Tmainform::AddMailingList1Click() {
    if (!mailinglistform)
        return;
    mailinglistform->mailinglisttext->clear();
    RunDialog(mailinglistform.get());
    if (!mailinglistform->Accepted)
        return;
    core_.AddMailingList(Typed(mailinglistform->mailinglisttext->text()));
    ShowState();
}

void Tmainform::AddMailingList2Click() {
    AddMailingList1Click();
}

void Tmainform::DeleteMailingList1Click() {
    core_.DeleteMailingList();
    ShowState();
}

void Tmainform::SaveMailingList1Click() {
    core_.SaveMailingList();
}

void Tmainform::SaveMailingList2Click() {
    SaveMailingList1Click();
}

// --- settings dialogs and the About box -------------------------------------------------------

void Tmainform::UserInformation1Click() {
    if (!userinfoform)
        return;
    Tuserinfoform& form = *userinfoform;
    form.userid->setText(Shown(core_.User.UserId));
    form.password->setText(Shown(core_.User.Password));
    form.popserver->setText(Shown(core_.User.MailServer));
    form.timersetting->SetItemIndex(core_.User.TimerIndex);
    form.operationsetting->SetItemIndex(core_.User.OperationMode);
    const int modeBefore = core_.User.OperationMode;
    RunDialog(&form);
    if (!form.Accepted)
        return;

    // Also when the keyring refused the password after the file was written, the mode in
    // effect may have changed: the report must follow it before the error goes on.
    ScopeExit follow([this, modeBefore] {
        if (core_.User.OperationMode != modeBefore)
            core_.ClearReport();
        ShowState(true);
    });
    UserSettings typed;
    typed.UserId = Typed(form.userid->text());
    typed.Password = Typed(form.password->text());
    typed.MailServer = Typed(form.popserver->text());
    typed.TimerIndex = form.timersetting->ItemIndex();
    typed.OperationMode = form.operationsetting->ItemIndex();
    core_.SaveUserSettings(typed);
}

void Tmainform::UserInformation2Click() {
    UserInformation1Click();
}

void Tmainform::StampConfiguration1Click() {
    if (!stampconfigform)
        return;
    Tstampconfigform& form = *stampconfigform;
    form.stampsize->SetItemIndex(core_.Stamp.StampSizeIndex);
    form.expirydate->SetItemIndex(core_.Stamp.ExpiryIndex);
    form.signaturefiletext->setText(Shown(core_.Stamp.SignaturePath));
    RunDialog(&form);
    if (!form.Accepted)
        return;
    core_.SaveStampSettings(form.stampsize->ItemIndex(), form.expirydate->ItemIndex(),
                            Typed(form.signaturefiletext->text()));
}

void Tmainform::StampConfiguration2Click() {
    StampConfiguration1Click();
}

void Tmainform::About1Click() {
    // The tray's About can come before the dialogs exist (during the first pass) and while
    // the box is already open.
    if (!helpform || helpform->AboutShowing)
        return;
    helpform->AboutShowing = true;
    ScopeExit done([this] { helpform->AboutShowing = false; });
    RunDialog(helpform.get());
}

void Tmainform::RunDialog(QDialog* dialog) {
    // Centred on the screen, not on the main window, which may be hidden or moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    openDialogs_.push_back(dialog);
    ScopeExit closed([this, dialog] { std::erase(openDialogs_, dialog); });
    dialog->exec();
}

// --- the tray icon and the ways out ----------------------------------------------------------

void Tmainform::ShowMainWindow() {
    show();
    raise();
    activateWindow();
    WindowShown = true;
}

void Tmainform::WndProc(QSystemTrayIcon::ActivationReason reason) {
    // A double click starts with a press, which shows a hidden window; the right button's
    // menu is the icon's context menu.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        if (!WindowShown)
            ShowMainWindow();
    }
}

void Tmainform::tooltraybtnClick() {
    hide();
    WindowShown = false;
}

void Tmainform::Restore1Click() {
    if (!WindowShown)
        ShowMainWindow();
}

void Tmainform::QuitbtnClick() {
    TrayIcon->hide();
    QuitRequested = true;
    // An open dialog closes as through its frame; its opener finishes after this handler.
    for (auto it = openDialogs_.rbegin(); it != openDialogs_.rend(); ++it)
        (*it)->reject();
    QCoreApplication::processEvents();
    EndLoop();
}

void Tmainform::Exit1Click() {
    QuitbtnClick();
}

void Tmainform::WinShutdown(bool& CanClose) {
    CanClose = true;
    TrayIcon->hide();
    EndProcess(0);
}

void Tmainform::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    WinShutdown(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

// --- showing the core's state -----------------------------------------------------------------

void Tmainform::ShowList(QListWidget* widget, const TrustedList& list) {
    const QSignalBlocker quiet(widget);
    const std::vector<std::string>& entries = list.Entries();
    bool same = static_cast<std::size_t>(widget->count()) == entries.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i)
        same = widget->item(static_cast<int>(i))->text() == Shown(entries[i]);
    if (!same) {
        widget->clear();
        for (const std::string& entry : entries)
            widget->addItem(Shown(entry));
    }
    if (const std::optional<std::size_t> selected = list.Selected()) {
        widget->setCurrentRow(static_cast<int>(*selected), QItemSelectionModel::ClearAndSelect);
    } else {
        widget->clearSelection();
        widget->setCurrentRow(-1);
    }
}

void Tmainform::ShowState(bool settingsChanged) {
    edt_username->setText(Shown(core_.edt_username));
    // One '*' per character of the password; the text itself never reaches the widget.
    edt_password->setText(QString(Shown(core_.edt_password).size(), QLatin1Char('*')));
    edt_hostname->setText(Shown(core_.edt_hostname));
    if (settingsChanged) {
        timersettingtext->setText(Shown(core_.timersettingtext));
        operationsettingtext->setText(Shown(core_.operationsettingtext));
    }
    lastfilteredtime->setText(Shown(core_.lastfilteredtime));
    statusbar1->setText(Shown(core_.statusbar1));
    statusbar2->setText(Shown(core_.statusbar2));

    ShowList(stampList, core_.stampList);
    ShowList(senderlist, core_.senderlist);
    ShowList(mailinglist, core_.mailinglist);
    currentstamp->setText(Shown(core_.currentstamp));

    {
        const QSignalBlocker quiet(lbx_messages);
        lbx_messages->clear();
        for (const std::string& line : core_.lbx_messages)
            lbx_messages->addItem(Shown(line));
    }

    // The report mostly grows: append what is new, so the view keeps its place.
    const std::vector<std::string>& report = core_.MailHeadersList;
    const bool grown = report.size() >= shownReport_.size() &&
                       std::equal(shownReport_.begin(), shownReport_.end(), report.begin());
    if (grown && report.size() > shownReport_.size()) {
        for (std::size_t i = shownReport_.size(); i < report.size(); ++i)
            MailHeadersList->appendPlainText(Shown(report[i]));
    } else if (!grown) {
        MailHeadersList->setPlainText(Joined(report));
    }
    shownReport_ = report;
}
