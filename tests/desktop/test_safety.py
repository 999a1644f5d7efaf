"""Desktop suite: nothing the user has is lost, whatever happens around the program.

Each case runs the real mofunekao under a private Xvfb with openbox in a fresh program directory,
makes one way of losing data happen (a backup that cannot be made, a second instance, an outside
edit, an odd file in place of kao.txt, a signal at an awkward moment, a display that goes away, a
directory that cannot be written), answers the messages found by their window titles, and checks
the files left on disk byte for byte. Read-only directories are read-only bind mounts (root).

Usage: test_safety.py <path of mofunekao> [unittest options]   (or MOFUNEKAO=<path>)
"""

import glob
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesktop  # noqa: E402
from xdesktop import SEPARATOR, crlf_lines, data_bytes, settings_bytes, wait_for  # noqa: E402

SEP = SEPARATOR.encode("utf-8")
TIMEOUT = 20.0

UNREADABLE_TITLE = "もふね顔文字 - データファイルを読み込めません"
DROPPED_TITLE = "もふね顔文字 - 読み込まれていない文字があります"
SAVE_FAILED_TITLE = "もふね顔文字 - 保存できません"
RESCUED_TITLE = "もふね顔文字 - 一覧を控えに保存しました"
CHANGED_TITLE = "もふね顔文字 - データファイルが変更されていました"
UNWRITABLE_TITLE = "もふね顔文字 - 保存できない場所です"
SAVE_ELSEWHERE_TITLE = "もふね顔文字 - 別の場所に保存"

# Written differently from how it is found (the leading empty line goes), so that a write shows.
DATA = crlf_lines("", "x", SEP, "y", SEP)
DATA_WRITTEN = crlf_lines("x", SEP, "y", SEP)
SETTINGS = settings_bytes(1500, 3000, 5250, 4500, 1200, True, False)


def setUpModule():
    xdesktop.ProgramCase.start_session()


def tearDownModule():
    xdesktop.ProgramCase.stop_session()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class SafetyCase(xdesktop.ProgramCase):
    def setUp(self):
        # Rescue files go here, not to the home of whoever runs the suite.
        self.state = tempfile.mkdtemp(prefix="mofune-state-")
        self.addCleanup(shutil.rmtree, self.state, True)
        self.env = {"XDG_STATE_HOME": self.state}

    def new_run(self, data=None, settings=None, env=None):
        run = xdesktop.ProgramRun(self.session, self.binary, data=data, settings=settings,
                                  env=dict(self.env, **(env or {})))
        self.addCleanup(run.cleanup)
        return run

    def start(self, run):
        run.start()
        run.wait_window()
        self.session.activate(run.wid)
        return run

    def make_read_only(self, path):
        """A read-only bind mount of the directory over itself, undone at the end of the case."""
        if os.geteuid() != 0:
            self.skipTest("read-only bind mounts need root")
        subprocess.run(["mount", "--bind", path, path], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", path], check=False)
        subprocess.run(["mount", "-o", "remount,ro,bind", path], check=True)

    def answer(self, run, title, key="Return"):
        """Waits for the program's window of that title, answers it with a key, waits it gone."""
        box = self.session.wait_window_titled(title, TIMEOUT, pid=run.proc.pid)
        self.session.activate(box)
        self.session.press(key)
        self.session.wait_gone(box, TIMEOUT, what="%r to close" % title)

    def exit_status(self, run):
        return run.wait_exit()

    def rescued(self):
        """The rescue files written, as {name: bytes}."""
        return {os.path.basename(p): read_bytes(p)
                for p in glob.glob(os.path.join(self.state, "mofunekao", "kao.rescue-*.txt"))}

    def kept(self, run, kind):
        """The files kept beside kao.txt of one kind ("backup", "changed", "unreadable")."""
        return sorted(glob.glob(os.path.join(run.dir, "kao.%s-*.txt" % kind)))

    def assertBytes(self, path, expected):
        actual = read_bytes(path) if os.path.exists(path) else None
        message = xdesktop.describe_difference(actual, expected, os.path.basename(path))
        if message:
            self.fail(message)


class DroppedText(SafetyCase):
    ROWS = [
        # name, kao.txt as found, kao.txt as written back
        ("text after the last separator", crlf_lines("a", SEP, "b"), crlf_lines("a", SEP)),
        ("unterminated text after the last separator",
         crlf_lines("a", SEP) + b"b", crlf_lines("a", SEP)),
        ("separators ending in LF only", b"a\n" + SEP + b"\nb\n" + SEP + b"\n", b""),
    ]

    def test_said_at_start_and_kept_at_close(self):
        for name, found, written in self.ROWS:
            with self.subTest(name):
                run = self.new_run(found, SETTINGS)
                run.start()
                self.answer(run, DROPPED_TITLE)
                run.wait_window()
                run.close()
                self.assertEqual(run.wait_exit(), 0, run.output())
                self.assertFileBytes(run, xdesktop.DATA_FILE, written)
                backups = self.kept(run, "backup")
                self.assertEqual(len(backups), 1, run.leftovers())
                self.assertBytes(backups[0], found)


if __name__ == "__main__":
    xdesktop.main()
