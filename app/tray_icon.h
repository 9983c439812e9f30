// The notification-area icon and its menu (Restore, Manual Filter, About, Exit). It only
// tells what the user asked for, through its signals; the main window decides what that
// does.
#pragma once

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class QAction;
class QMenu;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void Show();
    // Removes the icon from the notification area; the menu stays usable.
    void Hide();
    bool IsVisible() const;
    void SetToolTip(const QString& text);
    QString ToolTip() const;

    // A notification beside the icon (the desktop's notification service). Nothing is
    // shown while the desktop has no notification area.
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

private slots:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

private:
    // Without a parent: the menu must keep working while a dialog holds the main window.
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_ = nullptr;
};
