#include "app/file_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <utility>

void LabelFileDialogLists(QFileDialog& dialog) {
    // The names of Qt's own dialog's parts; a desktop dialog has none of them, and then
    // nothing is changed.
    const std::pair<const char*, const char*> pairs[] = {{"lookInLabel", "lookInCombo"},
                                                         {"fileTypeLabel", "fileTypeCombo"}};
    for (const auto& [labelName, listName] : pairs) {
        auto* label = dialog.findChild<QLabel*>(QLatin1String(labelName));
        auto* list = dialog.findChild<QComboBox*>(QLatin1String(listName));
        if (label && list && !label->buddy())
            label->setBuddy(list);
    }
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter) {
    QFileDialog dialog(parent, caption, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    LabelFileDialogLists(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
