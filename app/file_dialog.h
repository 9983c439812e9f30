// The file dialogs the program opens. Without a desktop dialog Qt shows its own, whose
// folder and file-type lists have captions beside them but no label a screen reader names
// them by; these give them one.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Makes the dialog's captions the labels of its lists (call before it is shown).
void LabelFileDialogLists(QFileDialog& dialog);

// The path to save to, asked as QFileDialog::getSaveFileName does (an existing file needs a
// confirmation), with the lists labelled; empty when the user cancels.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter);
