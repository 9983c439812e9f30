// The one error report of the program: the application object sends every error that
// escaped a handler here, and the main window sends its own. It knows when the report of
// a failed filter pass is on screen, so timed passes do not pile up reports.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QMessageBox;

// The box Report shows: OK (Close when the extra choice is risky) as the default and escape
// button, and the extra button, kept in the box's "extraButton" property, if one is asked.
std::unique_ptr<QMessageBox> MakeReportBox(const QString& text, const QString& extraButton,
                                           bool extraIsRisky, QWidget* window);

class ErrorReporter {
public:
    // Shows one report: text, an OK button and, when extraButton is not empty, a second
    // button with that caption. Returns whether the extra button was chosen. Raises
    // nothing; the box is modal to the window set by SetWindow only, so the tray keeps
    // answering while it is shown.
    // extraIsRisky: the plain button reads Close and the extra one is never the default.
    bool Report(const QString& text, const QString& extraButton = QString(),
                bool extraIsRisky = false);

    // The next Report comes from a failed filter pass: while it is shown, PassReportShowing
    // is true.
    void MarkNextAsPassFailure() { nextFromPass_ = true; }
    bool PassReportShowing() const { return passReportsShowing_ > 0; }

    // The window the boxes are modal to; nullptr: application-modal boxes.
    void SetWindow(QWidget* window) { window_ = window; }

    // Replaces the message box (tests observe reports here): called with the text and the
    // extra button's caption, returns whether the extra button was chosen.
    std::function<bool(const QString& text, const QString& extraButton)> showBox;

private:
    QPointer<QWidget> window_;
    bool nextFromPass_ = false;
    int passReportsShowing_ = 0;
};
