// The pieces the dialogs are built of: the dialog frame that sizes itself to its layout,
// the confirming and Cancel buttons, and a radio group whose value is an index.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QSize>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QLayout;
class QShowEvent;

// The font, frame and icon every dialog shares, and a close box as the only title-bar
// button.
void PrepareDialogWindow(QDialog* dialog, const QString& caption);

// Moves the dialog to the centre of the screen: the main window may be hidden in the tray
// or moved away, so centring on it would put the dialog anywhere.
void CentreOnScreen(QDialog* dialog);

// A dialog laid out by Qt's layouts. It is never smaller than the size it was drawn at
// (w x h at 120 ppi) and grows where a text needs more room: a translation, a larger font,
// a line that changes while it is shown. The user does not resize it. Each opening is
// centred on the screen.
class FittedDialog : public QDialog {
    Q_OBJECT
public:
    FittedDialog(const QString& caption, int w, int h, QWidget* parent = nullptr);

    // The drawn size, scaled to the screen: the least the dialog is.
    QSize DrawnSize() const { return drawnSize_; }

protected:
    // For a dialog whose rows come and go: the drawn size with the rows shown now.
    void SetDrawnSize(int w, int h);
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitToLayout();

    QSize drawnSize_;
};

// The confirming button (the default: Enter) and Cancel of a dialog, each at least its drawn
// size (at 120 ppi), in a button box for the dialog's layout; they accept and reject the
// dialog.
struct ConfirmButtons {
    QDialogButtonBox* box;
    QPushButton* ok;
    QPushButton* cancel;
};
ConfirmButtons MakeConfirmButtons(QDialog* dialog, const QString& okCaption, QSize okSize,
                                  QSize cancelSize);

// A dialog ended by a confirming button or by Cancel (or Escape, or the close box).
// Each opening starts with the focus on its first field.
class ConfirmDialog : public FittedDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& caption, int w, int h, QWidget* parent = nullptr);

    // Yes when the last opening ended by the confirming button (or Enter); no after
    // Cancel, Escape or the close box, and before the first opening.
    bool WasAccepted() const { return accepted_; }

    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

public slots:
    void accept() override;
    // Escape and the close box end the dialog as its Cancel button does.
    void reject() override;

protected:
    // The confirming button (default: Enter) and the Cancel button, each at least its
    // drawn size (at 120 ppi), in a button box for the dialog's layout.
    QDialogButtonBox* AddButtons(const QString& okCaption, QSize okSize, QSize cancelSize);
    // The widget that gets the focus at each opening.
    void SetFirstField(QWidget* field) { firstField_ = field; }
    void showEvent(QShowEvent* event) override;

private:
    bool accepted_ = false;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QWidget* firstField_ = nullptr;
};

// A captioned group of radio buttons, one below the other, sharing its height evenly; its
// value is the index of the selected button, counted from 0, or -1 when none is selected.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    // An index outside the items clears the selection.
    void SetItemIndex(int index);
    QAbstractButton* Item(int index) const { return group_->button(index); }
    int Count() const { return static_cast<int>(group_->buttons().size()); }

private:
    QButtonGroup* group_;
};

// Wraps the label's text to the width the other rows give it, as many lines as it needs:
// a long text makes the dialog taller, never wider.
void WrapToRowWidth(QLabel* label);

// The margins and spacing of the dialogs' layouts, scaled to the screen.
void UseDialogSpacing(QLayout* layout);

// The least size of a control: the size it was drawn at (120 ppi), scaled to the screen.
// It grows beyond that with its text.
void SetDrawnMinimum(QWidget* widget, int w, int h);
