// The pieces the six dialogs are built of: the dialog frame with its confirming and
// Cancel buttons and the Accepted flag, and a radio group whose value is an index.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>

class TConfirmDialog : public QDialog {
    Q_OBJECT
public:
    // Client area w x h (at 120 ppi), fixed; a close box and no other title-bar buttons.
    TConfirmDialog(const QString& caption, int w, int h);

    // Yes after the confirming button, no after Cancel, Escape or the close box. Read by
    // the opener once the dialog has closed; no until the dialog is first used.
    bool Accepted = false;

    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

public slots:
    void OkButtonClick();
    void CancelButtonClick();
    // Escape and the close box end the dialog as its Cancel button does.
    void reject() override;

protected:
    // The confirming button (default: Enter) and the Cancel button at their places.
    void AddButtons(const QString& okCaption, int okX, int okY, int okW, int okH, int cancelX,
                    int cancelY, int cancelW, int cancelH);
};

// A captioned group of radio buttons, one below the other; its value is the index of the
// selected button, counted from 0.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QAbstractButton* Item(int index) const { return group_->button(index); }
    int Count() const { return static_cast<int>(group_->buttons().size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QButtonGroup* group_;
};

// The font and frame every dialog shares.
void PrepareDialogWindow(QDialog* dialog, const QString& caption, int w, int h);
