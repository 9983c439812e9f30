#include "app/desktop_notifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const char* const Service = "org.freedesktop.Notifications";
const char* const Path = "/org/freedesktop/Notifications";
const char* const Interface = "org.freedesktop.Notifications";

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    if (!bus_.isConnected())
        return;
    bus_.connect(QLatin1String(Service), QLatin1String(Path), QLatin1String(Interface),
                 QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus_.connect(QLatin1String(Service), QLatin1String(Path), QLatin1String(Interface),
                 QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

bool DesktopNotifier::Available() const {
    return bus_.isConnected();
}

void DesktopNotifier::Notify(const QString& title, const QString& text) {
    if (!bus_.isConnected()) {
        emit Failed(title, text);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
                                       QLatin1String(Interface), QStringLiteral("Notify"));
    // "default" is the click on the notification itself (a button where the service
    // shows actions as buttons).
    const QStringList actions{QStringLiteral("default"), tr("Show Sealgate")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("sealgate"));
    call << QCoreApplication::applicationName() << lastId_ << QStringLiteral("sealgate") << title
         << text << actions << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, title, text] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            emit Failed(title, text);
            return;
        }
        lastId_ = reply.value();
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    if (id != 0 && id == lastId_ && action == QStringLiteral("default"))
        emit OpenRequested();
}

void DesktopNotifier::onClosed(uint id, uint /*reason*/) {
    // A closed notification cannot be replaced; the next one is a new one.
    if (id == lastId_)
        lastId_ = 0;
}
