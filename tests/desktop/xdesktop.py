"""Harness for the desktop suite: the real mofunekao under a private X server.

XSession starts Xvfb on a free display and openbox on it, and stops both again. ProgramRun gives
each case a fresh program directory holding a copy of the binary and the data and settings files
it is given, starts the program there, finds its window, closes it as a user would (or signals
it) and hands back the files it left. The functions below the classes read what the window
manager and the X server know about a window, drive the mouse and the keyboard, and use the
clipboard, through the usual X tools (xdotool, wmctrl, xprop, xwininfo, xclip, import).
MainWindow finds the main window's controls on the screen from the layout rules, and ProgramCase
is the base of the cases that drive the program (one session per test module).

Standard library only.
"""

import ctypes
import difflib
import math
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024
# The program's geometry is in twips; at the 96 dots per inch that Qt assumes on a bare X server
# a pixel is 15 twips.
TWIPS_PER_PIXEL = 15
SCREEN_WIDTH_TWIPS = SCREEN_WIDTH * TWIPS_PER_PIXEL
SCREEN_HEIGHT_TWIPS = SCREEN_HEIGHT * TWIPS_PER_PIXEL

WINDOW_TIMEOUT = 20.0
EXIT_TIMEOUT = 30.0

PROGRAM_NAME = "mofunekao"
DATA_FILE = "kao.txt"
SETTINGS_FILE = "mofunekao.ini"
CAPTION = "もふね顔文字 ver1.47"
SEPARATOR = "-----asdfghjデータ区切りです。編集しないでくださいqweert-----"

_PR_SET_PDEATHSIG = 1
try:
    _libc = ctypes.CDLL(None, use_errno=True)
except OSError:  # pragma: no cover - every Linux has a C library
    _libc = None


def _child_setup(death_signal=signal.SIGTERM):
    """preexec_fn: the child dies with the suite (a ctest timeout kills the suite with SIGKILL)
    and starts with the default handlers of the signals the cases send."""
    def setup():
        if _libc is not None:
            _libc.prctl(_PR_SET_PDEATHSIG, int(death_signal), 0, 0, 0)
        for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT):
            signal.signal(s, signal.SIG_DFL)
    return setup


class MemoryGroup:
    """A control group of its own with a memory limit, made under the suite's own group (the v1
    memory controller or the unified v2 hierarchy), for the program to run in: what a desktop
    session's limit on its programs is. make() returns None where no group can be made (not
    root, no controller mounted, a container's read-only /sys)."""

    def __init__(self, path, procs):
        self.path = path
        self.procs = procs

    @classmethod
    def make(cls, limit_bytes):
        try:
            with open("/proc/self/cgroup") as f:
                lines = f.read().splitlines()
        except OSError:
            return None
        for line in lines:
            number, controllers, where = line.split(":", 2)
            if "memory" in controllers.split(","):
                places = [("/sys/fs/cgroup/memory", "memory.limit_in_bytes")]
            elif number == "0" and controllers == "":
                places = [("/sys/fs/cgroup", "memory.max"), ("/sys/fs/cgroup/unified", "memory.max")]
            else:
                continue
            for mount, limit_name in places:
                path = os.path.join(mount + where.rstrip("/"), "mofune-limit-%d" % os.getpid())
                try:
                    os.mkdir(path)
                except OSError:
                    continue
                try:
                    with open(os.path.join(path, limit_name), "w") as f:
                        f.write(str(limit_bytes))
                    return cls(path, os.path.join(path, "cgroup.procs"))
                except OSError:
                    os.rmdir(path)
        return None

    def enter(self):
        """preexec_fn part: moves the calling process into the group."""
        with open(self.procs, "w") as f:
            f.write(str(os.getpid()))

    def remove(self):
        wait_for(lambda: self._try_rmdir(), 10, what="the memory group to empty")

    def _try_rmdir(self):
        try:
            os.rmdir(self.path)
            return True
        except FileNotFoundError:
            return True
        except OSError:
            return False


def wait_for(predicate, timeout, interval=0.05, what="condition"):
    """Polls predicate until it returns a true value, which is returned; raises TimeoutError."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def stop_process(proc, grace=5):
    """Ends a child that still runs: SIGTERM, then SIGKILL if it has not gone after `grace` s."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def make_read_only(case, path):
    """A read-only bind mount of the directory over itself, undone at the end of the case."""
    if os.geteuid() != 0:
        case.skipTest("read-only bind mounts need root")
    subprocess.run(["mount", "--bind", path, path], check=True)
    case.addCleanup(subprocess.run, ["umount", "-l", path], check=False)
    subprocess.run(["mount", "-o", "remount,ro,bind", path], check=True)


def display_range(value=None):
    """The X display numbers the suites and benches may take: MOFUNE_DISPLAYS as FIRST-LAST
    (e.g. 150-199), so that runs beside each other keep to ranges of their own; :90 to :149
    without it."""
    if value is None:
        value = os.environ.get("MOFUNE_DISPLAYS", "")
    if not value:
        return range(90, 150)
    first, sep, last = value.partition("-")
    try:
        first, last = int(first), int(last if sep else first)
    except ValueError:
        first = last = -1
    if first < 0 or last < first:
        raise ValueError("MOFUNE_DISPLAYS is %r, not FIRST-LAST (e.g. 150-199)" % value)
    return range(first, last + 1)


class XSession:
    """Xvfb :N (the first free display of display_range()) with openbox on it."""

    def __init__(self, width=SCREEN_WIDTH, height=SCREEN_HEIGHT):
        self.width = width
        self.height = height
        self.displays = display_range()
        self.display = None
        self._xvfb = None
        self._wm = None
        self._runtime_dir = None
        self._logs = []

    # -- life cycle ---------------------------------------------------------------------------

    def start(self):
        for tool in ("Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo", "xclip"):
            if shutil.which(tool) is None:
                raise RuntimeError("%s is not installed (./mofune.sh test installs it)" % tool)
        self._runtime_dir = tempfile.mkdtemp(prefix="mofune-xdg-")
        os.chmod(self._runtime_dir, 0o700)
        try:
            self._start_xvfb()
            self._start_wm()
        except BaseException:
            self.stop()
            raise
        return self

    def stop(self):
        for proc in (self._wm, self._xvfb):
            if proc is not None:
                stop_process(proc)
        self._wm = self._xvfb = None
        for log in self._logs:
            log.close()
        self._logs = []
        if self._runtime_dir:
            shutil.rmtree(self._runtime_dir, ignore_errors=True)
            self._runtime_dir = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False

    def _log(self, name):
        log = tempfile.TemporaryFile(prefix="mofune-%s-" % name)
        self._logs.append(log)
        return log

    def _start_xvfb(self):
        for n in self.displays:
            if _display_taken(n):
                continue
            self.display = ":%d" % n
            log = self._log("xvfb")
            self._xvfb = subprocess.Popen(
                ["Xvfb", self.display, "-noreset", "-nolisten", "tcp", "-dpi", "96",
                 "-screen", "0", "%dx%dx24" % (self.width, self.height)],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=_child_setup())
            deadline = time.monotonic() + 15
            while time.monotonic() < deadline:
                if self._xvfb.poll() is not None:
                    break  # lost a race for the display: try the next one
                # Another suite may have taken the display a moment earlier: the server that
                # answers must be ours, the one named in the display's lock file.
                if (_lock_pid(n) == self._xvfb.pid
                        and self.tool_ok(["xprop", "-root", "_NET_NONEXISTENT"])):
                    return
                time.sleep(0.05)
            if self._xvfb.poll() is None:
                self._xvfb.kill()
                self._xvfb.wait()
            self._xvfb = None
        raise RuntimeError("could not start Xvfb on any display from :%d to :%d (MOFUNE_DISPLAYS)"
                           % (self.displays[0], self.displays[-1]))

    def lose_display(self):
        """Kills the X server as a crash would, then clears its lock and socket, which a killed
        server leaves behind."""
        number = int(self.display[1:])
        self._xvfb.kill()
        self._xvfb.wait()
        for leftover in ("/tmp/.X%d-lock" % number, "/tmp/.X11-unix/X%d" % number):
            try:
                os.unlink(leftover)
            except FileNotFoundError:
                pass

    def _start_wm(self):
        self._wm = subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env(), stdin=subprocess.DEVNULL,
            stdout=self._log("openbox"), stderr=subprocess.STDOUT, preexec_fn=_child_setup())
        wait_for(lambda: self._wm.poll() is not None or self.tool_ok(["wmctrl", "-m"]),
                 15, what="openbox")
        if self._wm.poll() is not None:
            raise RuntimeError("openbox exited at start")

    # -- running X tools ------------------------------------------------------------------------

    def env(self, **extra):
        env = dict(os.environ)
        for k in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                  "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "XAUTHORITY"):
            env.pop(k, None)
        env["DISPLAY"] = self.display
        env["XDG_RUNTIME_DIR"] = self._runtime_dir
        env.update(extra)
        return env

    def tool(self, args, input=None, timeout=10, check=True):
        """Runs an X tool on the session's display; returns its stdout as bytes."""
        r = subprocess.run(args, env=self.env(), input=input, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=timeout)
        if check and r.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(args), r.returncode,
                                                       r.stderr.decode(errors="replace")))
        return r.stdout

    def tool_ok(self, args, timeout=10):
        try:
            return subprocess.run(args, env=self.env(), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=timeout).returncode == 0
        except subprocess.TimeoutExpired:
            return False

    # -- windows --------------------------------------------------------------------------------

    def window_of_pid(self, pid, timeout=WINDOW_TIMEOUT):
        """The visible top-level window of a process (waits for it)."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                out = self.tool(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                 str(pid)], timeout=max(left, 0.1))
                break
            except subprocess.TimeoutExpired:
                raise TimeoutError("no visible window of pid %d after %.0f s" % (pid, timeout))
            except RuntimeError as e:
                # xdotool gives up when a window goes away while it walks the tree (the
                # program's short-lived probe for the frame, another program's window).
                if "BadWindow" not in str(e) or left <= 0:
                    raise
                time.sleep(0.05)
        ids = [int(x) for x in out.split()]
        if not ids:
            raise RuntimeError("xdotool found no window of pid %d" % pid)
        return ids[0]

    def window_name(self, wid):
        out = self.tool(["xprop", "-id", str(wid), "-notype", "_NET_WM_NAME"])
        text = out.decode("utf-8", errors="replace").strip()
        if "=" not in text:
            return None
        value = text.split("=", 1)[1].strip()
        return _unquote_xprop(value)

    def client_geometry(self, wid):
        """(x, y, width, height) of the client area in screen pixels (xwininfo)."""
        out = self.tool(["xwininfo", "-id", str(wid)]).decode(errors="replace")
        fields = {}
        for line in out.splitlines():
            if ":" in line:
                k, v = line.split(":", 1)
                fields[k.strip()] = v.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def frame_extents(self, wid, timeout=5.0):
        """_NET_FRAME_EXTENTS as (left, right, top, bottom) pixels, once the manager has set it."""
        def read():
            out = self.tool(["xprop", "-id", str(wid), "-notype", "_NET_FRAME_EXTENTS"],
                            check=False).decode(errors="replace")
            if "=" not in out:
                return None
            return tuple(int(v) for v in out.split("=", 1)[1].replace(",", " ").split())
        return wait_for(read, timeout, what="_NET_FRAME_EXTENTS")

    def outer_geometry(self, wid):
        """(x, y, width, height) of the window with its frame, in screen pixels."""
        x, y, w, h = self.client_geometry(wid)
        left, right, top, bottom = self.frame_extents(wid)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def wm_state(self, wid):
        """The atoms of _NET_WM_STATE, e.g. {"_NET_WM_STATE_ABOVE"}."""
        out = self.tool(["xprop", "-id", str(wid), "-notype", "_NET_WM_STATE"],
                        check=False).decode(errors="replace")
        if "=" not in out:
            return set()
        return {a.strip() for a in out.split("=", 1)[1].split(",") if a.strip()}

    def close_window(self, wid):
        """Asks the window manager to close the window, as its close box does."""
        self.tool(["wmctrl", "-ic", "0x%x" % wid])

    def activate(self, wid):
        self.tool(["xdotool", "windowactivate", "--sync", str(wid)], check=False)

    def window_title(self, wid):
        """The window's title as the raw bytes of _NET_WM_NAME (UTF-8, line breaks as they are),
        or None when the window is gone."""
        r = subprocess.run(["xdotool", "getwindowname", str(wid)], env=self.env(),
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
        if r.returncode != 0:
            return None
        return r.stdout[:-1] if r.stdout.endswith(b"\n") else r.stdout

    def visible_windows(self, pid=None):
        """Ids of the visible windows that have a title (of one process, or of all)."""
        args = ["xdotool", "search", "--onlyvisible"]
        args += ["--pid", str(pid)] if pid is not None else ["--name", "."]
        r = subprocess.run(args, env=self.env(), stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, timeout=10)
        return [int(x) for x in r.stdout.split()]

    def wait_window_titled(self, title, timeout=WINDOW_TIMEOUT, pid=None):
        """Waits for a visible window whose title is exactly title (str) and returns its id."""
        wanted = title.encode("utf-8")

        def find():
            for wid in self.visible_windows(pid):
                if self.window_title(wid) == wanted:
                    return wid
            return None
        return wait_for(find, timeout, interval=0.1, what="a window titled %r" % title)

    def is_viewable(self, wid):
        r = subprocess.run(["xwininfo", "-id", str(wid)], env=self.env(), stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, timeout=10)
        return r.returncode == 0 and b"IsViewable" in r.stdout

    def wait_gone(self, wid, timeout=WINDOW_TIMEOUT, what="the window to close"):
        wait_for(lambda: not self.is_viewable(wid), timeout, what=what)

    def window_geometry(self, wid):
        """(x, y, width, height) as xdotool getwindowgeometry reports them."""
        out = self.tool(["xdotool", "getwindowgeometry", "--shell", str(wid)]).decode()
        fields = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(fields[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    # -- input ----------------------------------------------------------------------------------

    def key(self, wid, *keys):
        """Sends key strokes (xdotool names: "Return", "ctrl+Return", "Delete") to the window."""
        self.tool(["xdotool", "key", "--window", str(wid), "--clearmodifiers"] + list(keys))

    def press(self, *keys):
        """Key strokes through XTEST to the window that has the focus, as a user types them."""
        self.tool(["xdotool", "key", "--clearmodifiers", "--delay", "30"] + list(keys))

    def type_text(self, text):
        self.tool(["xdotool", "type", "--delay", "20", text])

    def mouse_location(self):
        out = self.tool(["xdotool", "getmouselocation", "--shell"]).decode()
        fields = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(fields["X"]), int(fields["Y"])

    def mouse_move(self, x, y):
        # --sync waits for the pointer to move, so it would wait for ever when it is there.
        if self.mouse_location() != (x, y):
            self.tool(["xdotool", "mousemove", "--sync", str(x), str(y)])

    def click(self, x, y, button=1, repeat=1):
        self.mouse_move(x, y)
        self.tool(["xdotool", "click", "--repeat", str(repeat), "--delay", "60", str(button)])

    def mouse_down(self, button=1):
        self.tool(["xdotool", "mousedown", str(button)])

    def mouse_up(self, button=1):
        self.tool(["xdotool", "mouseup", str(button)])

    def drag(self, start, end, steps=8, button=1, step_delay=0.03):
        """Presses at start, moves to end in steps with the button held and releases there."""
        self.mouse_move(*start)
        self.mouse_down(button)
        for i in range(1, steps + 1):
            self.mouse_move(start[0] + (end[0] - start[0]) * i // steps,
                            start[1] + (end[1] - start[1]) * i // steps)
            time.sleep(step_delay)  # lets each position reach the program as a move of its own
        self.mouse_up(button)

    # -- clipboard ------------------------------------------------------------------------------

    def clipboard_targets(self):
        out = self.tool(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"], check=False)
        return set(out.decode(errors="replace").split())

    def clipboard_text(self):
        """The clipboard's text (UTF8_STRING), or None when it holds none."""
        r = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"],
                           env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           timeout=10)
        return r.stdout.decode("utf-8") if r.returncode == 0 else None

    def clipboard_bytes(self, target="UTF8_STRING"):
        """The clipboard's bytes in one target, or None when it offers no such target."""
        r = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target],
                           env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           timeout=10)
        return r.stdout if r.returncode == 0 else None

    def set_clipboard(self, data, target="UTF8_STRING"):
        """Puts bytes (or a str, as UTF-8) on the clipboard; xclip keeps serving it in the
        background until another program takes the clipboard or the server goes away."""
        if isinstance(data, str):
            data = data.encode("utf-8")
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "-t", target], env=self.env(),
                       input=data, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=10, check=True)

    def set_clipboard_image(self, png_bytes):
        self.set_clipboard(png_bytes, target="image/png")

    # -- pictures -------------------------------------------------------------------------------

    def pixels(self, wid):
        """The window's client area as an Image (ImageMagick's import, as a binary PPM)."""
        ppm = self.tool(["import", "-window", "0x%x" % wid, "-depth", "8", "ppm:-"], timeout=30)
        return Image.from_ppm(ppm)

    def screenshot(self, path, wid=None):
        """Writes a PNG of the screen (or of one window) with ImageMagick's import."""
        target = "root" if wid is None else "0x%x" % wid
        self.tool(["import", "-window", target, path], timeout=30)
        return path


def _display_taken(display_number):
    """A display is taken while the process named in its lock file lives. A lock left by a
    killed server does not count: Xvfb takes such a display over, lock and socket."""
    if not os.path.exists("/tmp/.X%d-lock" % display_number):
        return os.path.exists("/tmp/.X11-unix/X%d" % display_number)
    pid = _lock_pid(display_number)
    if pid is None:
        return True  # being written, or not ours to judge
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def _lock_pid(display_number):
    """The process id in an X server's lock file, or None."""
    try:
        with open("/tmp/.X%d-lock" % display_number) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


def _unquote_xprop(value):
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        value = value[1:-1]
    return value.replace('\\"', '"').replace("\\\\", "\\")


class Image:
    """RGB pixels of a window."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_ppm(cls, ppm):
        fields, pos = [], 0
        while len(fields) < 4:  # magic, width, height, maxval, separated by white space
            while ppm[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not ppm[pos:pos + 1].isspace():
                pos += 1
            fields.append(ppm[start:pos])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        return cls(width, height, ppm[pos + 1:pos + 1 + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])


def twips_to_pixels(twips):
    """Where a control edge given in twips lands on the pixel grid (nearest, halves up)."""
    return int(math.floor(twips / TWIPS_PER_PIXEL + 0.5))


# The main window's layout constants, in twips.
PANEL_TOP = 480
PICTURE_BUTTON_HEIGHT = 350
SPLITTER_HEIGHT = 80
LEAST_SUB_HEIGHT = 600
LEAST_LIST_HEIGHT = 300
BUTTON_LEFTS = {"新": 0, "保": 360, "消": 720, "G": 1080, "も": 1560, "?": 1920, "W": 2280}
BUTTON_SIZE = 375


def on_grid(twips):
    """What the main window's controls read back for a place or size set in twips: the twips of
    the pixel they stand on."""
    return twips_to_pixels(twips) * TWIPS_PER_PIXEL


def first_layout(client_height, bunkatsu, shown):
    """The panel after start-up's first layout, in twips read back on the pixel grid: (panel
    height, splitter top, sub-window top, sub-window height, shown). A stored height below 600
    hides the sub-window and becomes 600; a shown sub-window keeps its height and the list gets
    one twip less than the room left, at least 300, after which the sub-window reaches to the
    panel's lower edge, at least 600."""
    panel = on_grid(round(client_height - PANEL_TOP - on_grid(PICTURE_BUTTON_HEIGHT)))
    if bunkatsu < LEAST_SUB_HEIGHT:
        return panel, None, None, LEAST_SUB_HEIGHT, False
    sub = on_grid(bunkatsu)
    if not shown:
        return panel, None, None, sub, False
    line = on_grid(SPLITTER_HEIGHT)
    h = max(panel - sub - line - 1, LEAST_LIST_HEIGHT)
    sub_top = on_grid(h + line)
    return panel, on_grid(h), sub_top, on_grid(max(panel - sub_top, LEAST_SUB_HEIGHT)), True


class MainWindow:
    """Screen positions of the main window's controls, from its client area and the layout
    rules (twips), for the mouse."""

    def __init__(self, session, wid):
        self.session = session
        self.wid = wid
        self.x, self.y, self.width, self.height = session.client_geometry(wid)
        self.client_height = self.height * TWIPS_PER_PIXEL
        self._row = None

    def at(self, left_twips, top_twips):
        """The screen pixel of a client point given in twips."""
        return (self.x + twips_to_pixels(left_twips), self.y + twips_to_pixels(top_twips))

    def button(self, caption):
        """The centre of one of the seven buttons of the top row."""
        x, y = self.at(BUTTON_LEFTS[caption], 0)
        half = twips_to_pixels(BUTTON_SIZE) // 2
        return (x + half, y + half)

    def list_rows(self, timeout=5.0):
        """(top, height) of the list's rows in screen pixels, measured on the selected row,
        which must be the first one: its highlight spans the list's width. Waits for it to be
        drawn."""
        if self._row is None:
            self._row = wait_for(self._measure_rows, timeout, interval=0.1,
                                 what="a highlighted first row in the list")
        return self._row

    def _measure_rows(self):
        image = self.session.pixels(self.wid)
        column = 2  # inside the list's frame, left of the text
        y = top = twips_to_pixels(PANEL_TOP)
        white = (255, 255, 255)

        def grey(p):
            return p[0] == p[1] == p[2] and p != white
        # The list's frame: grey lines of a pixel or two. The highlight is coloured, and drawn
        # as a gradient while the list has the focus.
        while y < top + 4 and grey(image.pixel(column, y)):
            y += 1
        start = y
        while y < image.height and image.pixel(column, y) != white:
            y += 1
        # Not drawn yet: the panel's grey shows where the list will be.
        if image.pixel(column, start) == white or grey(image.pixel(column, start)) \
                or y - start < 8:
            return None
        return (self.y + start, y - start)

    def row(self, i):
        """The centre of the list's row i (0 based)."""
        top, height = self.list_rows()
        return (self.x + self.width // 3, top + i * height + height // 2)

    def sub_window(self, sub_top, sub_height):
        """The centre of the sub-window, given its top and height in twips inside the panel."""
        return self.at(BUTTON_SIZE * 4, PANEL_TOP + sub_top + sub_height / 2)


class ProgramRun:
    """One run of the program in a fresh program directory.

    data / settings: the bytes of kao.txt and mofunekao.ini to put beside the program, or None
    for no file.
    """

    def __init__(self, session, binary, data=None, settings=None, env=None):
        self.session = session
        self.extra_env = dict(env or {})
        self.dir = tempfile.mkdtemp(prefix="mofune-case-")
        # The program finds its directory through /proc/self/exe, which resolves links: the
        # binary must really be here (a hard link or a copy), not a symbolic link.
        self.exe = os.path.join(self.dir, PROGRAM_NAME)
        try:
            os.link(binary, self.exe)
        except OSError:
            shutil.copy2(binary, self.exe)
        # A working directory elsewhere shows that the files are found beside the program.
        self.cwd = tempfile.mkdtemp(prefix="mofune-cwd-")
        if data is not None:
            self._write(DATA_FILE, data)
        if settings is not None:
            self._write(SETTINGS_FILE, settings)
        self.proc = None
        self.wid = None
        self._log = None

    def _write(self, name, content):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(content)

    def start(self, group=None):
        """group: a MemoryGroup to run the program in."""
        self._log = tempfile.TemporaryFile(prefix="mofune-out-")
        setup = _child_setup(signal.SIGKILL)

        def preexec():
            setup()
            if group is not None:
                group.enter()
        self.proc = subprocess.Popen([self.exe], cwd=self.cwd,
                                     env=self.session.env(**self.extra_env),
                                     stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT, preexec_fn=preexec)
        return self

    def wait_window(self, timeout=WINDOW_TIMEOUT):
        """Waits for the program's visible window and returns its id."""
        try:
            self.wid = self.session.window_of_pid(self.proc.pid, timeout)
        except (TimeoutError, RuntimeError):
            if self.proc.poll() is not None:
                raise RuntimeError("the program exited with %s before showing its window:\n%s"
                                   % (self.proc.returncode, self.output()))
            raise
        return self.wid

    def close(self):
        """Closes the window as a user would (the window manager's close)."""
        self.session.close_window(self.wid)

    def send_signal(self, sig):
        self.proc.send_signal(sig)

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        """Waits for the program to end and returns its exit status; kills it and raises on
        timeout."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise TimeoutError("the program did not end within %.0f s:\n%s"
                               % (timeout, self.output()))

    def output(self):
        """What the program wrote to stdout and stderr so far."""
        if self._log is None:
            return ""
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        """The bytes of a file in the program directory, or None when it does not exist."""
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def data(self):
        return self.read(DATA_FILE)

    def settings(self):
        return self.read(SETTINGS_FILE)

    def leftovers(self):
        """Files in the program directory other than the program and its two files."""
        return sorted(set(os.listdir(self.dir)) - {PROGRAM_NAME, DATA_FILE, SETTINGS_FILE})

    def cleanup(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self._log is not None:
            self._log.close()
            self._log = None
        shutil.rmtree(self.dir, ignore_errors=True)
        shutil.rmtree(self.cwd, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()
        return False


# -- file contents -------------------------------------------------------------------------------

def crlf_lines(*lines):
    """The bytes of text lines (str, as UTF-8, or bytes), each followed by CR LF."""
    return b"".join((l.encode("utf-8") if isinstance(l, str) else l) + b"\r\n" for l in lines)


def format_number(v):
    """A number as the settings file writes it: plain decimal, no decimal point for a whole
    value, at most 7 significant digits (single precision)."""
    if float(v).is_integer():
        return "%d" % v
    text = "%.7g" % v
    if "e" in text:
        text = ("%.7f" % v).rstrip("0").rstrip(".")
    return text


def settings_bytes(top, left, height, width, sub_height, sub_shown, on_top):
    truth = lambda b: "True" if b else "False"
    return crlf_lines(format_number(top), format_number(left), format_number(height),
                      format_number(width), format_number(sub_height), truth(sub_shown),
                      truth(on_top))


def _show_line(line):
    """One line of a file for a diff: its text and its line end made visible."""
    for end, mark in ((b"\r\n", "⏎CRLF"), (b"\r", "⏎CR"), (b"\n", "⏎LF")):
        if line.endswith(end):
            body, tail = line[: -len(end)], mark
            break
    else:
        body, tail = line, "(no line end)"
    try:
        return "%r %s\n" % (body.decode("utf-8"), tail)
    except UnicodeDecodeError:
        return "%r %s  [cp932 bytes: %s]\n" % (body.decode("cp932", errors="backslashreplace"),
                                               tail, body.hex(" "))


def describe_difference(actual, expected, name):
    """A readable account of how two file contents differ ("" when they are equal)."""
    if actual == expected:
        return ""
    if actual is None or expected is None:
        return "%s: expected %s, found %s" % (
            name, "no file" if expected is None else "%d bytes" % len(expected),
            "no file" if actual is None else "%d bytes" % len(actual))
    first = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
                 min(len(actual), len(expected)))
    diff = difflib.unified_diff([_show_line(l) for l in expected.splitlines(keepends=True)],
                                [_show_line(l) for l in actual.splitlines(keepends=True)],
                                "expected " + name, "written " + name)
    return ("%s differs (expected %d bytes, written %d; first difference at byte %d)\n%s"
            % (name, len(expected), len(actual), first, "".join(diff)))


def data_bytes(entries, encoding="utf-8"):
    """The data file for entries in list order: each text, CR LF, the separator line, CR LF."""
    return "".join(e + "\r\n" + SEPARATOR + "\r\n" for e in entries).encode(encoding)


def png_bytes(width=4, height=4, rgb=(0x30, 0x8C, 0xC6)):
    """A small PNG of one colour (for the clipboard or a drag that holds only a picture)."""
    import struct
    import zlib

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# -- test cases ------------------------------------------------------------------------------------

class ProgramCase(unittest.TestCase):
    """Base of the cases that drive the real program. The test module's setUpModule calls
    start_session() and its tearDownModule stop_session(); main() runs a module."""

    session = None
    binary = os.environ.get("MOFUNEKAO")

    @classmethod
    def start_session(cls):
        if not cls.binary or not os.access(cls.binary, os.X_OK):
            raise unittest.SkipTest("no mofunekao binary given")
        ProgramCase.session = XSession().start()

    @classmethod
    def stop_session(cls):
        if ProgramCase.session is not None:
            ProgramCase.session.stop()
            ProgramCase.session = None

    def run_program(self, data=None, settings=None, env=None):
        """Starts the program in a fresh directory and returns the run once its window shows."""
        run = ProgramRun(self.session, self.binary, data=data, settings=settings, env=env)
        self.addCleanup(run.cleanup)
        run.start()
        run.wait_window()
        self.session.activate(run.wid)
        return run

    def main_window(self, run):
        return MainWindow(self.session, run.wid)

    def close_and_wait(self, run):
        run.close()
        rc = run.wait_exit()
        self.assertEqual(rc, 0, "exit status after a close\n" + run.output())

    def assertFileBytes(self, run, name, expected):
        actual = run.read(name)
        message = describe_difference(actual, expected, name)
        if message:
            self.fail(message + "\nprogram output:\n" + run.output())

    def assertFiles(self, run, data, settings):
        self.assertFileBytes(run, DATA_FILE, data)
        self.assertFileBytes(run, SETTINGS_FILE, settings)

    def frame(self, run):
        """_NET_FRAME_EXTENTS of the main window in twips: (left, right, top, bottom)."""
        return tuple(v * TWIPS_PER_PIXEL for v in self.session.frame_extents(run.wid))


def main():
    """Runs the calling test module: test_x.py <path of mofunekao> [unittest options]."""
    import sys
    args = sys.argv[1:]
    if args and not args[0].startswith("-"):
        ProgramCase.binary = os.path.abspath(args.pop(0))
    unittest.main(module="__main__", argv=[sys.argv[0]] + args, verbosity=2)
