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

#include "app/autostart.h"
#include "app/main_window.h"
#include "app/report_view.h"
#include "app/tray_icon.h"

namespace {

using Slot = void (MainWindow::*)();

QAction* AddItem(MainWindow* window, QMenu* menu, const char* name, const QString& caption,
                 Slot slot) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    QObject::connect(item, &QAction::triggered, window, slot);
    return item;
}

QMenu* PopupMenu(MainWindow* window, const char* name) {
    auto* menu = new QMenu(window);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

void ConnectPopup(QWidget* control, QMenu* menu) {
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu](QPoint at) {
                         // A scroll area reports the position in its viewport.
                         QWidget* origin = control;
                         if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
                             origin = area->viewport();
                         // The entry under the pointer is selected first, so the command
                         // acts on what the user sees highlighted.
                         if (auto* list = qobject_cast<QListWidget*>(control)) {
                             if (QListWidgetItem* item = list->itemAt(at))
                                 list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
                         }
                         menu->popup(origin->mapToGlobal(at));
                     });
}

} // namespace

void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // The menus open with Alt and their marked letter.
    auto menu = [bar](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu* file = menu("File1", tr("&File"));
    AddItem(this, file, "RejectedMail1", tr("Rejected Mail..."), &MainWindow::onRejectedMail);
    AddItem(this, file, "OpenDeletedMail1", tr("Open Deleted Mail Folder"),
            &MainWindow::onOpenDeletedMail);
    AddItem(this, file, "OpenFilterLog1", tr("Open Filter Log"), &MainWindow::onOpenFilterLog);
    file->addSeparator();
    AddItem(this, file, "Exit2", tr("Exit"), &MainWindow::onQuit);

    QMenu* filter = menu("Filter1", tr("F&ilter"));
    AddItem(this, filter, "StartAutoFilter1", tr("Start Auto-Filter"),
            &MainWindow::onStartAutoFilter);
    AddItem(this, filter, "StopAutoFilter1", tr("Stop Auto-Filter"), &MainWindow::onStopAutoFilter);
    filter->addSeparator();
    AddItem(this, filter, "ManualFilter1", tr("Manual Filter"), &MainWindow::onManualFilter);
    AddItem(this, filter, "JudgeOldMail1", tr("Judge Old Mail Once..."),
            &MainWindow::onJudgeOldMail);

    // The Stamp menu and the stamp list's pop-up hold the same commands.
    QMenu* stamp = menu("Stamp1", tr("&Stamp"));
    menus_.stampMenu = PopupMenu(this, "PopupMenu2");
    const char* const stampNames[2][5] = {{"GenerateStamp2", "CreateOwnStamp1", "DeleteStamp2",
                                           "PrintCurrentStamptofile1", "SaveStampList1"},
                                          {"GenerateStamp1", "CreateOwnStamp2", "DeleteStamp1",
                                           "PrintCurrentStamptofile2", "SaveStamp1"}};
    QMenu* stampMenus[2] = {stamp, menus_.stampMenu};
    for (int m = 0; m < 2; ++m) {
        QMenu* target = stampMenus[m];
        AddItem(this, target, stampNames[m][0], tr("Generate Stamp"), &MainWindow::onGenerateStamp);
        AddItem(this, target, stampNames[m][1], tr("Create Own Stamp"),
                &MainWindow::onCreateOwnStamp);
        target->addSeparator();
        AddItem(this, target, stampNames[m][2], tr("Delete Stamp"), &MainWindow::onDeleteStamp);
        target->addSeparator();
        AddItem(this, target, stampNames[m][3], tr("Print Current Stamp to file"),
                &MainWindow::onPrintStampToFile);
        target->addSeparator();
        AddItem(this, target, stampNames[m][4], tr("Save Stamp List"),
                &MainWindow::onSaveStampList);
    }
    ConnectPopup(ui_.stampList, menus_.stampMenu);

    QMenu* senders = menu("Senders1", tr("S&enders"));
    menus_.senderMenu = PopupMenu(this, "PopupMenu3");
    const char* const senderNames[2][3] = {
        {"AddTrustedSender1", "DeleteSender2", "SaveSendersList1"},
        {"AddSender1", "DeleteSender1", "SaveSendersList2"}};
    QMenu* senderMenus[2] = {senders, menus_.senderMenu};
    for (int m = 0; m < 2; ++m) {
        AddItem(this, senderMenus[m], senderNames[m][0], tr("Add Sender"),
                &MainWindow::onAddSender);
        AddItem(this, senderMenus[m], senderNames[m][1], tr("Delete Sender"),
                &MainWindow::onDeleteSender);
        senderMenus[m]->addSeparator();
        AddItem(this, senderMenus[m], senderNames[m][2], tr("Save Senders List"),
                &MainWindow::onSaveSenderList);
    }
    ConnectPopup(ui_.senderList, menus_.senderMenu);

    QMenu* lists = menu("MailingList1", tr("&Mailing List"));
    menus_.mailingListMenu = PopupMenu(this, "PopupMenu4");
    const char* const listNames[2][3] = {
        {"AddMailingList1", "DeleteMailingList2", "SaveMailingList1"},
        {"AddMailingList2", "DeleteMailingList1", "SaveMailingList2"}};
    QMenu* listMenus[2] = {lists, menus_.mailingListMenu};
    for (int m = 0; m < 2; ++m) {
        AddItem(this, listMenus[m], listNames[m][0], tr("Add Mailing List"),
                &MainWindow::onAddMailingList);
        AddItem(this, listMenus[m], listNames[m][1], tr("Delete Mailing List"),
                &MainWindow::onDeleteMailingList);
        listMenus[m]->addSeparator();
        AddItem(this, listMenus[m], listNames[m][2], tr("Save Mailing List"),
                &MainWindow::onSaveMailingList);
    }
    ConnectPopup(ui_.mailingList, menus_.mailingListMenu);

    QMenu* tools = menu("Tools1", tr("&Tools"));
    AddItem(this, tools, "UserInformation1", tr("User Information"),
            &MainWindow::onUserInformation);
    tools->addSeparator();
    AddItem(this, tools, "StampConfiguration1", tr("Stamp Configuration"),
            &MainWindow::onStampConfiguration);
    tools->addSeparator();
    startAtLogin_ = tools->addAction(tr("Start when I log in"));
    startAtLogin_->setObjectName(QStringLiteral("StartAtLogin1"));
    startAtLogin_->setCheckable(true);
    startAtLogin_->setChecked(IsAutostartEnabled());
    connect(startAtLogin_, &QAction::toggled, this, &MainWindow::onStartAtLogin);

    QMenu* help = menu("Help1", tr("&Help"));
    AddItem(this, help, "About1", tr("About"), &MainWindow::onAbout);

    menus_.settingsMenu = PopupMenu(this, "PopupMenu5");
    AddItem(this, menus_.settingsMenu, "UserInformation2", tr("User Information"),
            &MainWindow::onUserInformation);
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

    connect(ui_.startAutoFilterButton, &QPushButton::clicked, this, &MainWindow::onStartAutoFilter);
    connect(ui_.manualFilterButton, &QPushButton::clicked, this, &MainWindow::onManualFilter);
    connect(ui_.generateStampButton, &QPushButton::clicked, this, &MainWindow::onGenerateStamp);
    connect(ui_.stopAutoFilterButton, &QPushButton::clicked, this, &MainWindow::onStopAutoFilter);
    connect(ui_.toolTrayButton, &QPushButton::clicked, this, &MainWindow::onToolTray);
    connect(ui_.quitButton, &QPushButton::clicked, this, &MainWindow::onQuit);

    // The user's choice of entry is the one thing a list box tells the core.
    connect(ui_.stampList, &QListWidget::itemSelectionChanged, this, &MainWindow::onStampChosen);
    auto chosen = [](QListWidget* list) -> std::optional<std::size_t> {
        const QList<QListWidgetItem*> items = list->selectedItems();
        if (items.isEmpty())
            return std::nullopt;
        return static_cast<std::size_t>(list->row(items.first()));
    };
    connect(ui_.senderList, &QListWidget::itemSelectionChanged, this,
            [this, chosen] { core_.SelectSender(chosen(ui_.senderList)); });
    connect(ui_.mailingList, &QListWidget::itemSelectionChanged, this,
            [this, chosen] { core_.SelectMailingList(chosen(ui_.mailingList)); });

    connect(tray_, &TrayIcon::ShowWindowRequested, this, &MainWindow::onTrayActivated);
    connect(tray_, &TrayIcon::RestoreRequested, this, &MainWindow::onRestore);
    connect(tray_, &TrayIcon::ManualFilterRequested, this, &MainWindow::onManualFilter);
    connect(tray_, &TrayIcon::AboutRequested, this, &MainWindow::onAbout);
    connect(tray_, &TrayIcon::ExitRequested, this, &MainWindow::onQuit);
    // A pass's notice tells of rejected or deleted mail: a click on it shows that mail.
    connect(tray_, &TrayIcon::NotificationActivated, this, &MainWindow::onNoticeActivated);
    ui_.report->addLineCommands = [this](QMenu& menu, int row) {
        AddReportLineCommands(menu, row);
    };
}
