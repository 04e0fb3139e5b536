#!/usr/bin/python3
"""Finds a widget of a running program by its accessible name, for scripts/guide-pictures.sh.

The pictures script clicks buttons, tabs and list rows by what they say rather than where they were
last time: Qt tells the desktop's accessibility bus (AT-SPI) each widget's name, role and place.

  guide_a11y.py find [--once] [--next] PID NAME [ROLE]
        "X Y W H" (screen pixels) of the first widget of the program PID that shows whole (not
        scrolled out of its list) and is named NAME (NAME* : whose name starts with NAME), of ROLE
        when given ("push button", "page tab", "table cell", "label", ...); exit status 1 if none
        within 5 s (--once: at once). --next: of the widget after it (a property's value cell,
        whose editor the bus does not list, beside the cell with the property's name)
  guide_a11y.py dump PID
        every showing widget: role, name, place (to find the names)
"""
import sys
import time

import pyatspi

# A tree or table of thousands of rows would make each search slow: rows past this many are skipped.
MAX_CHILDREN = 400


def program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that just ended
            continue
    return None


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def extents(acc):
    x, y, w, h = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return x, y, w, h


def walk(acc, ancestors=()):
    """Yields each showing accessible below acc with the ones around it, depth first, in the order
    the program lists them."""
    try:
        count = min(acc.childCount, MAX_CHILDREN)
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is None or not showing(child):
            continue
        yield child, ancestors
        yield from walk(child, ancestors + (child,))


def matches(acc, name, role):
    try:
        text = acc.name or ""
        if role and acc.getRoleName() != role:
            return False
    except Exception:
        return False
    if name.endswith("*"):
        return text.startswith(name[:-1])
    return text == name


def inside(box, around):
    x, y, w, h = box
    ax, ay, aw, ah = around
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def whole(box, ancestors):
    """Whether the box lies within each box around it: a list row scrolled out of view does not."""
    if box[2] <= 0 or box[3] <= 0:
        return False
    for around in ancestors:
        try:
            outer = extents(around)
        except Exception:
            continue
        if outer[2] > 0 and outer[3] > 0 and not inside(box, outer):
            return False
    return True


def find(pid, name, role, following=False):
    app = program(pid)
    if app is None:
        return None
    matched = False
    for acc, ancestors in walk(app):
        if matched:  # the one after it: a property's value beside its name
            box = extents(acc)
            return box if whole(box, ancestors) else None
        if matches(acc, name, role):
            if following:
                matched = True
                continue
            box = extents(acc)
            if whole(box, ancestors):  # a row half out of its list is not taken
                return box
    return None


def main(argv):
    if len(argv) >= 3 and argv[0] == "find":
        flags = set()
        while len(argv) > 1 and argv[1].startswith("--"):
            flags.add(argv.pop(1))
        pid, name = int(argv[1]), argv[2]
        role = argv[3] if len(argv) > 3 else None
        # The program may still be telling the bus about a window that has just opened.
        for _ in range(1 if "--once" in flags else 20):
            found = find(pid, name, role, "--next" in flags)
            if found:
                print(*found)
                return 0
            time.sleep(0.25)
        return 1
    if len(argv) == 2 and argv[0] == "dump":
        app = program(int(argv[1]))
        if app is None:
            print("no such program on the accessibility bus", file=sys.stderr)
            return 1
        for acc, ancestors in walk(app):
            try:
                print("  " * len(ancestors) + f"{acc.getRoleName()} '{acc.name}' {extents(acc)}")
            except Exception:
                pass
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
