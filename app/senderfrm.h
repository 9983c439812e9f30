// The Add Trusted Sender dialog: one line of text, "Add" or "Cancel".
#pragma once

#include <QGroupBox>
#include <QLineEdit>

#include "app/dialog_parts.h"

class Tsenderform : public TConfirmDialog {
    Q_OBJECT
public:
    Tsenderform();
    QGroupBox* frame;
    QLineEdit* sendertext;
};
