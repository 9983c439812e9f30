// The application object: the one place where an error that escaped a handler becomes the
// error report with the error's own text.
#pragma once

#include <QApplication>

#include "app/error_reporter.h"

class SealgateApplication : public QApplication {
    Q_OBJECT
public:
    SealgateApplication(int& argc, char** argv);
    // The program's name and version, also for the command line read before this object.
    static constexpr const char* Name = "Sealgate";
    static constexpr const char* Version = "1.4";
    bool notify(QObject* receiver, QEvent* event) override;

    // The report shared with the main window.
    ErrorReporter& Reporter() { return reporter_; }
    // The running application's report; raises std::logic_error when the application
    // object is not a SealgateApplication.
    static ErrorReporter& CurrentReporter();

private:
    ErrorReporter reporter_;
};
