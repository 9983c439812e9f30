#include "app/stamp_config_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/byte_text.h"
#include "app/file_dialog.h"
#include "app/ui_common.h"

StampConfigDialog::StampConfigDialog(QWidget* parent)
    : ConfirmDialog(tr("Stamp Configuration"), 398, 386, parent) {
    stampSize_ = new RadioGroup(
        tr("Stamp Size"),
        {tr("5 characters"), tr("6 characters"), tr("7 characters"), tr("8 characters")}, this);
    stampSize_->setObjectName(QStringLiteral("stampsize"));
    SetDrawnMinimum(stampSize_, 153, 249);

    expiry_ = new RadioGroup(tr("Expiry Date"),
                             {tr("Tomorrow"), tr("1 Week from Today"), tr("30 Days (1 Month)"),
                              tr("90 Days (3 Months)"), tr("180 Days (6 Months)"),
                              tr("364 Days (1 Year)")},
                             this);
    expiry_->setObjectName(QStringLiteral("expirydate"));
    SetDrawnMinimum(expiry_, 217, 249);

    frame_ = new QGroupBox(tr("Signature File"), this);
    SetDrawnMinimum(frame_, 385, 57);
    signature_ = new QLineEdit(frame_);
    signature_->setObjectName(QStringLiteral("signaturefiletext"));
    signature_->setAccessibleName(tr("Signature file"));
    SetDrawnMinimum(signature_, 257, 24);
    browse_ = new QPushButton(tr("Browse..."), frame_);
    browse_->setObjectName(QStringLiteral("Browse"));
    SetDrawnMinimum(browse_, 105, 25);
    connect(browse_, &QPushButton::clicked, this, &StampConfigDialog::onBrowse);
    auto* fileRow = new QHBoxLayout(frame_);
    UseDialogSpacing(fileRow);
    fileRow->addWidget(signature_, 1);
    fileRow->addWidget(browse_);

    QDialogButtonBox* buttons = AddButtons(tr("OK"), QSize(99, 33), QSize(97, 33));
    auto* groups = new QHBoxLayout;
    groups->setSpacing(Px(15));
    groups->addWidget(stampSize_, 153);
    groups->addWidget(expiry_, 217);
    auto* rows = new QVBoxLayout(this);
    UseDialogSpacing(rows);
    rows->addLayout(groups, 1);
    rows->addWidget(frame_);
    rows->addWidget(buttons);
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
    LabelFileDialogLists(dialog);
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
