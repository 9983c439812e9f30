// The Stamp Configuration dialog: stamp size, expiry and the signature file's path.
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "app/dialog_parts.h"

// What the dialog shows and hands back; the path is bytes as stmpinfo.cfg holds it.
struct StampConfigValues {
    int stampSizeIndex = 0; // 0..3: 5 to 8 characters
    int expiryIndex = 0;    // 0..5: tomorrow .. 364 days
    std::string signaturePath;
};

class StampConfigDialog : public ConfirmDialog {
    Q_OBJECT
public:
    explicit StampConfigDialog(QWidget* parent = nullptr);

    // Fills every field from values, for the next opening.
    void Load(const StampConfigValues& values);
    // The fields as they stand: an unchanged path keeps its bytes exactly, a changed one
    // is UTF-8. Read once the dialog has ended with WasAccepted().
    StampConfigValues Values() const;

    RadioGroup* StampSizeGroup() const { return stampSize_; }
    RadioGroup* ExpiryGroup() const { return expiry_; }
    QGroupBox* Frame() const { return frame_; }
    QLineEdit* SignatureField() const { return signature_; }
    QPushButton* BrowseButton() const { return browse_; }

private slots:
    // The standard save-file dialog; a confirmed name goes into the path field, a cancel
    // changes nothing. No file is created or opened here.
    void onBrowse();

private:
    std::string loadedPath_;
    QString lastChosen_; // the save-file dialog starts at the name chosen last time
    RadioGroup* stampSize_;
    RadioGroup* expiry_;
    QGroupBox* frame_;
    QLineEdit* signature_;
    QPushButton* browse_;
};
