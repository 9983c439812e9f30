#include "app/text_entry_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "app/byte_text.h"
#include "app/ui_common.h"

namespace {

// What sets the three dialogs apart: their texts (translated where they are shown), the
// field's name (the tests find it by it) and a few sizes that differ by some pixels.
struct Look {
    const char* caption;
    int w, h;
    const char* frameTitle;
    const char* fieldName;
    int fieldWidth;
    int cancelWidth;
};

const Look& LookOf(TextEntryKind kind) {
    static const Look sender{QT_TRANSLATE_NOOP("TextEntryDialog", "Add Trusted Sender"),
                             315,
                             146,
                             QT_TRANSLATE_NOOP("TextEntryDialog", "Sender's Email Address "),
                             "sendertext",
                             265,
                             113};
    static const Look mailingList{QT_TRANSLATE_NOOP("TextEntryDialog", "Add Mailing List"),
                                  316,
                                  149,
                                  QT_TRANSLATE_NOOP("TextEntryDialog", "Mailing List Address"),
                                  "mailinglisttext",
                                  265,
                                  121};
    static const Look ownStamp{QT_TRANSLATE_NOOP("TextEntryDialog", "Create Own Stamp"),
                               317,
                               146,
                               QT_TRANSLATE_NOOP("TextEntryDialog", "Stamp"),
                               "ownstamptext",
                               249,
                               113};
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
    SetDrawnMinimum(frame_, 297, 81);
    field_ = new QLineEdit(frame_);
    field_->setObjectName(QLatin1String(look.fieldName));
    field_->setAccessibleName(tr(look.frameTitle).trimmed());
    SetDrawnMinimum(field_, look.fieldWidth, 24);
    auto* frameRows = new QVBoxLayout(frame_);
    frameRows->setContentsMargins(Px(8), Px(8), Px(8), Px(12));
    frameRows->addWidget(field_);

    QDialogButtonBox* buttons = AddButtons(tr("Add"), QSize(113, 33), QSize(look.cancelWidth, 33));
    buttons->setCenterButtons(true);
    auto* rows = new QVBoxLayout(this);
    UseDialogSpacing(rows);
    rows->addWidget(frame_);
    rows->addStretch(1);
    rows->addWidget(buttons);
    SetFirstField(field_);
}

std::string TextEntryDialog::Text() const {
    return TypedBytes(field_->text());
}
