#!/usr/bin/env python3
"""Start-up benchmark: how long mofunekao takes to show its window, against a floor program.

Under its own Xvfb and openbox, each subject is started, its window waited for, closed through
the window manager (as wmctrl -c does) and its exit awaited. Two times are taken from the exec:

  map    until the window manager maps the program's frame, i.e. the window becomes viewable
  cycle  until the process has ended after the close (the close writes the data file)

The map is seen as the X event itself: this script listens on the root window with
SubstructureNotifyMask through libX11 (ctypes), so no polling latency enters the figure.
(xdotool search --sync polls every half second; --xdotool-latency shows what that costs.)

Subjects: bench_floor (a Qt window with one Japanese label) and mofunekao with 0, 32,767 and
1,000,000 entries of about 20 Japanese characters in a UTF-8 kao.txt and no settings file. Each
is run once to warm the caches, then --repeat times; the medians and their ratios to the floor
are printed. Targets: 32,767 entries within 1.25 x the floor, 1,000,000 within 3 x.

Usage: run_startup.py [--build DIR] [--floor PATH] [--program PATH] [--repeat N]
                      [--entries N,N,...] [--xdotool-latency]
"""

import argparse
import ctypes
import ctypes.util
import os
import random
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
import xdesktop  # noqa: E402

TARGETS = {32767: 1.25, 1000000: 3.0}

# -- a little of libX11 --------------------------------------------------------------------------

_Window = ctypes.c_ulong
_Atom = ctypes.c_ulong

DestroyNotify = 17
UnmapNotify = 18
MapNotify = 19
ReparentNotify = 21
ClientMessage = 33
SubstructureNotifyMask = 1 << 19
SubstructureRedirectMask = 1 << 20


class _XAnyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", _Window)]


class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", _Window), ("window", _Window),
                ("override_redirect", ctypes.c_int)]


class _XReparentEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", _Window), ("window", _Window),
                ("parent", _Window), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("override_redirect", ctypes.c_int)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", _Window), ("message_type", _Atom),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xany", _XAnyEvent), ("xmap", _XMapEvent),
                ("xreparent", _XReparentEvent), ("xclient", _XClientMessageEvent),
                ("pad", ctypes.c_long * 24)]


def _load_xlib():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    x = ctypes.CDLL(name)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = _Window
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, _Window, ctypes.c_long]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XInternAtom.restype = _Atom
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(_XEvent)]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


class MapWatcher:
    """Watches the root window's children: the frame the window manager maps for a new client."""

    def __init__(self, display):
        self.x = _load_xlib()
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.close_atom = self.x.XInternAtom(self.dpy, b"_NET_CLOSE_WINDOW", 0)
        self.x.XSelectInput(self.dpy, self.root, SubstructureNotifyMask)
        self.x.XSync(self.dpy, 0)
        self.fd = self.x.XConnectionNumber(self.dpy)
        self.frame = 0

    def drain(self):
        ev = _XEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(ev))

    def wait_mapped(self, proc, timeout):
        """Blocks until a managed top-level is mapped; returns (perf_counter time, client)."""
        deadline = time.monotonic() + timeout
        client = 0
        ev = _XEvent()
        while True:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, ctypes.byref(ev))
                now = time.perf_counter()
                if ev.type == ReparentNotify and ev.xreparent.parent != self.root:
                    client = client or ev.xreparent.window
                elif (ev.type == MapNotify and ev.xmap.event == self.root
                      and not ev.xmap.override_redirect and client):
                    self.frame = ev.xmap.window
                    return now, client
            if proc.poll() is not None:
                raise RuntimeError("the program ended before showing its window")
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no window mapped within %.0f s" % timeout)
            select.select([self.fd], [], [], min(left, 0.5))

    def frame_gone(self, wait):
        """The time the frame of the last mapped window was unmapped or destroyed (perf_counter),
        if that has been seen; waits at most `wait` seconds for the next event."""
        if not self.x.XPending(self.dpy):
            select.select([self.fd], [], [], wait)
        ev = _XEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(ev))
            if (ev.type in (UnmapNotify, DestroyNotify) and ev.xmap.event == self.root
                    and ev.xmap.window == self.frame):
                return time.perf_counter()
        return None

    def close(self, client):
        """_NET_CLOSE_WINDOW to the root window, as wmctrl -c sends it."""
        ev = _XEvent()
        ev.xclient.type = ClientMessage
        ev.xclient.window = client
        ev.xclient.message_type = self.close_atom
        ev.xclient.format = 32
        self.x.XSendEvent(self.dpy, self.root, 0,
                          SubstructureRedirectMask | SubstructureNotifyMask, ctypes.byref(ev))
        self.x.XFlush(self.dpy)

    def shutdown(self):
        self.x.XCloseDisplay(self.dpy)


# -- subjects ------------------------------------------------------------------------------------

POOL = ("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
        "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
        "顔文字笑泣怒喜楽愛猫犬空海山川花月星雨雪風光影夢心手目口耳足"
        "（）＾ω・´｀∀゜°ノヽ＿￣ε∩∪〃☆★♪")


def make_data(path, count, seed=1):
    """kao.txt with `count` entries of 18 to 22 Japanese characters, UTF-8, CR LF."""
    rnd = random.Random(seed)
    sep = (xdesktop.SEPARATOR + "\r\n").encode("utf-8")
    pool = POOL
    with open(path, "wb") as f:
        chunk = []
        for i in range(count):
            n = rnd.randint(18, 22)
            chunk.append("".join(rnd.choice(pool) for _ in range(n)).encode("utf-8") + b"\r\n")
            chunk.append(sep)
            if len(chunk) >= 20000:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))


class Subject:
    def __init__(self, name, binary, entries=None):
        self.name = name
        self.binary = binary
        self.entries = entries
        self.dir = tempfile.mkdtemp(prefix="mofune-bench-")
        self.exe = os.path.join(self.dir, os.path.basename(binary))
        shutil.copy2(binary, self.exe)
        self.data_master = None
        if entries is not None:
            self.data_master = os.path.join(self.dir, "kao.master")
            if entries:
                make_data(self.data_master, entries)
            else:
                open(self.data_master, "wb").close()

    def prepare(self):
        """Every run is a first start with the same data file."""
        if self.data_master is None:
            return
        for name in ("kao.txt", "mofunekao.ini"):
            try:
                os.remove(os.path.join(self.dir, name))
            except FileNotFoundError:
                pass
        if self.entries:
            shutil.copyfile(self.data_master, os.path.join(self.dir, "kao.txt"))

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def measure(session, watcher, subject, timeout):
    subject.prepare()
    watcher.drain()
    env = session.env()
    t0 = time.perf_counter()
    proc = subprocess.Popen([subject.exe], cwd=subject.dir, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        t_map, client = watcher.wait_mapped(proc, timeout)
        watcher.close(client)
        proc.wait(timeout)
        t_end = time.perf_counter()
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return t_map - t0, t_end - t0


def xdotool_latency(session, watcher, subject, repeat):
    """How long after the map event xdotool search --sync --onlyvisible --pid returns."""
    lat = []
    for _ in range(repeat):
        watcher.drain()
        proc = subprocess.Popen([subject.exe], cwd=subject.dir, env=session.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xdo = subprocess.Popen(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(proc.pid)], env=session.env(), stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
        t_map, client = watcher.wait_mapped(proc, 60)
        xdo.communicate(timeout=60)
        lat.append(time.perf_counter() - t_map)
        watcher.close(client)
        proc.wait(60)
    return lat


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"),
                    help="build directory holding bin/ (default: ./build)")
    ap.add_argument("--floor", help="bench_floor binary (default: <build>/bin/bench_floor)")
    ap.add_argument("--program", help="mofunekao binary (default: <build>/bin/mofunekao)")
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--entries", default="0,32767,1000000")
    ap.add_argument("--timeout", type=float, default=300)
    ap.add_argument("--xdotool-latency", action="store_true",
                    help="also measure the latency of xdotool search --sync on the floor")
    args = ap.parse_args()
    floor = args.floor or os.path.join(args.build, "bin", "bench_floor")
    program = args.program or os.path.join(args.build, "bin", "mofunekao")
    for path in (floor, program):
        if not os.access(path, os.X_OK):
            sys.exit("not found: %s (build with cmake --build <build>)" % path)

    print("generating data files ...", file=sys.stderr)
    subjects = [Subject("floor", floor)]
    for n in (int(x) for x in args.entries.split(",") if x):
        subjects.append(Subject("mofunekao %d" % n, program, n))

    session = xdesktop.XSession().start()
    watcher = MapWatcher(session.display)
    results = {}
    try:
        if args.xdotool_latency:
            lat = xdotool_latency(session, watcher, subjects[0], args.repeat)
            print("xdotool search --sync latency after the map: median %.0f ms (%s)"
                  % (statistics.median(lat) * 1000, ", ".join("%.0f" % (v * 1000) for v in lat)))
        for s in subjects:
            measure(session, watcher, s, args.timeout)  # warm-up
            runs = [measure(session, watcher, s, args.timeout) for _ in range(args.repeat)]
            results[s.name] = (statistics.median(r[0] for r in runs),
                               statistics.median(r[1] for r in runs))
            print("%-20s map %8.1f ms   cycle %8.1f ms" % (s.name, results[s.name][0] * 1000,
                                                          results[s.name][1] * 1000),
                  file=sys.stderr)
    finally:
        watcher.shutdown()
        session.stop()
        for s in subjects:
            s.cleanup()

    f_map, f_cycle = results["floor"]
    print("\nmedian of %d runs   map (ms)  ratio   cycle (ms)  ratio   target" % args.repeat)
    failed = False
    for s in subjects:
        m, c = results[s.name]
        target = TARGETS.get(s.entries)
        verdict = ""
        if target:
            ok = m / f_map <= target and c / f_cycle <= target
            failed |= not ok
            verdict = "%.2f x %s" % (target, "ok" if ok else "MISSED")
        print("%-20s %9.1f %6.2f %12.1f %6.2f   %s"
              % (s.name, m * 1000, m / f_map, c * 1000, c / f_cycle, verdict))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
