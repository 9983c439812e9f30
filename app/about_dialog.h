// The About box: the version, the data directory and, where the program is installed with
// its documentation, a link to it.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// What the box shows.
struct AboutFacts {
    QString version;       // "1.4"
    QString dataDirectory; // where the lists and settings live
    QString documentUrl;   // file:// address of the installed README or man page; empty: none
};

// The installed documentation beside the executable's prefix (<prefix>/bin/sealgate ->
// <prefix>/share/doc/sealgate/README.md, else <prefix>/share/man/man1/sealgate.1) as a
// file:// address; empty when neither exists, as in a build tree. Raises nothing.
QString InstalledDocumentUrl(const QString& executableDirectory);

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const AboutFacts& facts, QWidget* parent = nullptr);

    QGroupBox* Frame() const { return frame_; }
    QLabel* Picture() const { return picture_; }
    QLabel* Title() const { return title_; }
    QLabel* DataDirectoryText() const { return dataDirectory_; }
    QLabel* Link() const { return link_; } // hidden when there is nothing to link to
    QPushButton* OkButton() const { return okButton_; }

protected:
    // Escape does nothing here; Enter, "OK" and the close box close the box.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* frame_;
    QLabel* picture_;
    QLabel* title_;
    QLabel* dataDirectory_;
    QLabel* link_;
    QPushButton* okButton_;
};
