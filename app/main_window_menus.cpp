// The main window's commands: the menu bar, the pop-up menus on the controls, the buttons
// and the tray icon's requests. Every way to give one command reaches one slot.
#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <optional>

#include "app/autostart.h"
#include "app/main_window.h"
#include "app/report_view.h"
#include "app/tray_icon.h"

namespace {

using Slot = void (MainWindow::*)();

// The menu owns the new action, so nothing here deletes it. The signal triggered carries a bool,
// which Qt drops because a Slot takes no arguments. With the window as receiver, the connection
// ends when either side is destroyed.
QAction* AddItem(MainWindow* window, QMenu* menu, const char* name, const QString& caption,
                 Slot slot) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    QObject::connect(item, &QAction::triggered, window, slot);
    return item;
}

// The window is the parent and deletes the menu with itself. The menu stays hidden until
// ConnectPopup's handler opens it, and one menu may serve several controls.
QMenu* PopupMenu(MainWindow* window, const char* name) {
    auto* menu = new QMenu(window);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// Makes a right click on the control open the menu. The menu is also the connection's context
// object, so the handler is dropped when the menu is destroyed and cannot run with a dangling menu
// pointer.
void ConnectPopup(QWidget* control, QMenu* menu) {
    // Under this policy the control emits customContextMenuRequested and does not open a menu of
    // its own. A QLineEdit therefore no longer shows its usual Copy and Paste menu; the keyboard
    // shortcuts still work.
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu](QPoint at) {
                         // A scroll area reports the position in its viewport.
                         QWidget* origin = control;
                         // A list box is a scroll area, so its point is mapped through the
                         // viewport; with a frame 2 pixels wide, mapping through the control would
                         // open the menu 2 pixels off. Labels and buttons fail the cast and map
                         // the point themselves.
                         if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
                             origin = area->viewport();
                         // The entry under the pointer is selected first, so the command
                         // acts on what the user sees highlighted.
                         if (auto* list = qobject_cast<QListWidget*>(control)) {
                             // A click below the last entry finds no item and leaves the selection
                             // as it was. Where the selection does change, itemSelectionChanged
                             // runs its handler before this call returns, so the core knows the
                             // new entry before a command can be chosen. That handler may refill
                             // the list, so do not use the item afterwards.
                             if (QListWidgetItem* item = list->itemAt(at))
                                 list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
                         }
                         // popup returns at once, unlike exec; the chosen command arrives later
                         // through its action's triggered signal.
                         menu->popup(origin->mapToGlobal(at));
                     });
}

// A menu of the menu bar; it opens with Alt and its marked letter.
QMenu* BarMenu(QMenuBar* bar, const char* name, const QString& caption) {
    // The bar creates the menu and owns it, unlike the pop-ups, which belong to the window.
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

void AddFileMenu(MainWindow* window, QMenuBar* bar) {
    QMenu* file = BarMenu(bar, "File1", MainWindow::tr("&File"));
    AddItem(window, file, "RejectedMail1", MainWindow::tr("Rejected Mail..."),
            &MainWindow::onRejectedMail);
    AddItem(window, file, "OpenDeletedMail1", MainWindow::tr("Open Deleted Mail Folder"),
            &MainWindow::onOpenDeletedMail);
    AddItem(window, file, "OpenFilterLog1", MainWindow::tr("Open Filter Log"),
            &MainWindow::onOpenFilterLog);
    file->addSeparator();
    // Exit may leave the program running: onQuit returns early when ConfirmQuit gives false, for
    // instance after Cancel.
    AddItem(window, file, "Exit2", MainWindow::tr("Exit"), &MainWindow::onQuit);
}

void AddFilterMenu(MainWindow* window, QMenuBar* bar) {
    QMenu* filter = BarMenu(bar, "Filter1", MainWindow::tr("F&ilter"));
    AddItem(window, filter, "StartAutoFilter1", MainWindow::tr("Start Auto-Filter"),
            &MainWindow::onStartAutoFilter);
    AddItem(window, filter, "StopAutoFilter1", MainWindow::tr("Stop Auto-Filter"),
            &MainWindow::onStopAutoFilter);
    filter->addSeparator();
    AddItem(window, filter, "ManualFilter1", MainWindow::tr("Manual Filter"),
            &MainWindow::onManualFilter);
    // This item starts no more than a look: onJudgeOldMail begins an OldMailLook pass, or reports
    // that the protocol is not IMAP. Acting on the mail waits for the answer in AskToActOnOldMail.
    AddItem(window, filter, "JudgeOldMail1", MainWindow::tr("Judge Old Mail Once..."),
            &MainWindow::onJudgeOldMail);
}

// The objectNames of one copy of the stamp commands (the menu bar's or the pop-up's).
struct StampItemNames {
    // Callers fill these fields by position, and all have the same type, so two swapped names
    // would still compile and end up on the wrong actions. The pointers are not owned; the callers
    // pass string literals, which live as long as the program.
    const char* generate;
    const char* createOwn;
    const char* remove;
    const char* print;
    const char* save;
};

// The Stamp menu and the stamp list's pop-up hold the same commands.
void AddStampCommands(MainWindow* window, QMenu* menu, const StampItemNames& names) {
    // Each call makes new actions, so the bar and the pop-up share slots but not QAction objects.
    // Disabling or renaming an item in one menu leaves its twin in the other unchanged.
    AddItem(window, menu, names.generate, MainWindow::tr("Generate Stamp"),
            &MainWindow::onGenerateStamp);
    AddItem(window, menu, names.createOwn, MainWindow::tr("Create Own Stamp"),
            &MainWindow::onCreateOwnStamp);
    menu->addSeparator();
    // The slot receives no row: it deletes what the core has selected. That is why a right click
    // must move the selection before the menu opens.
    AddItem(window, menu, names.remove, MainWindow::tr("Delete Stamp"), &MainWindow::onDeleteStamp);
    menu->addSeparator();
    AddItem(window, menu, names.print, MainWindow::tr("Print Current Stamp to file"),
            &MainWindow::onPrintStampToFile);
    menu->addSeparator();
    AddItem(window, menu, names.save, MainWindow::tr("Save Stamp List"),
            &MainWindow::onSaveStampList);
}

// The objectNames of one copy of a trusted list's commands.
struct ListItemNames {
    // Filled by position like StampItemNames, so the order add, remove, save must match the
    // callers' lists.
    const char* add;
    const char* remove;
    const char* save;
};

// The Senders menu and the sender list's pop-up hold the same commands.
void AddSenderCommands(MainWindow* window, QMenu* menu, const ListItemNames& names) {
    // The slot changes nothing when AskText yields no text; otherwise it adds the sender and shows
    // the state again.
    AddItem(window, menu, names.add, MainWindow::tr("Add Sender"), &MainWindow::onAddSender);
    AddItem(window, menu, names.remove, MainWindow::tr("Delete Sender"),
            &MainWindow::onDeleteSender);
    menu->addSeparator();
    AddItem(window, menu, names.save, MainWindow::tr("Save Senders List"),
            &MainWindow::onSaveSenderList);
}

// The Mailing List menu and the mailing list's pop-up hold the same commands.
void AddMailingListCommands(MainWindow* window, QMenu* menu, const ListItemNames& names) {
    AddItem(window, menu, names.add, MainWindow::tr("Add Mailing List"),
            &MainWindow::onAddMailingList);
    AddItem(window, menu, names.remove, MainWindow::tr("Delete Mailing List"),
            &MainWindow::onDeleteMailingList);
    menu->addSeparator();
    AddItem(window, menu, names.save, MainWindow::tr("Save Mailing List"),
            &MainWindow::onSaveMailingList);
}

// Tools; returns its Start when I log in, whose check shows whether the entry exists.
QAction* AddToolsMenu(MainWindow* window, QMenuBar* bar) {
    QMenu* tools = BarMenu(bar, "Tools1", MainWindow::tr("&Tools"));
    AddItem(window, tools, "UserInformation1", MainWindow::tr("User Information"),
            &MainWindow::onUserInformation);
    tools->addSeparator();
    AddItem(window, tools, "StampConfiguration1", MainWindow::tr("Stamp Configuration"),
            &MainWindow::onStampConfiguration);
    tools->addSeparator();
    // Built by hand because AddItem connects triggered, while this item is checkable and reports
    // through toggled.
    QAction* startAtLogin = tools->addAction(MainWindow::tr("Start when I log in"));
    startAtLogin->setObjectName(QStringLiteral("StartAtLogin1"));
    startAtLogin->setCheckable(true);
    // The check is set before the connection is made. A new action is unchecked, so if the entry
    // exists this line emits toggled, and a connection already in place would run onStartAtLogin
    // merely because the menu was being built.
    startAtLogin->setChecked(IsAutostartEnabled());
    // toggled also fires when code changes the check, not just the user. A later setChecked on the
    // returned action that alters its state reaches onStartAtLogin unless signals are blocked.
    QObject::connect(startAtLogin, &QAction::toggled, window, &MainWindow::onStartAtLogin);
    return startAtLogin;
}

void AddHelpMenu(MainWindow* window, QMenuBar* bar) {
    QMenu* help = BarMenu(bar, "Help1", MainWindow::tr("&Help"));
    AddItem(window, help, "About1", MainWindow::tr("About"), &MainWindow::onAbout);
}

// The entry of a list the user chose, if any.
std::optional<std::size_t> Chosen(const QListWidget* list) {
    // Asks for the selected items and not the current row, since a Ctrl+click can unselect an
    // entry that remains current. Rows count from zero: the third entry gives 2, and no selection
    // gives an empty optional.
    const QList<QListWidgetItem*> items = list->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    return static_cast<std::size_t>(list->row(items.first()));
}

} // namespace

// The controls in ui_ and the tray icon must exist before this runs, as the steps dereference
// them. Run it once only: a second run would connect every button again, and one click would then
// call its slot twice.
void MainWindow::BuildMenus() {
    BuildMenuBar();
    BuildPopupMenus();
    ConnectControls();
    ConnectTray();
}

void MainWindow::BuildMenuBar() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    AddFileMenu(this, bar);
    AddFilterMenu(this, bar);
    AddStampCommands(this, BarMenu(bar, "Stamp1", tr("&Stamp")),
                     {"GenerateStamp2", "CreateOwnStamp1", "DeleteStamp2",
                      "PrintCurrentStamptofile1", "SaveStampList1"});
    AddSenderCommands(this, BarMenu(bar, "Senders1", tr("S&enders")),
                      {"AddTrustedSender1", "DeleteSender2", "SaveSendersList1"});
    AddMailingListCommands(this, BarMenu(bar, "MailingList1", tr("&Mailing List")),
                           {"AddMailingList1", "DeleteMailingList2", "SaveMailingList1"});
    // The action is kept in a member so that its check can be reached after the menu is built.
    startAtLogin_ = AddToolsMenu(this, bar);
    AddHelpMenu(this, bar);
}

void MainWindow::BuildPopupMenus() {
    // The pop-up's items need objectNames that differ from the bar's, or a lookup by name from the
    // window could find either copy. The digit does not tell which copy it is: GenerateStamp1 is
    // here, but CreateOwnStamp1 is in the bar.
    menus_.stampMenu = PopupMenu(this, "PopupMenu2");
    AddStampCommands(this, menus_.stampMenu,
                     {"GenerateStamp1", "CreateOwnStamp2", "DeleteStamp1",
                      "PrintCurrentStamptofile2", "SaveStamp1"});
    ConnectPopup(ui_.stampList, menus_.stampMenu);

    menus_.senderMenu = PopupMenu(this, "PopupMenu3");
    AddSenderCommands(this, menus_.senderMenu, {"AddSender1", "DeleteSender1", "SaveSendersList2"});
    ConnectPopup(ui_.senderList, menus_.senderMenu);

    menus_.mailingListMenu = PopupMenu(this, "PopupMenu4");
    AddMailingListCommands(this, menus_.mailingListMenu,
                           {"AddMailingList2", "DeleteMailingList1", "SaveMailingList2"});
    ConnectPopup(ui_.mailingList, menus_.mailingListMenu);

    menus_.settingsMenu = PopupMenu(this, "PopupMenu5");
    AddItem(this, menus_.settingsMenu, "UserInformation2", tr("User Information"),
            &MainWindow::onUserInformation);
    // The casts give the braced list a single element type; with mixed pointer types the loop
    // would not compile.
    for (QWidget* control :
         {static_cast<QWidget*>(ui_.settingsPanel), static_cast<QWidget*>(ui_.userIdField),
          static_cast<QWidget*>(ui_.passwordField), static_cast<QWidget*>(ui_.mailServerField)})
        ConnectPopup(control, menus_.settingsMenu);
    // The captions lie on the frame: a right click there is one on the frame.
    for (QLabel* caption : ui_.settingsCaptions)
        ConnectPopup(caption, menus_.settingsMenu);

    menus_.buttonMenu = PopupMenu(this, "PopupMenu6");
    AddItem(this, menus_.buttonMenu, "StampConfiguration2", tr("Stamp Configuration"),
            &MainWindow::onStampConfiguration);
    for (QWidget* control :
         {static_cast<QWidget*>(ui_.buttonPanel), static_cast<QWidget*>(ui_.startAutoFilterButton),
          static_cast<QWidget*>(ui_.manualFilterButton),
          static_cast<QWidget*>(ui_.generateStampButton),
          static_cast<QWidget*>(ui_.stopAutoFilterButton)})
        ConnectPopup(control, menus_.buttonMenu);
}

void MainWindow::ConnectControls() {
    connect(ui_.startAutoFilterButton, &QPushButton::clicked, this, &MainWindow::onStartAutoFilter);
    connect(ui_.manualFilterButton, &QPushButton::clicked, this, &MainWindow::onManualFilter);
    connect(ui_.generateStampButton, &QPushButton::clicked, this, &MainWindow::onGenerateStamp);
    connect(ui_.stopAutoFilterButton, &QPushButton::clicked, this, &MainWindow::onStopAutoFilter);
    connect(ui_.toolTrayButton, &QPushButton::clicked, this, &MainWindow::onToolTray);
    // Goes to onQuit and not through closeEvent, which without a notification area would first
    // offer to keep filtering in the background.
    connect(ui_.quitButton, &QPushButton::clicked, this, &MainWindow::onQuit);

    // The user's choice of entry is the one thing a list box tells the core.
    connect(ui_.stampList, &QListWidget::itemSelectionChanged, this, &MainWindow::onStampChosen);
    // Clearing the selection passes an empty optional on to the core, whereas onStampChosen puts
    // the stamp's mark back. ShowList blocks the widget's signals while it refills the box, so a
    // redraw does not come back here as a user's choice.
    connect(ui_.senderList, &QListWidget::itemSelectionChanged, this,
            [this] { core_.SelectSender(Chosen(ui_.senderList)); });
    connect(ui_.mailingList, &QListWidget::itemSelectionChanged, this,
            [this] { core_.SelectMailingList(Chosen(ui_.mailingList)); });
    // The report is given a callback because its commands depend on the row. The lambda holds a
    // plain pointer to the window, so it must not be called once the window is gone.
    ui_.report->addLineCommands = [this](QMenu& menu, int row) {
        AddReportLineCommands(menu, row);
    };
}

// The tray's requests end in the same slots as the window's own commands, so they must work while
// the window is hidden. onRestore merely calls onTrayActivated, so both of the first two signals
// show the window.
void MainWindow::ConnectTray() {
    connect(tray_, &TrayIcon::ShowWindowRequested, this, &MainWindow::onTrayActivated);
    connect(tray_, &TrayIcon::RestoreRequested, this, &MainWindow::onRestore);
    connect(tray_, &TrayIcon::ManualFilterRequested, this, &MainWindow::onManualFilter);
    connect(tray_, &TrayIcon::AboutRequested, this, &MainWindow::onAbout);
    connect(tray_, &TrayIcon::ExitRequested, this, &MainWindow::onQuit);
    // A pass's notice tells of rejected or deleted mail: a click on it shows that mail.
    connect(tray_, &TrayIcon::NotificationActivated, this, &MainWindow::onNoticeActivated);
}
