"""Harness for the desktop suite: the real mofunekao under a private X server.

XSession starts Xvfb on a free display and openbox on it, and stops both again. ProgramRun gives
each case a fresh program directory holding a copy of the binary and the data and settings files
it is given, starts the program there, finds its window, closes it as a user would (or signals
it) and hands back the files it left. The functions below the classes read what the window
manager and the X server know about a window, drive the mouse and the keyboard, and use the
clipboard, through the usual X tools (xdotool, wmctrl, xprop, xwininfo, xclip, import).

Standard library only.
"""

import ctypes
import difflib
import os
import shutil
import signal
import subprocess
import tempfile
import time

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


class XSession:
    """Xvfb :N (the first free display from :90 up) with openbox on it."""

    def __init__(self, width=SCREEN_WIDTH, height=SCREEN_HEIGHT, first_display=90):
        self.width = width
        self.height = height
        self.first_display = first_display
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
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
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
        for n in range(self.first_display, self.first_display + 60):
            if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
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
                if self.tool_ok(["xprop", "-root", "_NET_NONEXISTENT"]):
                    return
                time.sleep(0.05)
            if self._xvfb.poll() is None:
                self._xvfb.kill()
                self._xvfb.wait()
            self._xvfb = None
        raise RuntimeError("could not start Xvfb on any display from :%d" % self.first_display)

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
        try:
            out = self.tool(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                            timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("no visible window of pid %d after %.0f s" % (pid, timeout))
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

    # -- input ----------------------------------------------------------------------------------

    def key(self, wid, *keys):
        """Sends key strokes (xdotool names: "Return", "ctrl+Return", "Delete") to the window."""
        self.tool(["xdotool", "key", "--window", str(wid), "--clearmodifiers"] + list(keys))

    def type_text(self, text):
        self.tool(["xdotool", "type", "--delay", "20", text])

    def mouse_move(self, x, y):
        self.tool(["xdotool", "mousemove", "--sync", str(x), str(y)])

    def click(self, x, y, button=1, repeat=1):
        self.mouse_move(x, y)
        self.tool(["xdotool", "click", "--repeat", str(repeat), "--delay", "60", str(button)])

    def mouse_down(self, button=1):
        self.tool(["xdotool", "mousedown", str(button)])

    def mouse_up(self, button=1):
        self.tool(["xdotool", "mouseup", str(button)])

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

    def screenshot(self, path, wid=None):
        """Writes a PNG of the screen (or of one window) with ImageMagick's import."""
        target = "root" if wid is None else "0x%x" % wid
        self.tool(["import", "-window", target, path], timeout=30)
        return path


def _unquote_xprop(value):
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        value = value[1:-1]
    return value.replace('\\"', '"').replace("\\\\", "\\")


class ProgramRun:
    """One run of the program in a fresh program directory.

    data / settings: the bytes of kao.txt and mofunekao.ini to put beside the program, or None
    for no file.
    """

    def __init__(self, session, binary, data=None, settings=None):
        self.session = session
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

    def start(self):
        self._log = tempfile.TemporaryFile(prefix="mofune-out-")
        self.proc = subprocess.Popen([self.exe], cwd=self.cwd, env=self.session.env(),
                                     stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT,
                                     preexec_fn=_child_setup(signal.SIGKILL))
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
