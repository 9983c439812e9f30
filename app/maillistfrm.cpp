#include "app/maillistfrm.h"

#include "app/ui_common.h"

Tmailinglistform::Tmailinglistform()
    : TConfirmDialog(QStringLiteral("Add Mailing List"), 316, 149) {
    frame = new QGroupBox(QStringLiteral("Mailing List Address"), this);
    Place(frame, 8, 8, 297, 81);
    mailinglisttext = new QLineEdit(frame);
    mailinglisttext->setObjectName(QStringLiteral("mailinglisttext"));
    Place(mailinglisttext, 16, 32, 265, 24);
    AddButtons(QStringLiteral("Add"), 32, 104, 113, 33, 168, 104, 121, 33);
    mailinglisttext->setFocus();
}
