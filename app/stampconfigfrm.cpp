#include "app/stampconfigfrm.h"

#include <QFileDialog>

#include "app/ui_common.h"

Tstampconfigform::Tstampconfigform()
    : TConfirmDialog(QStringLiteral("Stamp Configuration"), 398, 386) {
    stampsize = new TRadioGroup(QStringLiteral("Stamp Size"),
                                {QStringLiteral("5 characters"), QStringLiteral("6 characters"),
                                 QStringLiteral("7 characters"), QStringLiteral("8 characters")},
                                this);
    stampsize->setObjectName(QStringLiteral("stampsize"));
    Place(stampsize, 8, 8, 153, 249);

    expirydate = new TRadioGroup(
        QStringLiteral("Expiry Date"),
        {QStringLiteral("Tomorrow"), QStringLiteral("1 Week from Today"),
         QStringLiteral("30 Days (1 Month)"), QStringLiteral("90 Days (3 Months)"),
         QStringLiteral("180 Days (6 Months)"), QStringLiteral("364 Days (1 Year)")},
        this);
    expirydate->setObjectName(QStringLiteral("expirydate"));
    Place(expirydate, 176, 8, 217, 249);

    frame = new QGroupBox(QStringLiteral("Signature File"), this);
    Place(frame, 8, 272, 385, 57);
    signaturefiletext = new QLineEdit(frame);
    signaturefiletext->setObjectName(QStringLiteral("signaturefiletext"));
    Place(signaturefiletext, 8, 24, 257, 24);
    Browse = new QPushButton(QStringLiteral("Browse..."), frame);
    Browse->setObjectName(QStringLiteral("Browse"));
    Place(Browse, 272, 24, 105, 25);
    connect(Browse, &QPushButton::clicked, this, &Tstampconfigform::BrowseClick);

    AddButtons(QStringLiteral("OK"), 184, 344, 99, 33, 296, 344, 97, 33);
}

void Tstampconfigform::BrowseClick() {
    // An instance rather than the static call, so that it is modal to this dialog only and
    // the tray icon keeps answering.
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setWindowModality(Qt::WindowModal);
    if (!lastChosen_.isEmpty())
        dialog.selectFile(lastChosen_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    lastChosen_ = chosen.first();
    signaturefiletext->setText(lastChosen_);
}
