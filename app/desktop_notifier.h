// Notifications through the desktop's notification service (org.freedesktop.Notifications
// on the session bus), which every desktop has, with or without a notification area. A
// click on one, or its "Show" action, asks for the window.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    // On the session bus by default; a test passes a private one.
    explicit DesktopNotifier(QObject* parent = nullptr);
    DesktopNotifier(const QDBusConnection& bus, QObject* parent);

    // Whether a notification service could be asked at all (a session bus is there).
    bool Available() const;

    // Sends the notification, replacing the previous one of this program. The answer comes
    // later: Failed when the service refused it or is missing.
    void Notify(const QString& title, const QString& text);

signals:
    void OpenRequested();
    void Failed(const QString& title, const QString& text);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    uint lastId_ = 0;
};
