// The About box: the version, the data directory and, where the program is installed with
// its documentation, a link to it.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <functional>

#include "app/dialog_parts.h"

// What the box shows.
struct AboutFacts {
    QString version;       // "1.4"
    QString dataDirectory; // where the lists and settings live
    QString documentUrl;   // file:// address of the user's guide; empty: none
};

// The user's guide as a file:// address: the one installed beside the executable's prefix
// (<prefix>/bin/sealgate -> <prefix>/share/doc/sealgate/user-guide.html), else, for a
// program run from its build tree, <sourceDirectory>/packaging/user-guide.html; empty when
// neither exists. Raises nothing.
QString UserGuideUrl(const QString& executableDirectory, const QString& sourceDirectory);

class AboutDialog : public FittedDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const AboutFacts& facts, QWidget* parent = nullptr);

    QGroupBox* Frame() const { return frame_; }
    QLabel* Picture() const { return picture_; }
    QLabel* Title() const { return title_; }
    QLabel* DataDirectoryText() const { return dataDirectory_; }
    QLabel* Link() const { return link_; } // hidden when there is nothing to link to
    QPushButton* OkButton() const { return okButton_; }

    // How the Help link opens the guide: by default QDesktopServices::openUrl.
    std::function<bool(const QUrl&)> openUrl;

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
