#!/usr/bin/python3
"""Reads the texts of a running program's windows through the accessibility bus.

  atspi_labels.py start
      starts the accessibility bus of the current session, so that a program
      started afterwards finds it;
  atspi_labels.py labels PID TITLE
      prints the text of each label in the shown windows of process PID whose
      title is TITLE, one a line, with line breaks written as \\n. Prints
      nothing while the program is not (yet) reachable;
  atspi_labels.py find PID TITLE ROLE REGEX
      prints each shown object of that role (e.g. "page tab", "cell",
      "label") whose name matches REGEX in that window, one a line: the name,
      a tab, then its rectangle on the screen as X Y WIDTH HEIGHT.

Needs the D-Bus session of the program (dbus-run-session) and python3-dbus.
"""
import re
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
SCREEN_COORDS = 0
PROPERTIES = "org.freedesktop.DBus.Properties"
STATE_SHOWING = 25


def accessibility_bus():
    session = dbus.SessionBus()
    bus = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    return dbus.bus.BusConnection(str(bus.GetAddress(dbus_interface="org.a11y.Bus")))


def node(bus, name, path):
    return bus.get_object(str(name), str(path), introspect=False)


def name_of(obj):
    return str(obj.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))


def children(bus, obj):
    return [node(bus, n, p) for n, p in obj.GetChildren(dbus_interface=ACCESSIBLE)]


def showing(obj):
    states = obj.GetState(dbus_interface=ACCESSIBLE)
    return bool(int(states[0]) & (1 << STATE_SHOWING))


def labels_below(bus, obj, depth=0):
    out = []
    for child in children(bus, obj):
        role = str(child.GetRoleName(dbus_interface=ACCESSIBLE))
        if role == "label":
            text = name_of(child)
            if text:
                out.append(text)
        elif depth < 8 and role not in ("list", "tree", "table"):
            out += labels_below(bus, child, depth + 1)
    return out


def matches_below(bus, obj, role, pattern, depth=0):
    out = []
    for child in children(bus, obj):
        if not showing(child):
            continue
        if str(child.GetRoleName(dbus_interface=ACCESSIBLE)) == role:
            name = name_of(child)
            if pattern.fullmatch(name):
                x, y, w, h = child.GetExtents(SCREEN_COORDS, dbus_interface=COMPONENT)
                out.append(f"{name}\t{int(x)} {int(y)} {int(w)} {int(h)}")
        if depth < 16:
            out += matches_below(bus, child, role, pattern, depth + 1)
    return out


def windows(pid, title):
    """The shown windows of process pid with that title, and their bus."""
    bus = accessibility_bus()
    registry = node(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    for app_name, app_path in registry.GetChildren(dbus_interface=ACCESSIBLE):
        try:
            if int(daemon.GetConnectionUnixProcessID(app_name, dbus_interface="org.freedesktop.DBus")) != pid:
                continue
        except dbus.DBusException:
            continue
        app = node(bus, app_name, app_path)
        for window in children(bus, app):
            if name_of(window) == title and showing(window):
                yield bus, window


def labels(pid, title):
    for bus, window in windows(pid, title):
        for text in labels_below(bus, window):
            print(text.replace("\n", "\\n"))


def find(pid, title, role, regex):
    pattern = re.compile(regex)
    for bus, window in windows(pid, title):
        for line in matches_below(bus, window, role, pattern):
            print(line)


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "start":
        accessibility_bus()
    elif len(sys.argv) == 4 and sys.argv[1] == "labels":
        try:
            labels(int(sys.argv[2]), sys.argv[3])
        except dbus.DBusException as e:
            # A window that goes while it is read; the caller asks again.
            print(f"atspi_labels: {e.get_dbus_name()}", file=sys.stderr)
    elif len(sys.argv) == 6 and sys.argv[1] == "find":
        try:
            find(int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5])
        except dbus.DBusException as e:
            print(f"atspi_labels: {e.get_dbus_name()}", file=sys.stderr)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
