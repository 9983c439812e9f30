#include "app/text_entry_dialog.h"

#include <QCoreApplication>

#include "app/byte_text.h"
#include "app/ui_common.h"

namespace {

// What sets the three dialogs apart: their texts (translated where they are shown), the
// field's name (the tests find it by it) and a few places that differ by some pixels.
struct Look {
    const char* caption;
    int w, h;
    const char* frameTitle;
    const char* fieldName;
    QRect field;
    QRect cancel;
};

const Look& LookOf(TextEntryKind kind) {
    static const Look sender{QT_TRANSLATE_NOOP("TextEntryDialog", "Add Trusted Sender"),
                             315,
                             146,
                             QT_TRANSLATE_NOOP("TextEntryDialog", "Sender's Email Address "),
                             "sendertext",
                             QRect(16, 32, 265, 24),
                             QRect(168, 104, 113, 33)};
    static const Look mailingList{QT_TRANSLATE_NOOP("TextEntryDialog", "Add Mailing List"),
                                  316,
                                  149,
                                  QT_TRANSLATE_NOOP("TextEntryDialog", "Mailing List Address"),
                                  "mailinglisttext",
                                  QRect(16, 32, 265, 24),
                                  QRect(168, 104, 121, 33)};
    static const Look ownStamp{QT_TRANSLATE_NOOP("TextEntryDialog", "Create Own Stamp"),
                               317,
                               146,
                               QT_TRANSLATE_NOOP("TextEntryDialog", "Stamp"),
                               "ownstamptext",
                               QRect(24, 32, 249, 24),
                               QRect(168, 104, 113, 33)};
    switch (kind) {
    case TextEntryKind::Sender:
        return sender;
    case TextEntryKind::MailingList:
        return mailingList;
    case TextEntryKind::OwnStamp:
        break;
    }
    return ownStamp;
}

} // namespace

TextEntryDialog::TextEntryDialog(TextEntryKind kind, QWidget* parent)
    : ConfirmDialog(tr(LookOf(kind).caption), LookOf(kind).w, LookOf(kind).h, parent), kind_(kind) {
    const Look& look = LookOf(kind);
    frame_ = new QGroupBox(tr(look.frameTitle), this);
    Place(frame_, 8, 8, 297, 81);
    field_ = new QLineEdit(frame_);
    field_->setObjectName(QLatin1String(look.fieldName));
    field_->setAccessibleName(tr(look.frameTitle).trimmed());
    Place(field_, look.field.x(), look.field.y(), look.field.width(), look.field.height());
    AddButtons(tr("Add"), QRect(32, 104, 113, 33), look.cancel);
    SetFirstField(field_);
}

std::string TextEntryDialog::Text() const {
    return TypedBytes(field_->text());
}
