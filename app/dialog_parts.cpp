#include "app/dialog_parts.h"

#include <QGuiApplication>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>

#include "app/fit_to_text.h"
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

void CentreOnScreen(QDialog* dialog) {
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

ConfirmDialog::ConfirmDialog(const QString& caption, int w, int h, QWidget* parent)
    : QDialog(parent) {
    PrepareDialogWindow(this, caption, w, h);
}

void ConfirmDialog::AddButtons(const QString& okCaption, const QRect& okPlace,
                               const QRect& cancelPlace) {
    okButton_ = new QPushButton(CheckMarkPicture(), okCaption, this);
    okButton_->setObjectName(QStringLiteral("OkButton"));
    Place(okButton_, okPlace.x(), okPlace.y(), okPlace.width(), okPlace.height());
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &ConfirmDialog::accept);

    cancelButton_ = new QPushButton(CrossPicture(), tr("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    Place(cancelButton_, cancelPlace.x(), cancelPlace.y(), cancelPlace.width(),
          cancelPlace.height());
    connect(cancelButton_, &QPushButton::clicked, this, &ConfirmDialog::reject);
}

void ConfirmDialog::accept() {
    accepted_ = true;
    QDialog::accept();
}

void ConfirmDialog::reject() {
    accepted_ = false;
    QDialog::reject();
}

void ConfirmDialog::showEvent(QShowEvent* event) {
    // A fresh opening: the answer of the last one must not leak into this one, and the
    // focus must not stay on the button that closed it, where Enter would press it again.
    accepted_ = false;
    FitToTexts(this);
    CentreOnScreen(this);
    if (firstField_)
        firstField_->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
    }
}

int RadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void RadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = group_->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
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
