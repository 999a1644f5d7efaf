"""Desktop suite: what a screen reader reads of the program through AT-SPI.

The suite runs on a D-Bus session of its own (it starts itself again under dbus-run-session)
with the accessibility bus started there (at-spi-bus-launcher); the program is told to speak to
it (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) and is read with the AT-SPI client library (gir1.2-atspi).
The main window is a frame, the list a list of its entries with the selection, the 新 dialog a
dialog whose text box is named.

Usage: test_accessible.py <path of mofunekao> [unittest options]   (or MOFUNEKAO=<path>)
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesktop  # noqa: E402
from xdesktop import data_bytes, settings_bytes, wait_for  # noqa: E402

TIMEOUT = 10.0
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
OWN_SESSION = "MOFUNE_A11Y_SESSION"
SETTINGS = settings_bytes(1500, 3000, 6000, 4500, 1200, False, False)
REGISTRATION_TITLE = "もふね顔文字 -登録-"

Atspi = None
_bus = None


def setUpModule():
    global Atspi, _bus
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi as atspi
    except (ImportError, ValueError) as e:
        raise RuntimeError("the AT-SPI client library is missing (./mofune.sh test installs "
                           "gir1.2-atspi-2.0): %s" % e)
    if not os.access(BUS_LAUNCHER, os.X_OK):
        raise RuntimeError("%s is missing (./mofune.sh test installs at-spi2-core)"
                           % BUS_LAUNCHER)
    xdesktop.ProgramCase.start_session()
    env = dict(os.environ, DISPLAY=xdesktop.ProgramCase.session.display)
    _bus = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    Atspi = atspi
    Atspi.init()


def tearDownModule():
    if _bus is not None and _bus.poll() is None:
        _bus.terminate()
        _bus.wait(10)
    xdesktop.ProgramCase.stop_session()


def role(obj):
    return obj.get_role_name()


def children(obj):
    return [obj.get_child_at_index(i) for i in range(obj.get_child_count())]


def find(obj, wanted, depth=0):
    """The first object under obj (obj included) for which wanted(obj) holds."""
    if wanted(obj):
        return obj
    if depth > 12:
        return None
    for child in children(obj):
        if child is not None:
            found = find(child, wanted, depth + 1)
            if found is not None:
                return found
    return None


def selected(obj):
    return obj.get_state_set().contains(Atspi.StateType.SELECTED)


class Events:
    """AT-SPI events of some types as they come, while the main loop is pumped."""

    def __init__(self, *types):
        self.seen = []
        self._listener = Atspi.EventListener.new(lambda e: self.seen.append(
            (e.type, e.source.get_name() if e.source else None, e.detail1)))
        for t in types:
            self._listener.register(t)

    def wait(self, predicate, what):
        from gi.repository import GLib
        deadline = time.monotonic() + TIMEOUT
        context = GLib.MainContext.default()
        while not any(predicate(*e) for e in self.seen):
            if time.monotonic() > deadline:
                raise AssertionError("no event for %s; events: %r" % (what, self.seen))
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)


class ScreenReader(xdesktop.ProgramCase):
    ENTRIES = ["( ͡° ͜ʖ ͡°)", "a\r\nb", "(ﾟДﾟ)"]
    SHOWN = ["( ͡° ͜ʖ ͡°)", "a↵b", "(ﾟДﾟ)"]

    def application(self, run):
        desktop = Atspi.get_desktop(0)

        def app():
            for a in children(desktop):
                if a is not None and a.get_process_id() == run.proc.pid:
                    return a
            return None
        return wait_for(app, TIMEOUT, interval=0.1, what="the program on the AT-SPI bus")

    def window_titled(self, app, title):
        return wait_for(lambda: next((w for w in children(app)
                                      if w is not None and w.get_name() == title), None),
                        TIMEOUT, interval=0.1, what="the window %r over AT-SPI" % title)

    def test_the_list_its_entries_the_selection_and_the_windows_are_read(self):
        data = data_bytes(self.ENTRIES)
        run = self.run_program(data, SETTINGS, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        self.main_window(run).list_rows()
        app = self.application(run)
        main = self.window_titled(app, xdesktop.CAPTION)
        self.assertEqual(role(main), "frame")

        lst = find(main, lambda o: role(o) == "list")
        self.assertIsNotNone(lst, "no list under the main window")
        self.assertEqual(lst.get_name(), "顔文字の一覧")
        items = children(lst)
        self.assertEqual([role(i) for i in items], ["list item"] * len(self.ENTRIES))
        self.assertEqual([i.get_name() for i in items], self.SHOWN)
        self.assertEqual([selected(i) for i in items], [True, False, False])

        # A selection change by the keyboard is announced and read.
        events = Events("object:state-changed:selected", "object:state-changed:focused",
                        "focus:")
        self.session.key(run.wid, "Down")
        events.wait(lambda kind, name, on: name == self.SHOWN[1] and on == 1,
                    "the second entry selected or focused")
        wait_for(lambda: [selected(i) for i in children(lst)] == [False, True, False], TIMEOUT,
                 what="the second entry read as selected")

        # The 新 dialog: a dialog whose text box has a name.
        self.session.click(*self.main_window(run).button("新"))
        dialog = self.session.wait_window_titled(REGISTRATION_TITLE, TIMEOUT, pid=run.proc.pid)
        a11y_dialog = self.window_titled(app, REGISTRATION_TITLE)
        self.assertEqual(role(a11y_dialog), "dialog")
        text = find(a11y_dialog, lambda o: role(o) == "text")
        self.assertIsNotNone(text, "no text box in the dialog")
        self.assertEqual(text.get_name(), "登録する顔文字")
        self.session.close_window(dialog)
        self.session.wait_gone(dialog, TIMEOUT, what="the dialog to close")

        self.close_and_wait(run)
        self.assertFileBytes(run, xdesktop.DATA_FILE, data)


def system_python():
    """This interpreter, or the system's one when this one lacks the Debian packages' modules
    (gi comes from python3-gi, installed for the system's interpreter)."""
    try:
        import gi  # noqa: F401
        return sys.executable
    except ImportError:
        return "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable


if __name__ == "__main__":
    # A D-Bus session of the suite's own, so that the accessibility bus is ours alone.
    if os.environ.get(OWN_SESSION) != "1":
        if not shutil.which("dbus-run-session"):
            sys.exit("dbus-run-session is missing (./mofune.sh test installs dbus-daemon)")
        os.environ[OWN_SESSION] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", system_python()] + sys.argv)
    xdesktop.main()
