#include "app/sealgate_application.h"

#include <QMessageBox>
#include <exception>

std::function<void(const QString&)> SealgateApplication::ReportError;

SealgateApplication::SealgateApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Sealgate"));
    setApplicationVersion(QStringLiteral("1.4"));
    // The window is hidden most of the time; closing a dialog must not end the program.
    setQuitOnLastWindowClosed(false);
}

bool SealgateApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        if (ReportError)
            ReportError(text);
        else
            ShowErrorBox(text);
    }
    return false;
}

void SealgateApplication::ShowErrorBox(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Sealgate"), text, QMessageBox::Ok,
                    parent);
    if (parent)
        box.setWindowModality(Qt::WindowModal);
    box.exec();
}
