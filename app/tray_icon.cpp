#include "app/tray_icon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "app/desktop_notifier.h"
#include "app/ui_common.h"

TrayIcon::TrayIcon(QObject* parent) : TrayIcon(nullptr, parent) {}

TrayIcon::TrayIcon(DesktopNotifier* notifier, QObject* parent)
    : QObject(parent), menu_(std::make_unique<QMenu>()),
      notifier_(notifier ? notifier : new DesktopNotifier(this)) {
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](const char* name, const QString& caption, void (TrayIcon::*signal)()) {
        QAction* item = menu_->addAction(caption);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, signal);
    };
    add("Restore1", tr("Restore"), &TrayIcon::RestoreRequested);
    menu_->addSeparator();
    add("ManualFilter2", tr("Manual Filter"), &TrayIcon::ManualFilterRequested);
    menu_->addSeparator();
    add("About2", tr("About"), &TrayIcon::AboutRequested);
    menu_->addSeparator();
    add("Exit1", tr("Exit"), &TrayIcon::ExitRequested);

    icon_ = new QSystemTrayIcon(ProgramIcon(), this);
    icon_->setObjectName(QStringLiteral("TrayIcon"));
    icon_->setToolTip(tr("Sealgate User Authentication System"));
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    connect(notifier_, &DesktopNotifier::OpenRequested, this, &TrayIcon::NotificationActivated);
    // A desktop without the service still gets the balloon at the icon.
    connect(notifier_, &DesktopNotifier::Failed, this,
            [this](const QString& title, const QString& text) {
                if (SystemTrayAvailable() && icon_->isVisible())
                    icon_->showMessage(title, text, QSystemTrayIcon::Information);
            });
    connect(icon_, &QSystemTrayIcon::messageClicked, this, &TrayIcon::NotificationActivated);
}

TrayIcon::~TrayIcon() {
    icon_->hide();
    icon_->setContextMenu(nullptr);
}

namespace {

// The program's icon with a mark: a red disc with a white bar for a failure, the grey
// of a disabled icon for a stopped auto-filter.
QIcon LookIcon(TrayLook look) {
    QIcon base = ProgramIcon();
    if (look == TrayLook::Working)
        return base;
    QIcon marked;
    // Each size drawn in device pixels, the doubled ones too, so a dense screen or panel
    // gets a picture of its own size rather than an enlarged one.
    for (const int size : {16, 22, 24, 32, 44, 48, 64, 96, 128}) {
        QPixmap pixmap = base.pixmap(QSize(size, size), 1.0,
                                     look == TrayLook::Stopped ? QIcon::Disabled : QIcon::Normal);
        if (look == TrayLook::Failed) {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            const int disc = size / 2 + 2;
            const QRect where(size - disc, size - disc, disc, disc);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xc0, 0x10, 0x10));
            painter.drawEllipse(where);
            painter.setBrush(Qt::white);
            painter.drawRect(where.adjusted(disc / 5, disc * 2 / 5, -disc / 5, -disc * 2 / 5));
        }
        marked.addPixmap(pixmap);
    }
    return marked;
}

} // namespace

void TrayIcon::SetLook(TrayLook look) {
    if (look == look_)
        return;
    look_ = look;
    icon_->setIcon(LookIcon(look));
}

void TrayIcon::Show() {
    icon_->show();
}

void TrayIcon::Hide() {
    icon_->hide();
}

bool TrayIcon::IsVisible() const {
    return icon_->isVisible();
}

void TrayIcon::SetToolTip(const QString& text) {
    icon_->setToolTip(text);
}

QString TrayIcon::ToolTip() const {
    return icon_->toolTip();
}

void TrayIcon::ShowMessage(const QString& title, const QString& text) {
    if (messageSink) {
        messageSink(title, text);
        return;
    }
    notifier_->Notify(title, text);
}

bool TrayIcon::SystemTrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
    // A double click starts with a press, which already shows the window; the right
    // button's menu is the icon's context menu.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        emit ShowWindowRequested();
}
