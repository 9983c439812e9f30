// The notification-area icon and its menu (Restore, Manual Filter, About, Exit). It only
// tells what the user asked for, through its signals; the main window decides what that
// does.
#pragma once

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

#include "core/window_texts.h"

class QAction;
class QMenu;
class DesktopNotifier;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    // With notifications on this notifier (a test's private bus).
    TrayIcon(DesktopNotifier* notifier, QObject* parent);
    ~TrayIcon() override;

    void Show();
    // Removes the icon from the notification area; the menu stays usable.
    void Hide();
    bool IsVisible() const;
    void SetToolTip(const QString& text);
    QString ToolTip() const;
    // The icon's look: a failed last pass and a stopped auto-filter each look different
    // from a working one, so they show without opening the window.
    void SetLook(TrayLook look);
    TrayLook Look() const { return look_; }

    // A notification through the desktop's notification service, also where there is no
    // notification area; without that service, a balloon at the icon where it is shown.
    void ShowMessage(const QString& title, const QString& text);
    // Replaces the notification (tests observe the text here).
    std::function<void(const QString& title, const QString& text)> messageSink;

    // Whether the desktop has a notification area now.
    static bool SystemTrayAvailable();

    QMenu* Menu() const { return menu_.get(); }
    // The Qt icon, so a test can emit its activated signal as the desktop does.
    QSystemTrayIcon* Icon() const { return icon_; }

signals:
    // A left click or a double click on the icon.
    void ShowWindowRequested();
    void RestoreRequested();
    void ManualFilterRequested();
    void AboutRequested();
    void ExitRequested();
    // A click on a notification (or its Show action).
    void NotificationActivated();

private slots:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

private:
    // Without a parent: the menu must keep working while a dialog holds the main window.
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_ = nullptr;
    DesktopNotifier* notifier_ = nullptr;
    TrayLook look_ = TrayLook::Working;
};
