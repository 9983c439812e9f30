#include "app/dialog_parts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui_common.h"

void PrepareDialogWindow(QDialog* dialog, const QString& caption) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    dialog->setWindowTitle(caption);
    dialog->setWindowIcon(ProgramIcon());
    dialog->setFont(SansFont(13));
    dialog->setStyleSheet(GroupBoxLook(13));
    dialog->setSizeGripEnabled(false);
}

void CentreOnScreen(QDialog* dialog) {
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

void UseDialogSpacing(QLayout* layout) {
    layout->setContentsMargins(Px(8), Px(8), Px(8), Px(8));
    layout->setSpacing(Px(8));
}

void WrapToRowWidth(QLabel* label) {
    label->setWordWrap(true);
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
}

void SetDrawnMinimum(QWidget* widget, int w, int h) {
    widget->setMinimumSize(Px(w), Px(h));
}

FittedDialog::FittedDialog(const QString& caption, int w, int h, QWidget* parent)
    : QDialog(parent) {
    PrepareDialogWindow(this, caption);
    SetDrawnSize(w, h);
}

void FittedDialog::SetDrawnSize(int w, int h) {
    drawnSize_ = QSize(Px(w), Px(h));
    FitToLayout();
}

void FittedDialog::FitToLayout() {
    QLayout* box = layout();
    if (!box)
        return;
    // As wide as the widest row wants (every control its text, and at least its drawn
    // size), and as tall as the rows need at that width: a wrapped line takes the lines it
    // needs there.
    const int width = std::max(drawnSize_.width(), box->totalSizeHint().width());
    int height = std::max(box->totalSizeHint().height(), box->totalMinimumSize().height());
    if (box->hasHeightForWidth())
        height = std::max(box->totalMinimumSize().height(), box->totalHeightForWidth(width));
    const QSize size(width, std::max(drawnSize_.height(), height));
    if (size != minimumSize() || size != maximumSize())
        setFixedSize(size);
}

bool FittedDialog::event(QEvent* event) {
    // The layout has taken in a change of its rows (a text, a row shown or hidden): the
    // dialog follows it, growing or going back towards its drawn size.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest)
        FitToLayout();
    return handled;
}

void FittedDialog::showEvent(QShowEvent* event) {
    GiveFaceDown(this);
    FitToLayout();
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

ConfirmDialog::ConfirmDialog(const QString& caption, int w, int h, QWidget* parent)
    : FittedDialog(caption, w, h, parent) {}

ConfirmButtons MakeConfirmButtons(QDialog* dialog, const QString& okCaption, QSize okSize,
                                  QSize cancelSize) {
    auto* box = new QDialogButtonBox(dialog);
    // Buttons of our own rather than the standard ones: the same pictures, names and
    // translations in every dialog.
    auto* ok = new QPushButton(CheckMarkPicture(), okCaption, box);
    ok->setObjectName(QStringLiteral("OkButton"));
    SetDrawnMinimum(ok, okSize.width(), okSize.height());
    box->addButton(ok, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* cancel = new QPushButton(CrossPicture(),
                                   QCoreApplication::translate("ConfirmDialog", "Cancel"), box);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    SetDrawnMinimum(cancel, cancelSize.width(), cancelSize.height());
    box->addButton(cancel, QDialogButtonBox::RejectRole);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {box, ok, cancel};
}

QDialogButtonBox* ConfirmDialog::AddButtons(const QString& okCaption, QSize okSize,
                                            QSize cancelSize) {
    const ConfirmButtons buttons = MakeConfirmButtons(this, okCaption, okSize, cancelSize);
    okButton_ = buttons.ok;
    cancelButton_ = buttons.cancel;
    return buttons.box;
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
    if (firstField_)
        firstField_->setFocus(Qt::OtherFocusReason);
    FittedDialog::showEvent(event);
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Px(8), Px(4), Px(4), Px(4));
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Each button takes an even share of the height, as a radio group lays them.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        group_->addButton(button, i);
        column->addWidget(button);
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
