#include "accessibility_bus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

const char* const AccessibleInterface = "org.a11y.atspi.Accessible";
const char* const RootPath = "/org/a11y/atspi/accessible/root";

QString ConnectionName(const char* what) {
    static int next = 0;
    return QStringLiteral("accessibility-%1-%2").arg(QLatin1String(what)).arg(++next);
}

QDBusMessage Call(const QDBusConnection& bus, const AccessibleRef& node, const char* interface,
                  const char* method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        node.service, node.path, QLatin1String(interface), QLatin1String(method));
    call.setArguments(arguments);
    // With the event loop running: the fakes this process owns on the session bus answer
    // the program meanwhile.
    return bus.call(call, QDBus::BlockWithGui, 5000);
}

// Whether a process of the group is left; the ones that ended and came to this process
// (a subreaper) are reaped, or they would count.
bool GroupLeft(pid_t group) {
    while (::waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    return ::kill(-group, 0) == 0 || errno != ESRCH;
}

} // namespace

AccessibilityBus::AccessibilityBus(const QString& sessionAddress)
    : bus_(QStringLiteral("not connected")) {
    if (!runtime_.isValid()) {
        error_ = QStringLiteral("no runtime directory for the accessibility bus");
        return;
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", "/usr/bin:/bin"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);
    // Its sockets go here, not into a directory the test checks.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("HOME"), runtime_.path());
    launcher_.setProcessEnvironment(env);
    // A group of its own, so the bus and the registry it starts end with it.
    launcher_.setChildProcessModifier([] { ::setsid(); });
    launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                    {QStringLiteral("--launch-immediately")});
    if (!launcher_.waitForStarted(5000)) {
        error_ = QStringLiteral("at-spi-bus-launcher did not start: ") + launcher_.errorString();
        return;
    }
    const QString sessionName = ConnectionName("session");
    QString address;
    {
        QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, sessionName);
        const QDeadlineTimer deadline(15000);
        while (address.isEmpty() && !deadline.hasExpired() &&
               launcher_.state() == QProcess::Running) {
            const QDBusMessage reply =
                session.call(QDBusMessage::createMethodCall(
                                 QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                 QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                             QDBus::Block, 2000);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                address = reply.arguments().at(0).toString();
            else
                QThread::msleep(50);
        }
    }
    QDBusConnection::disconnectFromBus(sessionName);
    if (address.isEmpty()) {
        error_ = QStringLiteral("the accessibility bus gave no address");
        return;
    }
    bus_ = QDBusConnection::connectToBus(address, ConnectionName("bus"));
    connected_ = bus_.isConnected();
    if (!connected_)
        error_ =
            QStringLiteral("no connection to the accessibility bus: ") + bus_.lastError().message();
}

AccessibilityBus::~AccessibilityBus() {
    QDBusConnection::disconnectFromBus(bus_.name());
    if (launcher_.state() == QProcess::NotRunning)
        return;
    const auto group = static_cast<pid_t>(launcher_.processId());
    ::kill(-group, SIGTERM);
    if (!launcher_.waitForFinished(10000)) {
        ::kill(-group, SIGKILL);
        launcher_.waitForFinished(5000);
    }
    const QDeadlineTimer deadline(10000);
    while (GroupLeft(group)) {
        if (deadline.hasExpired()) {
            ::kill(-group, SIGKILL);
            break;
        }
        QThread::msleep(20);
    }
}

AccessibleRef AccessibilityBus::Application(qint64 pid) {
    if (!connected_)
        return {};
    const QStringList names = bus_.interface()->registeredServiceNames();
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1Char(':')) || bus_.interface()->servicePid(name) != pid)
            continue;
        AccessibleRef root{name, QLatin1String(RootPath)};
        if (!Children(root).isEmpty())
            return root;
    }
    return {};
}

QList<AccessibleRef> AccessibilityBus::Children(const AccessibleRef& node) {
    const QDBusMessage reply = Call(bus_, node, AccessibleInterface, "GetChildren");
    QList<AccessibleRef> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
    const auto array = qvariant_cast<QDBusArgument>(reply.arguments().at(0));
    array.beginArray();
    while (!array.atEnd()) {
        QString service;
        QDBusObjectPath path;
        array.beginStructure();
        array >> service >> path;
        array.endStructure();
        children << AccessibleRef{service, path.path()};
    }
    array.endArray();
    return children;
}

QString AccessibilityBus::Name(const AccessibleRef& node) {
    const QDBusMessage reply = Call(bus_, node, "org.freedesktop.DBus.Properties", "Get",
                                    {QLatin1String(AccessibleInterface), QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant().toString();
}

QString AccessibilityBus::RoleName(const AccessibleRef& node) {
    const QDBusMessage reply = Call(bus_, node, AccessibleInterface, "GetRoleName");
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().at(0).toString()
               : QString();
}

AccessibleRef AccessibilityBus::Find(const AccessibleRef& node,
                                     const std::function<bool(const AccessibleRef&)>& matches) {
    if (matches(node))
        return node;
    const QList<AccessibleRef> children = Children(node);
    for (const AccessibleRef& child : children)
        if (AccessibleRef found = Find(child, matches); found.Valid())
            return found;
    return {};
}

AccessibleRef AccessibilityBus::Find(const AccessibleRef& node, const QString& roleName,
                                     const QString& name) {
    return Find(node, [this, &roleName, &name](const AccessibleRef& candidate) {
        return RoleName(candidate) == roleName && Name(candidate) == name;
    });
}

void AccessibilityBus::Press(const AccessibleRef& node) {
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                       QStringLiteral("org.a11y.atspi.Action"),
                                                       QStringLiteral("DoAction"));
    call << 0;
    bus_.send(call);
}
