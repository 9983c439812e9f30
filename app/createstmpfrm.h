// The Create Own Stamp dialog: one line of text, "Add" or "Cancel".
#pragma once

#include <QGroupBox>
#include <QLineEdit>

#include "app/dialog_parts.h"

class Tcreatestampform : public TConfirmDialog {
    Q_OBJECT
public:
    Tcreatestampform();
    QGroupBox* frame;
    QLineEdit* ownstamptext;
};
