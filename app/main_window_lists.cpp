// The stamps, trusted senders and mailing lists in the window: each command asks the core
// and shows its state again, at once also while a pass runs (it works on its own snapshot).
#include "app/main_window.h"

#include <QList>
#include <QListWidget>
#include <QListWidgetItem>
#include <QSignalBlocker>
#include <optional>
#include <string>
#include <vector>

#include "app/text_entry_dialog.h"
#include "app/ui_common.h"

// --- stamps ----------------------------------------------------------------------------

void MainWindow::onGenerateStamp() {
    ScopeExit show([this] { ShowState(); });
    core_.GenerateStamp();
}

void MainWindow::onCreateOwnStamp() {
    const std::optional<std::string> typed = AskText(ownStampDialog.get());
    if (!typed)
        return;
    ScopeExit show([this] { ShowState(); });
    core_.AddOwnStamp(*typed);
}

void MainWindow::onDeleteStamp() {
    ScopeExit show([this] { ShowState(); });
    core_.DeleteStamp();
}

void MainWindow::onPrintStampToFile() {
    core_.PrintCurrentStampToFile();
}

void MainWindow::onSaveStampList() {
    core_.SaveStampList();
}

void MainWindow::onStampChosen() {
    const QList<QListWidgetItem*> chosen = ui_.stampList->selectedItems();
    if (chosen.isEmpty()) {
        // A Ctrl+click took the mark off; the core's selection stands (Delete Stamp acts on
        // it), so the box must keep showing it.
        ShowList(ui_.stampList, core_.Stamps());
        return;
    }
    core_.SelectStamp(static_cast<std::size_t>(ui_.stampList->row(chosen.first())));
    ShowState();
}

// --- senders and mailing lists ---------------------------------------------------------

void MainWindow::onAddSender() {
    if (const std::optional<std::string> typed = AskText(senderDialog.get())) {
        core_.AddSender(*typed);
        ShowState();
    }
}

void MainWindow::onDeleteSender() {
    core_.DeleteSender();
    ShowState();
}

void MainWindow::onSaveSenderList() {
    core_.SaveSenderList();
}

void MainWindow::onAddMailingList() {
    if (const std::optional<std::string> typed = AskText(mailingListDialog.get())) {
        core_.AddMailingList(*typed);
        ShowState();
    }
}

void MainWindow::onDeleteMailingList() {
    core_.DeleteMailingList();
    ShowState();
}

void MainWindow::onSaveMailingList() {
    core_.SaveMailingList();
}

// --- showing a list ------------------------------------------------------------------

void MainWindow::ShowList(QListWidget* widget, const TrustedList& list) {
    const QSignalBlocker quiet(widget);
    const std::vector<std::string>& entries = list.Entries();
    bool same = static_cast<std::size_t>(widget->count()) == entries.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i)
        same = widget->item(static_cast<int>(i))->text() == BytesAsText(entries[i]);
    if (!same) {
        widget->clear();
        for (const std::string& entry : entries)
            widget->addItem(BytesAsText(entry));
    }
    if (const std::optional<std::size_t> selected = list.Selected()) {
        widget->setCurrentRow(static_cast<int>(*selected), QItemSelectionModel::ClearAndSelect);
    } else {
        widget->clearSelection();
        widget->setCurrentRow(-1);
    }
}
