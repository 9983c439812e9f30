// The User Information dialog: account, timer setting and type of operation.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/dialog_parts.h"

class Tuserinfoform : public TConfirmDialog {
    Q_OBJECT
public:
    Tuserinfoform();
    QGroupBox* frame;
    QLineEdit* userid;
    QLineEdit* password;
    QLineEdit* popserver;
    TRadioGroup* timersetting;     // TimerIndex 0..6
    TRadioGroup* operationsetting; // 0 Normal, 1 Read-only
};
