#include "fake_desktop_bus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <utility>

PrivateBus::PrivateBus() {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary directory");
        return;
    }
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--nosyslog"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--address=unix:dir=") + dir_.path()});
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
        return;
    }
    // The daemon prints its address once it listens.
    QByteArray line;
    const QDeadlineTimer deadline(15000);
    while (!line.endsWith('\n') && !deadline.hasExpired() && daemon_.state() == QProcess::Running) {
        daemon_.waitForReadyRead(100);
        line += daemon_.readAllStandardOutput();
    }
    if (!line.endsWith('\n')) {
        error_ = QStringLiteral("dbus-daemon gave no address: ") +
                 QString::fromLocal8Bit(daemon_.readAllStandardError());
        return;
    }
    address_ = QString::fromUtf8(line.trimmed());
}

PrivateBus::~PrivateBus() {
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateBus::Connect(const QString& name) const {
    return QDBusConnection::connectToBus(address_, name);
}

FakeNotifications::FakeNotifications(QDBusConnection bus) : bus_(std::move(bus)) {
    registered_ = bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                      QDBusConnection::ExportAllSlots) &&
                  bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeNotifications::~FakeNotifications() {
    bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

uint FakeNotifications::Notify(const QString&, uint replacesId, const QString&,
                               const QString& summary, const QString& body,
                               const QStringList& actions, const QVariantMap&, int) {
    SentNotification sentOne{summary, body, actions, replacesId != 0 ? replacesId : next_++};
    sent << sentOne;
    emit Received();
    return sentOne.id;
}

QStringList FakeNotifications::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

void FakeNotifications::CloseNotification(uint) {}

void FakeNotifications::Click(uint id, const QString& action) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << action;
    bus_.send(signal);
}

FakeWatcher::FakeWatcher(QDBusConnection bus) : bus_(std::move(bus)) {
    registered_ =
        bus_.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                QDBusConnection::ExportAllSignals) &&
        bus_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

FakeWatcher::~FakeWatcher() {
    bus_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    bus_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

void FakeWatcher::RegisterStatusNotifierItem(const QString& service) {
    items_ << service;
    emit StatusNotifierItemRegistered(service);
}

void FakeWatcher::RegisterStatusNotifierHost(const QString&) {
    emit StatusNotifierHostRegistered();
}

namespace {

void ReadLayoutNode(const QDBusArgument& node, QList<DBusMenuEntry>& entries, bool top) {
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (!top) {
        DBusMenuEntry entry;
        entry.id = id;
        entry.label = properties.value(QStringLiteral("label")).toString();
        entry.separator =
            properties.value(QStringLiteral("type")).toString() == QStringLiteral("separator");
        entries << entry;
    }
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        ReadLayoutNode(qvariant_cast<QDBusArgument>(child.variant()), entries, false);
    }
    node.endArray();
    node.endStructure();
}

} // namespace

QList<DBusMenuEntry> ReadDBusMenu(const QDBusConnection& bus, const QString& service,
                                  const QString& path, QString* error) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    call << 0 << -1 << QStringList{};
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        *error = QStringLiteral("GetLayout: ") + reply.errorMessage();
        return {};
    }
    QList<DBusMenuEntry> entries;
    ReadLayoutNode(qvariant_cast<QDBusArgument>(reply.arguments().at(1)), entries, true);
    return entries;
}
