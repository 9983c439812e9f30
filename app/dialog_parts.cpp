#include "app/dialog_parts.h"

#include <QRadioButton>
#include <QResizeEvent>

#include "app/ui_common.h"

void PrepareDialogWindow(QDialog* dialog, const QString& caption, int w, int h) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    dialog->setWindowTitle(caption);
    dialog->setWindowIcon(ProgramIcon());
    dialog->setFont(SansFont(13));
    dialog->setStyleSheet(GroupBoxLook(13));
    dialog->setSizeGripEnabled(false);
    FixClientSize(dialog, w, h);
}

TConfirmDialog::TConfirmDialog(const QString& caption, int w, int h) {
    PrepareDialogWindow(this, caption, w, h);
}

void TConfirmDialog::AddButtons(const QString& okCaption, int okX, int okY, int okW, int okH,
                                int cancelX, int cancelY, int cancelW, int cancelH) {
    OkButton = new QPushButton(CheckMarkPicture(), okCaption, this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    Place(OkButton, okX, okY, okW, okH);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &TConfirmDialog::OkButtonClick);

    CancelButton = new QPushButton(CrossPicture(), QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    Place(CancelButton, cancelX, cancelY, cancelW, cancelH);
    connect(CancelButton, &QPushButton::clicked, this, &TConfirmDialog::CancelButtonClick);
}

void TConfirmDialog::OkButtonClick() {
    Accepted = true;
    accept();
}

void TConfirmDialog::CancelButtonClick() {
    Accepted = false;
    QDialog::reject();
}

void TConfirmDialog::reject() {
    CancelButtonClick();
}

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
    }
}

int TRadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = group_->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // The buttons share the height below the caption evenly, as a radio group lays them.
    const int n = Count();
    if (n == 0)
        return;
    const int top = fontMetrics().height() + Px(4);
    const int left = Px(8);
    const int rowHeight = (height() - top - Px(4)) / n;
    for (int i = 0; i < n; ++i) {
        group_->button(i)->setGeometry(left, top + i * rowHeight, width() - left - Px(4),
                                       rowHeight);
    }
}
