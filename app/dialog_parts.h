// The pieces the dialogs are built of: the dialog frame with its confirming and Cancel
// buttons, and a radio group whose value is an index.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>

class QShowEvent;

// The font, frame and icon every dialog shares; a fixed client area of w x h (at 120 ppi)
// and a close box as the only title-bar button.
void PrepareDialogWindow(QDialog* dialog, const QString& caption, int w, int h);

// Moves the dialog to the centre of the screen: the main window may be hidden in the tray
// or moved away, so centring on it would put the dialog anywhere.
void CentreOnScreen(QDialog* dialog);

// A dialog ended by a confirming button or by Cancel (or Escape, or the close box).
// Each opening is centred on the screen and starts with the focus on its first field.
class ConfirmDialog : public QDialog {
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
    // The confirming button (default: Enter) and the Cancel button at their places.
    void AddButtons(const QString& okCaption, const QRect& okPlace, const QRect& cancelPlace);
    // The widget that gets the focus at each opening.
    void SetFirstField(QWidget* field) { firstField_ = field; }
    void showEvent(QShowEvent* event) override;

private:
    bool accepted_ = false;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QWidget* firstField_ = nullptr;
};

// A captioned group of radio buttons, one below the other; its value is the index of the
// selected button, counted from 0, or -1 when none is selected.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    // An index outside the items clears the selection.
    void SetItemIndex(int index);
    QAbstractButton* Item(int index) const { return group_->button(index); }
    int Count() const { return static_cast<int>(group_->buttons().size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QButtonGroup* group_;
};
