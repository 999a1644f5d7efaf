"""Desktop suite: the real program in a Wayland session, with and without XWayland.

A private headless weston stands for the Wayland compositor, beside the suite's private Xvfb with
openbox, which stands for XWayland. With both displays the program must run on X, where it can
place its window and keep it above others; on Wayland alone, where a window cannot know its
position, a close must write back the stored top and left.

Usage: test_wayland.py <path of mofunekao> [unittest options]   (or MOFUNEKAO=<path>)
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesktop  # noqa: E402
from xdesktop import settings_bytes, wait_for  # noqa: E402

TIMEOUT = 20.0
ABOVE = "_NET_WM_STATE_ABOVE"
# Top, left, height, width in twips: 100, 200 pixels from the screen's corner.
GEOMETRY = (1500, 3000, 6000, 4500)


class Weston:
    """weston with its headless backend on a socket of its own in a private runtime directory."""

    def __init__(self):
        self.runtime_dir = None
        self.socket = "mofune-wayland-%d" % os.getpid()
        self._proc = None
        self._log = None

    def start(self):
        if shutil.which("weston") is None:
            raise RuntimeError("weston is not installed (./mofune.sh test installs it)")
        self.runtime_dir = tempfile.mkdtemp(prefix="mofune-wl-")
        os.chmod(self.runtime_dir, 0o700)
        self._log = tempfile.TemporaryFile(prefix="mofune-weston-")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime_dir)
        for k in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"):
            env.pop(k, None)
        self._proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=" + self.socket,
             "--idle-time=0", "--no-config"],
            env=env, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
            preexec_fn=xdesktop._child_setup())
        socket_path = os.path.join(self.runtime_dir, self.socket)
        try:
            wait_for(lambda: self._proc.poll() is not None or os.path.exists(socket_path),
                     TIMEOUT, what="weston's socket")
            if self._proc.poll() is not None:
                raise RuntimeError("weston ended at start:\n" + self.output())
        except BaseException:
            self.stop()
            raise
        return self

    def output(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def stop(self):
        if self._proc is not None and self._proc.poll() is None:
            self._proc.terminate()
            try:
                self._proc.wait(5)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()
        self._proc = None
        if self._log is not None:
            self._log.close()
            self._log = None
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None

    def env(self, **extra):
        """What a client of this compositor finds in a Wayland session."""
        env = {"WAYLAND_DISPLAY": os.path.join(self.runtime_dir, self.socket),
               "XDG_SESSION_TYPE": "wayland"}
        env.update(extra)
        return env


weston = Weston()


def setUpModule():
    xdesktop.ProgramCase.start_session()
    try:
        weston.start()
    except BaseException:
        xdesktop.ProgramCase.stop_session()
        raise


def tearDownModule():
    weston.stop()
    xdesktop.ProgramCase.stop_session()


class WithXWayland(xdesktop.ProgramCase):
    def test_runs_on_x_where_it_is_placed_and_kept_on_top(self):
        settings = settings_bytes(*GEOMETRY, 1200, True, True)
        run = self.run_program(settings=settings, env=weston.env())  # waits for its X window
        top, left, height, width = GEOMETRY
        wait_for(lambda: ABOVE in self.session.wm_state(run.wid), TIMEOUT,
                 what="_NET_WM_STATE_ABOVE at start")
        x, y, w, h = self.session.outer_geometry(run.wid)
        t = xdesktop.TWIPS_PER_PIXEL
        self.assertEqual((y, x, h, w), (top // t, left // t, height // t, width // t),
                         "outer geometry in pixels")
        self.close_and_wait(run)
        self.assertFileBytes(run, xdesktop.SETTINGS_FILE, settings)


class WaylandOnly(xdesktop.ProgramCase):
    def test_a_close_writes_back_the_stored_top_and_left(self):
        rows = [
            # name, sub-window shown, stay-on-top
            ("sub-window shown", True, False),
            ("sub-window hidden, stay-on-top", False, True),
        ]
        for name, shown, on_top in rows:
            with self.subTest(name):
                settings = settings_bytes(*GEOMETRY, 1200, shown, on_top)
                # An empty DISPLAY: no X server to fall back on.
                run = xdesktop.ProgramRun(self.session, self.binary, data=b"",
                                          settings=settings,
                                          env=weston.env(DISPLAY="", WAYLAND_DEBUG="client"))
                self.addCleanup(run.cleanup)
                run.start()
                # The first frame after the compositor's configure: the window is shown and the
                # compositor has told it what it tells of its place.
                wait_for(lambda: run.proc.poll() is not None
                         or "attach(wl_buffer" in run.output(), TIMEOUT,
                         what="the window's first frame on Wayland")
                self.assertIsNone(run.proc.poll(), "ended early:\n" + run.output())
                run.send_signal(signal.SIGTERM)  # a polite end saves like a close
                self.assertEqual(run.wait_exit(), 0, run.output()[-2000:])
                self.assertFileBytes(run, xdesktop.SETTINGS_FILE, settings)
                self.assertFileBytes(run, xdesktop.DATA_FILE, b"")


if __name__ == "__main__":
    xdesktop.main()
