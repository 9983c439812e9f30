#include "app/senderfrm.h"

#include "app/ui_common.h"

Tsenderform::Tsenderform() : TConfirmDialog(QStringLiteral("Add Trusted Sender"), 315, 146) {
    frame = new QGroupBox(QStringLiteral("Sender's Email Address "), this);
    Place(frame, 8, 8, 297, 81);
    sendertext = new QLineEdit(frame);
    sendertext->setObjectName(QStringLiteral("sendertext"));
    Place(sendertext, 16, 32, 265, 24);
    AddButtons(QStringLiteral("Add"), 32, 104, 113, 33, 168, 104, 113, 33);
    sendertext->setFocus();
}
