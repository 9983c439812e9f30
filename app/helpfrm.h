// The About box.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

class Thelpform : public QDialog {
    Q_OBJECT
public:
    Thelpform();

    // Yes while the box is shown; keeps a second "About" from showing it again.
    bool AboutShowing = false;

    QGroupBox* frame;
    QLabel* picture;
    QLabel* title;
    QLabel* lineText;
    QLabel* urlCaption;
    QLabel* url; // a link: a click opens it with the desktop's handler
    QLabel* description;
    QPushButton* OkButton;

protected:
    // Escape does nothing here; Enter, "OK" and the close box close the box.
    void keyPressEvent(QKeyEvent* event) override;
};
