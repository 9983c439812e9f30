#include "app/error_reporter.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace {

bool ShowMessageBox(const QString& text, const QString& extraButton, QWidget* window) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Sealgate"), text, QMessageBox::Ok,
                    window);
    if (window)
        box.setWindowModality(Qt::WindowModal);
    QPushButton* extra = nullptr;
    if (!extraButton.isEmpty())
        extra = box.addButton(extraButton, QMessageBox::AcceptRole);
    box.exec();
    return extra && box.clickedButton() == extra;
}

} // namespace

bool ErrorReporter::Report(const QString& text, const QString& extraButton) {
    const bool fromPass = std::exchange(nextFromPass_, false);
    if (fromPass)
        ++passReportsShowing_;
    struct Lower {
        ErrorReporter* self;
        bool fromPass;
        ~Lower() {
            if (fromPass)
                --self->passReportsShowing_;
        }
    } lower{this, fromPass};
    if (showBox)
        return showBox(text, extraButton);
    return ShowMessageBox(text, extraButton, window_);
}
