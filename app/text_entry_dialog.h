// The one-field dialogs: Add Trusted Sender, Add Mailing List and Create Own Stamp. One
// line of text, "Add" or "Cancel".
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <string>

#include "app/dialog_parts.h"

enum class TextEntryKind { Sender, MailingList, OwnStamp };

class TextEntryDialog : public ConfirmDialog {
    Q_OBJECT
public:
    explicit TextEntryDialog(TextEntryKind kind, QWidget* parent = nullptr);

    // Empties the field: each opening asks for a new entry.
    void Clear() { field_->clear(); }
    // What was typed, as UTF-8; read once the dialog has ended with WasAccepted().
    std::string Text() const;

    TextEntryKind Kind() const { return kind_; }
    QGroupBox* Frame() const { return frame_; }
    QLineEdit* Field() const { return field_; }

private:
    TextEntryKind kind_;
    QGroupBox* frame_;
    QLineEdit* field_;
};
