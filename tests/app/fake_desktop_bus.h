// A private D-Bus session with the desktop's services faked on it: a notification server
// and a StatusNotifierWatcher with a host, as KDE, GNOME's AppIndicator extension and
// Wayland compositors provide. The test process owns the fakes on a connection of its own.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

// dbus-daemon on a socket in a temporary directory; stopped and removed with the object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Started() const { return !address_.isEmpty(); }
    QString Address() const { return address_; }
    QString Error() const { return error_; }
    // A connection of its own, under the given name (the fakes use one, a test another).
    QDBusConnection Connect(const QString& name) const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString error_;
};

struct SentNotification {
    QString summary;
    QString body;
    QStringList actions;
    uint id = 0;
};

// org.freedesktop.Notifications: records what it is sent and can report a click.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotifications(QDBusConnection bus);
    ~FakeNotifications() override;
    bool Registered() const { return registered_; }
    QList<SentNotification> sent;
    // As the desktop does when the user clicks the notification: ActionInvoked.
    void Click(uint id, const QString& action = QStringLiteral("default"));

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);

signals:
    void Received();

private:
    QDBusConnection bus_;
    bool registered_ = false;
    uint next_ = 1;
};

// org.kde.StatusNotifierWatcher with a host registered: Qt's tray icon then speaks
// StatusNotifierItem and registers its item here.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ Protocol)
public:
    explicit FakeWatcher(QDBusConnection bus);
    ~FakeWatcher() override;
    bool Registered() const { return registered_; }
    QStringList Items() const { return items_; }
    bool HostRegistered() const { return true; }
    int Protocol() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection bus_;
    bool registered_ = false;
    QStringList items_;
};

// One entry of a dbusmenu layout: its id and label ("" for a separator).
struct DBusMenuEntry {
    int id = 0;
    QString label;
    bool separator = false;
};
// The menu a StatusNotifierItem exports at service/path (com.canonical.dbusmenu GetLayout),
// in order, submenus flattened.
QList<DBusMenuEntry> ReadDBusMenu(const QDBusConnection& bus, const QString& service,
                                  const QString& path, QString* error);
