#include "app/error_reporter.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace {

bool ShowMessageBox(const QString& text, const QString& extraButton, bool extraIsRisky,
                    QWidget* window) {
    const std::unique_ptr<QMessageBox> box = MakeReportBox(text, extraButton, extraIsRisky, window);
    box->exec();
    const QAbstractButton* extra = box->property("extraButton").value<QAbstractButton*>();
    return extra && box->clickedButton() == extra;
}

} // namespace

std::unique_ptr<QMessageBox> MakeReportBox(const QString& text, const QString& extraButton,
                                           bool extraIsRisky, QWidget* window) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Sealgate"),
                                             text, QMessageBox::NoButton, window);
    if (window)
        box->setWindowModality(Qt::WindowModal);
    QPushButton* plain = box->addButton(extraIsRisky ? QMessageBox::Close : QMessageBox::Ok);
    if (!extraButton.isEmpty()) {
        QPushButton* extra = box->addButton(extraButton, extraIsRisky ? QMessageBox::DestructiveRole
                                                                      : QMessageBox::AcceptRole);
        box->setProperty("extraButton", QVariant::fromValue(static_cast<QAbstractButton*>(extra)));
    }
    // A risky choice is never what Enter picks, nor what closing the box means.
    if (extraIsRisky) {
        box->setDefaultButton(plain);
        box->setEscapeButton(plain);
    }
    return box;
}

bool ErrorReporter::Report(const QString& text, const QString& extraButton, bool extraIsRisky) {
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
    return ShowMessageBox(text, extraButton, extraIsRisky, window_);
}
