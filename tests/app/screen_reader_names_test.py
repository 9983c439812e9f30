#!/usr/bin/python3
"""The windows as a screen reader reads them: the real program on a private session bus with
its own accessibility bus, its tree walked over AT-SPI. Every control a user can reach has a
name, and no two fields or lists of one window share one: in the main window, the dialogs it
opens, and the dialogs and questions those open in turn.

Usage: screen_reader_names_test.py SEALGATE_EXECUTABLE
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

# How long the program, the buses and the display get to come up: far beyond a slow start.
DEADLINE_S = 30

SESSION_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Failure(Exception):
    pass


def wait_for(what, condition, seconds=DEADLINE_S):
    """Polls condition until it returns something true; its value, or Failure at the end."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.05)


def refused_port():
    """A loopback port bound and never listening: connections there are refused at once."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    while True:
        sock.bind(("127.0.0.1", 0))
        if sock.getsockname()[1] not in (110, 995, 143, 993):
            return sock
        sock.close()
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)


def stop(process):
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(10)


def stop_group(process):
    """Stops the group process leads, also the children it leaves (the accessibility bus)."""
    if process is None:
        return
    stop(process)

    def group_gone():
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            return True
        return False

    try:
        wait_for("the processes of %s to end" % process.args[0], group_gone, 10)
    except Failure:
        os.killpg(process.pid, signal.SIGKILL)


class Session:
    """A session bus with an accessibility bus in it, and the program on both."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(work, "home"),
            "XDG_RUNTIME_DIR": os.path.join(work, "run"),
            # The program's instance socket goes here too, so even a crash leaves nothing.
            "TMPDIR": os.path.join(work, "tmp"),
            "LANG": "C.UTF-8",
        }
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        os.makedirs(self.env["TMPDIR"], mode=0o700)

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=self.env, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def start_buses(self):
        bus_dir = os.path.join(self.work, "bus")
        os.mkdir(bus_dir, 0o700)
        # A bus that activates nothing: no keyring or other desktop service of this machine
        # starts in it, and only what the test starts runs.
        config = os.path.join(self.work, "session.conf")
        with open(config, "w", encoding="utf-8") as out:
            out.write(SESSION_CONFIG % bus_dir)
        daemon = self.start(
            ["dbus-daemon", "--config-file=" + config, "--nofork", "--nosyslog",
             "--print-address=1"],
            stdout=subprocess.PIPE)
        address = daemon.stdout.readline().decode().strip()
        if not address:
            raise Failure("dbus-daemon gave no address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # The launcher owns org.a11y.Bus on the session bus and starts the accessibility
        # bus, whose registry it activates; its sockets go under XDG_RUNTIME_DIR.
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        wait_for("the accessibility bus", self.a11y_address)

    def start_display(self):
        """Xvfb on a display it picks: Qt's offscreen platform has no accessibility bridge."""
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp", "-noreset"],
                   pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb gave no display")
        self.env["DISPLAY"] = ":" + number

    def a11y_address(self):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, capture_output=True, text=True, check=False)
        return reply.stdout.strip() if reply.returncode == 0 else ""

    def close(self):
        for process in reversed(self.processes):
            stop_group(process)
            if process.stdout:
                process.stdout.close()


def prepare_copy(work, executable, settings):
    """A portable copy of the program with its data files beside it, and one kept copy of a
    deleted mail."""
    program = os.path.join(work, "sealgate")
    shutil.copy(executable, program)
    os.chmod(program, 0o700)
    os.mkdir(os.path.join(work, "home"))
    open(os.path.join(work, "portable"), "w").close()
    if settings is not None:
        with open(os.path.join(work, "userinfo.cfg"), "wb") as out:
            out.write(settings)
    kept = os.path.join(work, "deleted")
    for sub in ("new", "cur", "tmp"):
        os.makedirs(os.path.join(kept, sub), mode=0o700)
    name = "1766700000.M1P1Q1.host,S=%d" % len(KEPT_COPY)
    with open(os.path.join(kept, "new", name), "wb") as out:
        out.write(KEPT_COPY)
    return program


# Roles a screen reader names a control by. Buttons, check boxes and radio buttons carry
# their captions; fields and lists need names of their own.
def roles():
    from gi.repository import Atspi
    fields = {Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.PASSWORD_TEXT,
              Atspi.Role.SPIN_BUTTON, Atspi.Role.COMBO_BOX, Atspi.Role.LIST,
              Atspi.Role.TABLE, Atspi.Role.TREE, Atspi.Role.TREE_TABLE}
    others = {Atspi.Role.PUSH_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
              Atspi.Role.TOGGLE_BUTTON, Atspi.Role.SLIDER, Atspi.Role.PAGE_TAB}
    return fields, others


def find_application(pid):
    from gi.repository import Atspi
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that left meanwhile
            continue
    return None


def windows_of(app):
    return [app.get_child_at_index(i) for i in range(app.get_child_count())]


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def naming_problems(window):
    """Unnamed controls of window, and names two of its fields share."""
    from gi.repository import Atspi
    fields, others = roles()
    problems = []
    field_by_name = {}
    checked = 0
    for node in walk(window):
        role = node.get_role()
        states = node.get_state_set()
        if not states.contains(Atspi.StateType.SHOWING):
            continue
        is_field = role in fields or states.contains(Atspi.StateType.EDITABLE)
        if not is_field and role not in others and not states.contains(
                Atspi.StateType.FOCUSABLE):
            continue
        # Cells and items of a list are its content, not controls.
        if role in (Atspi.Role.TABLE_CELL, Atspi.Role.LIST_ITEM, Atspi.Role.TREE_ITEM,
                    Atspi.Role.MENU_ITEM, Atspi.Role.TABLE_COLUMN_HEADER,
                    Atspi.Role.TABLE_ROW_HEADER):
            continue
        checked += 1
        name = (node.get_name() or "").strip()
        if role == Atspi.Role.COMBO_BOX:
            # On this bridge a combo box's name is its current choice; what it holds is
            # read from its caption, so that is the name a user hears for it.
            name = " ".join(labels_of(node))
        where = "%s at %s" % (node.get_role_name(), path_of(node, window))
        hint = (node.get_description() or "").strip()
        if hint:
            where += ' ("%s")' % hint
        if not name:
            problems.append(where + " has no name")
            continue
        if is_field:
            if name in field_by_name:
                problems.append('%s and %s are both named "%s"' %
                                (field_by_name[name], where, name))
            field_by_name.setdefault(name, where)
    return problems, checked


def labels_of(node):
    """The names of the labels node is labelled by."""
    from gi.repository import Atspi
    names = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() != Atspi.RelationType.LABELLED_BY:
            continue
        for i in range(relation.get_n_targets()):
            label = (relation.get_target(i).get_name() or "").strip()
            if label:
                names.append(label)
    return names


def path_of(node, top):
    steps = []
    while node is not None and node != top:
        steps.append(str(node.get_index_in_parent()))
        node = node.get_parent()
    return "/".join(reversed(steps)) or "."


def count_fields(window):
    fields, _ = roles()
    return sum(1 for node in walk(window) if node.get_role() in fields)


def press(session, node):
    """Presses node without waiting for the answer: a menu item that opens a modal dialog
    answers only once the dialog has closed."""
    session.start(
        ["dbus-send", "--print-reply", "--reply-timeout=%d" % (DEADLINE_S * 1000),
         "--bus=" + session.a11y_address(), "--dest=" + node.app.bus_name, node.path,
         "org.a11y.atspi.Action.DoAction", "int32:0"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def new_window(app, known, what):
    """Waits for a window of app that is showing, is none of known, and has its buttons."""
    from gi.repository import Atspi

    def window():
        app.clear_cache()
        for w in windows_of(app):
            if w is None or w in known or \
                    not w.get_state_set().contains(Atspi.StateType.SHOWING):
                continue
            # Complete once its buttons exist.
            if any(n.get_role() == Atspi.Role.PUSH_BUTTON for n in walk(w)):
                return w
        return None

    return wait_for(what, window)


def find_control(window, role, name):
    """The control of window with that role and name; a button only where it shows (a menu
    item is pressed from its closed menu)."""
    from gi.repository import Atspi
    for node in walk(window):
        if node.get_role() == role and node.get_name() == name and (
                role == Atspi.Role.MENU_ITEM or
                node.get_state_set().contains(Atspi.StateType.SHOWING)):
            return node
    return None


def take_step(session, app, window, step):
    """Carries out one step in window: ("menu", item) or ("press", button) opens the window
    the step names and returns it; ("select", row) selects a row of window's first table,
    ("choose", caption) checks a radio button, and both return window."""
    from gi.repository import Atspi
    kind, target = step
    if kind == "select":
        tables = [n for n in walk(window) if n.get_role() == Atspi.Role.TABLE]
        if not tables:
            raise Failure("no table to select a row of")
        table = tables[0]
        wait_for("row %d of the table" % target,
                 lambda: Atspi.Table.get_n_rows(table) > target)
        Atspi.Table.add_row_selection(table, target)
        return window
    if kind == "choose":
        choice = find_control(window, Atspi.Role.RADIO_BUTTON, target)
        if choice is None:
            raise Failure('no choice "%s" in %s' % (target, window.get_name()))
        Atspi.Action.do_action(choice, 0)
        wait_for('"%s" chosen' % target,
                 lambda: choice.get_state_set().contains(Atspi.StateType.CHECKED))
        return window
    wanted = {"menu": Atspi.Role.MENU_ITEM, "press": Atspi.Role.PUSH_BUTTON}[kind]
    known = set(windows_of(app))

    def control():
        found = find_control(window, wanted, target)
        return found if found is not None and \
            found.get_state_set().contains(Atspi.StateType.ENABLED) else None

    press(session, wait_for('"%s" in %s' % (target, window.get_name()), control))
    return new_window(app, known, 'the window "%s" opens' % target)


def check_program(session, program, title_part, minimum_fields, steps):
    """Starts program, waits for a window whose title holds title_part, and takes the steps
    from it (each opens a window from the one before); the naming problems of the last
    window."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    env = dict(session.env)
    env.update({"QT_QPA_PLATFORM": "xcb", "QT_ACCESSIBILITY": "1",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    log_path = os.path.join(session.work, "program.log")
    with open(log_path, "wb") as log:
        child = subprocess.Popen([program], env=env, cwd=session.env["HOME"],
                                 start_new_session=True, stdout=log, stderr=subprocess.STDOUT)
    session.processes.append(child)

    def window():
        if child.poll() is not None:
            with open(log_path, encoding="utf-8", errors="replace") as log:
                raise Failure("the program ended with %d: %s" % (child.returncode, log.read()))
        app = find_application(child.pid)
        if app is None:
            return None
        for w in windows_of(app):
            # Filled in once the window's fields exist, so the walk sees the whole window.
            if w is not None and title_part in (w.get_name() or "") and \
                    count_fields(w) >= minimum_fields:
                return w
        return None

    found = wait_for("a window titled \"%s\" on the accessibility bus" % title_part, window)
    for step in steps:
        found = take_step(session, find_application(child.pid), found, step)
    problems, checked = naming_problems(found)
    print("%s: %d controls read" % (found.get_name(), checked))
    problems = ["%s: %s" % (found.get_name(), p) for p in problems]
    stop(child)
    return problems


# A mail that was deleted and kept, for the Rejected Mail window: it names a mailing list.
KEPT_COPY = (b"From: Bob <bob@example.org>\r\nTo: list@lists.example.org\r\n"
             b"Subject: Offer\r\n\r\nHello\r\n")


def menu(item):
    return ("menu", item)


def button(caption):
    return ("press", caption)


# A set-up Read-only account has its passes go to the refused port. Each window is read in a
# start of its own: a modal dialog is closed here only by ending the program. Dialogs opened
# from dialogs are reached through the ones before.
CASES = {
    "main window": (True, "Sealgate", 5, []),
    # No account: the first start shows User Information.
    "first start": (False, "User Information", 3, []),
    # And with the account loaded.
    "user information": (True, "Sealgate", 5, [menu("User Information")]),
    "sign-in": (True, "Sealgate", 5, [menu("User Information"), button("Sign-in...")]),
    # Switching to Normal asks first.
    "normal mode": (True, "Sealgate", 5, [
        menu("User Information"),
        ("choose", "Normal - Display only rejected headers, delete them from server"),
        button("OK")]),
    "stamp configuration": (True, "Sealgate", 5, [menu("Stamp Configuration")]),
    "signature file": (True, "Sealgate", 5, [menu("Stamp Configuration"), button("Browse...")]),
    "about": (True, "Sealgate", 5, [menu("About")]),
    "add sender": (True, "Sealgate", 5, [menu("Add Sender")]),
    "add mailing list": (True, "Sealgate", 5, [menu("Add Mailing List")]),
    "own stamp": (True, "Sealgate", 5, [menu("Create Own Stamp")]),
    "rejected mail": (True, "Sealgate", 5, [menu("Rejected Mail...")]),
    "delete kept copy": (True, "Sealgate", 5, [menu("Rejected Mail..."), ("select", 0),
                                               button("Delete Copy Now")]),
    "trust mailing list": (True, "Sealgate", 5, [menu("Rejected Mail..."), ("select", 0),
                                                 button("Trust Mailing List...")]),
    "save kept copy": (True, "Sealgate", 5, [menu("Rejected Mail..."), ("select", 0),
                                             button("Save As...")]),
}


def run_case(label, executable):
    """One case in a process of its own: Atspi binds to the first accessibility bus it meets."""
    with_account, title, minimum, steps = CASES[label]
    port = refused_port()
    work = tempfile.mkdtemp(prefix="sealgate-atspi-")
    session = Session(work)
    try:
        account = ("ann\r\n\r\n127.0.0.1:%d\r\n3\r\n1\r\n" % port.getsockname()[1]).encode()
        program = prepare_copy(work, executable, account if with_account else None)
        session.start_display()
        session.start_buses()
        os.environ.update(session.env)
        problems = check_program(session, program, title, minimum, steps)
    except Failure as error:
        problems = [str(error)]
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)
        port.close()
    for problem in problems:
        print("%s: %s" % (label, problem))
    return 1 if problems else 0


# Cases run side by side, each with its own display and buses.
PARALLEL_CASES = 4


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--case":
        return run_case(sys.argv[2], sys.argv[3])
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    failed = 0
    waiting = list(CASES)
    running = []
    while waiting or running:
        while waiting and len(running) < PARALLEL_CASES:
            label = waiting.pop(0)
            running.append(subprocess.Popen(
                [sys.executable, __file__, "--case", label, sys.argv[1]],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT))
        # The oldest first, so the output keeps the order of the cases.
        case = running.pop(0)
        output, _ = case.communicate()
        sys.stdout.write(output.decode(errors="replace"))
        failed += case.returncode != 0
    print("PASS" if not failed else "FAIL: %d case(s)" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
