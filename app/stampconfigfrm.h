// The Stamp Configuration dialog: stamp size, expiry and the signature file's path.
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/dialog_parts.h"

class Tstampconfigform : public TConfirmDialog {
    Q_OBJECT
public:
    Tstampconfigform();
    TRadioGroup* stampsize;  // 0..3: 5 to 8 characters
    TRadioGroup* expirydate; // 0..5
    QGroupBox* frame;
    QLineEdit* signaturefiletext;
    QPushButton* Browse;

public slots:
    // The standard save-file dialog; a confirmed name goes into signaturefiletext, a cancel
    // changes nothing. No file is created or opened here.
    void BrowseClick();

private:
    QString lastChosen_; // the save-file dialog starts at the name chosen last time
};
