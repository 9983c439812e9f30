// The application object: the one place where an error that escaped a handler becomes a
// message box with the error's own text.
#pragma once

#include <QApplication>
#include <functional>

class SealgateApplication : public QApplication {
    Q_OBJECT
public:
    SealgateApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows one error report. The main window puts itself in here, so that it knows when
    // the report of a failed pass is on screen; without it a plain message box is shown.
    static std::function<void(const QString&)> ReportError;
    // A message box with the text. Given a parent, it is modal to that window only, so the
    // tray icon keeps answering while it is shown.
    static void ShowErrorBox(const QString& text, QWidget* parent = nullptr);
};
