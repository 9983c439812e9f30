#include "app/createstmpfrm.h"

#include "app/ui_common.h"

Tcreatestampform::Tcreatestampform()
    : TConfirmDialog(QStringLiteral("Create Own Stamp"), 317, 146) {
    frame = new QGroupBox(QStringLiteral("Stamp"), this);
    Place(frame, 8, 8, 297, 81);
    ownstamptext = new QLineEdit(frame);
    ownstamptext->setObjectName(QStringLiteral("ownstamptext"));
    Place(ownstamptext, 24, 32, 249, 24);
    AddButtons(QStringLiteral("Add"), 32, 104, 113, 33, 168, 104, 113, 33);
    ownstamptext->setFocus();
}
