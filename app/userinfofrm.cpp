#include "app/userinfofrm.h"

#include "app/ui_common.h"

namespace {

QLineEdit* Field(QWidget* frame, const char* name, int y) {
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(QLatin1String(name));
    Place(edit, 112, y, 217, 24);
    return edit;
}

void Caption(QWidget* frame, const char* text, int y, int w) {
    auto* label = new QLabel(QLatin1String(text), frame);
    Place(label, 16, y, w, 16);
    // Sized to its text, as a caption label is, whatever the face.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

} // namespace

Tuserinfoform::Tuserinfoform() : TConfirmDialog(QStringLiteral("User Information"), 553, 385) {
    frame = new QGroupBox(QStringLiteral("Enter Your Information:"), this);
    Place(frame, 8, 8, 353, 153);
    Caption(frame, "UserID:", 32, 45);
    userid = Field(frame, "userid", 24);
    Caption(frame, "Password:", 72, 63);
    password = Field(frame, "password", 64);
    password->setEchoMode(QLineEdit::Password);
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    Caption(frame, "POP Server:", 112, 74);
    popserver = Field(frame, "popserver", 104);

    timersetting = new TRadioGroup(QStringLiteral("Timer Settings:"),
                                   {QStringLiteral("1 Minute"), QStringLiteral("2 Minutes"),
                                    QStringLiteral("5 Minutes"), QStringLiteral("10 Minutes"),
                                    QStringLiteral("15 Minutes"), QStringLiteral("30 Minutes"),
                                    QStringLiteral("60 Minutes")},
                                   this);
    timersetting->setObjectName(QStringLiteral("timersetting"));
    Place(timersetting, 376, 8, 169, 225);

    operationsetting = new TRadioGroup(
        QStringLiteral("Type of Operation:"),
        {QStringLiteral("Normal - Display only rejected headers, delete them from server"),
         QStringLiteral("Read-only - Display all headers, don't delete any email")},
        this);
    operationsetting->setObjectName(QStringLiteral("operationsetting"));
    Place(operationsetting, 8, 240, 537, 89);

    AddButtons(QStringLiteral("OK"), 312, 344, 113, 33, 432, 344, 113, 33);
    userid->setFocus();
}
