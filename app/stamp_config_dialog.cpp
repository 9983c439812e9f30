#include "app/stamp_config_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "app/byte_text.h"
#include "app/ui_common.h"

StampConfigDialog::StampConfigDialog(QWidget* parent)
    : ConfirmDialog(tr("Stamp Configuration"), 398, 386, parent) {
    stampSize_ = new RadioGroup(
        tr("Stamp Size"),
        {tr("5 characters"), tr("6 characters"), tr("7 characters"), tr("8 characters")}, this);
    stampSize_->setObjectName(QStringLiteral("stampsize"));
    Place(stampSize_, 8, 8, 153, 249);

    expiry_ = new RadioGroup(tr("Expiry Date"),
                             {tr("Tomorrow"), tr("1 Week from Today"), tr("30 Days (1 Month)"),
                              tr("90 Days (3 Months)"), tr("180 Days (6 Months)"),
                              tr("364 Days (1 Year)")},
                             this);
    expiry_->setObjectName(QStringLiteral("expirydate"));
    Place(expiry_, 176, 8, 217, 249);

    frame_ = new QGroupBox(tr("Signature File"), this);
    Place(frame_, 8, 272, 385, 57);
    signature_ = new QLineEdit(frame_);
    signature_->setObjectName(QStringLiteral("signaturefiletext"));
    signature_->setAccessibleName(tr("Signature file"));
    Place(signature_, 8, 24, 257, 24);
    browse_ = new QPushButton(tr("Browse..."), frame_);
    browse_->setObjectName(QStringLiteral("Browse"));
    Place(browse_, 272, 24, 105, 25);
    connect(browse_, &QPushButton::clicked, this, &StampConfigDialog::onBrowse);

    AddButtons(tr("OK"), QRect(184, 344, 99, 33), QRect(296, 344, 97, 33));
    // The only text to type; the radio groups are one click each.
    SetFirstField(signature_);
}

void StampConfigDialog::Load(const StampConfigValues& values) {
    loadedPath_ = values.signaturePath;
    stampSize_->SetItemIndex(values.stampSizeIndex);
    expiry_->SetItemIndex(values.expiryIndex);
    signature_->setText(BytesAsText(values.signaturePath));
}

StampConfigValues StampConfigDialog::Values() const {
    return {stampSize_->ItemIndex(), expiry_->ItemIndex(),
            KeptBytes(signature_->text(), loadedPath_)};
}

void StampConfigDialog::onBrowse() {
    // An instance rather than the static call, so that it is modal to this dialog only and
    // the tray icon keeps answering.
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setWindowModality(Qt::WindowModal);
    // It opens where the signature file is, not wherever the program was started.
    const QString current = lastChosen_.isEmpty() ? signature_->text() : lastChosen_;
    const QFileInfo file(current);
    if (!current.isEmpty() && file.isAbsolute()) {
        dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file.fileName());
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    lastChosen_ = chosen.first();
    signature_->setText(lastChosen_);
}
