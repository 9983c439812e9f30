// The accessibility bus of a private session, read as a screen reader reads it: the launcher
// that owns org.a11y.Bus runs on the session bus and starts the accessibility bus, where a
// program started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exports its windows. Whatever
// platform the program draws on (X11 or Wayland) the tree comes over D-Bus, so this works on
// both.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// One object of the tree: the connection that exports it and its path there.
struct AccessibleRef {
    QString service;
    QString path;
    bool Valid() const { return !service.isEmpty(); }
};

class AccessibilityBus {
public:
    // The launcher on the session bus at sessionAddress; Started() tells whether the
    // accessibility bus came up.
    explicit AccessibilityBus(const QString& sessionAddress);
    ~AccessibilityBus(); // ends the launcher with the buses and services it started
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool Started() const { return connected_; }
    const QString& Error() const { return error_; }

    // The root object of the program with process id pid, once it has one window or more;
    // an invalid ref while it has none.
    AccessibleRef Application(qint64 pid);

    QList<AccessibleRef> Children(const AccessibleRef& node);
    QString Name(const AccessibleRef& node);
    QString RoleName(const AccessibleRef& node); // "push button", "frame", "alert", ...

    // The first object under node (node included, depth first) that matches.
    AccessibleRef Find(const AccessibleRef& node,
                       const std::function<bool(const AccessibleRef&)>& matches);
    // The first object under node with that role and name.
    AccessibleRef Find(const AccessibleRef& node, const QString& roleName, const QString& name);

    // The object's first action (a button's "Press"), without waiting for the answer: a
    // button that opens a modal box answers only once the box has closed.
    void Press(const AccessibleRef& node);

private:
    QTemporaryDir runtime_;
    QProcess launcher_;
    QDBusConnection bus_;
    bool connected_ = false;
    QString error_;
};
