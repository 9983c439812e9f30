// The Add Mailing List dialog: one line of text, "Add" or "Cancel".
#pragma once

#include <QGroupBox>
#include <QLineEdit>

#include "app/dialog_parts.h"

class Tmailinglistform : public TConfirmDialog {
    Q_OBJECT
public:
    Tmailinglistform();
    QGroupBox* frame;
    QLineEdit* mailinglisttext;
};
