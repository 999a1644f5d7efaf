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
ESCAPED_TITLE = "もふね顔文字 - 読めない文字があります"
SAVE_FAILED_TITLE = "もふね顔文字 - 保存できません"
RESCUED_TITLE = "もふね顔文字 - 一覧を控えに保存しました"
CHANGED_TITLE = "もふね顔文字 - データファイルが変更されていました"
UNWRITABLE_TITLE = "もふね顔文字 - 保存できない場所です"
SAVE_ELSEWHERE_TITLE = "もふね顔文字 - 別の場所に保存"
UNTOLD_TITLE = "もふね顔文字 - 前回の一覧の控えがあります"
# An end request ends the program promptly, whatever was on the screen.
END_TIMEOUT = 10.0

# Written differently from how it is found (the leading empty line goes), so that a write shows.
DATA = crlf_lines("", "x", SEP, "y", SEP)
DATA_WRITTEN = crlf_lines("x", SEP, "y", SEP)
SETTINGS = settings_bytes(1500, 3000, 5250, 4500, 1200, False, False)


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

    def answer(self, run, title, *keys):
        """Waits for the program's window of that title, answers it with a key, waits it gone."""
        box = self.session.wait_window_titled(title, TIMEOUT, pid=run.proc.pid)
        self.session.activate(box)
        self.session.press(*(keys or ("Return",)))
        self.session.wait_gone(box, TIMEOUT, what="%r to close" % title)

    def close_unsaved_and_rescued(self, run):
        """A run started in a read-only folder, from the warning at the start to its exit: the
        data file's failed save answered with Esc, the rescue told, the settings file's failed
        save answered with Esc."""
        self.answer(run, UNWRITABLE_TITLE)
        run.wait_window()
        run.close()
        self.answer(run, SAVE_FAILED_TITLE, "Escape")
        self.answer(run, RESCUED_TITLE)
        self.answer(run, SAVE_FAILED_TITLE, "Escape")
        self.assertEqual(run.wait_exit(), 0, run.output())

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


class BytesOfNeitherEncoding(SafetyCase):
    SEP_CP932 = SEPARATOR.encode("cp932")
    ROWS = [
        # name, kao.txt as found (one byte sequence neither UTF-8 nor CP932 in each)
        ("CP932 code without a character",
         "あ\r\n".encode("cp932") + SEP_CP932 + b"\r\nx\x85\x40y\r\n" + SEP_CP932 + b"\r\n"),
        ("CP932 lead byte before a space",
         b"\x82 " + "顔\r\n".encode("cp932") + SEP_CP932 + b"\r\n"),
        ("CP932 lead byte at an entry's end",
         "あ\r\n".encode("cp932") + SEP_CP932 + b"\r\n\x82\r\n" + SEP_CP932 + b"\r\n"),
        ("Latin-1 e-acute in a UTF-8 file",
         crlf_lines("顔", SEP) + b"caf\xe9\r\n" + SEP + b"\r\n"),
    ]

    def test_read_without_loss_and_written_back_byte_for_byte(self):
        for name, found in self.ROWS:
            with self.subTest(name):
                run = self.new_run(found, SETTINGS)
                run.start()
                self.answer(run, ESCAPED_TITLE)
                run.wait_window()
                self.close_and_wait(run)
                self.assertFiles(run, found, SETTINGS)
                backups = self.kept(run, "backup")
                self.assertEqual(len(backups), 1, run.leftovers())
                self.assertBytes(backups[0], found)
                os.remove(backups[0])

    def test_entry_added_beside_the_kept_bytes(self):
        found = self.ROWS[0][1]
        run = self.new_run(found, SETTINGS)
        run.start()
        self.answer(run, ESCAPED_TITLE)
        run.wait_window()
        self.session.activate(run.wid)
        win = self.main_window(run)
        self.session.set_clipboard("新")
        self.session.click(*win.button("G"))
        time.sleep(0.3)
        self.close_and_wait(run)
        # G inserts before the selected first entry.
        self.assertFileBytes(run, xdesktop.DATA_FILE,
                             "新\r\n".encode("cp932") + SEP_CP932_LINE + found)
        self.assertEqual(len(self.kept(run, "backup")), 1, run.leftovers())


SEP_CP932_LINE = SEPARATOR.encode("cp932") + b"\r\n"


def catches(pid, sig):
    """The process has a handler for the signal (SigCgt in /proc/<pid>/status)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) & (1 << (int(sig) - 1)))
    except OSError:
        pass
    return False


class BackupFails(SafetyCase):
    def test_read_only_directory_with_linked_data_file(self):
        # kao.txt links to a writable file elsewhere; the directory where the backup of its
        # dropped text would go is read-only.
        elsewhere = tempfile.mkdtemp(prefix="mofune-target-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        target = os.path.join(elsewhere, "kao.txt")
        found = crlf_lines("a", SEP, "b")
        with open(target, "wb") as f:
            f.write(found)
        run = self.new_run(settings=SETTINGS)
        os.symlink(target, run.path(xdesktop.DATA_FILE))
        xdesktop.make_read_only(self, run.dir)
        run.start()
        self.answer(run, DROPPED_TITLE)
        self.close_unsaved_and_rescued(run)
        self.assertBytes(target, found)
        self.assertEqual(list(self.rescued().values()), [crlf_lines("a", SEP)])
        self.assertFileBytes(run, xdesktop.SETTINGS_FILE, SETTINGS)
        self.assertEqual(run.leftovers(), [])


class TwoInstances(SafetyCase):
    def test_second_start_brings_the_first_forward_and_touches_nothing(self):
        first = self.start(self.new_run(DATA, SETTINGS))
        self.session.tool(["xdotool", "windowminimize", "--sync", str(first.wid)])
        second = xdesktop.ProgramRun(self.session, self.binary, env=self.env)
        self.addCleanup(second.cleanup)
        # The second run is the same program directory's program.
        second.dir, second.exe = first.dir, first.exe
        second.start()
        self.assertEqual(second.wait_exit(), 0, second.output())
        wait_for(lambda: self.session.is_viewable(first.wid), TIMEOUT,
                 what="the first window to come forward")
        self.assertFiles(first, DATA, SETTINGS)
        self.close_and_wait(first)
        self.assertFiles(first, DATA_WRITTEN, SETTINGS)
        self.assertEqual(first.leftovers(), [])

    def test_lock_of_a_killed_program_is_taken_over(self):
        run = self.start(self.new_run(DATA, SETTINGS))
        run.send_signal(signal.SIGKILL)
        run.wait_exit()
        self.assertIn("mofunekao.lock", run.leftovers())
        again = xdesktop.ProgramRun(self.session, self.binary, env=self.env)
        self.addCleanup(again.cleanup)
        again.dir, again.exe = run.dir, run.exe
        self.start(again)
        self.close_and_wait(again)
        self.assertFiles(again, DATA_WRITTEN, SETTINGS)
        self.assertEqual(again.leftovers(), [])


class LocksAndCloses(SafetyCase):
    def same_directory(self, run):
        """Another run of the program in the same program directory."""
        other = xdesktop.ProgramRun(self.session, self.binary, env=self.env)
        self.addCleanup(other.cleanup)
        other.dir, other.exe = run.dir, run.exe
        return other

    def test_a_lock_nobody_holds_never_blocks_the_start(self):
        rows = [
            # A kill at the moment the lock is made leaves it empty.
            ("empty", b""),
            ("unparsable", b"\x01\xff not a lock\n\n"),
            # The program folder on a stick moved from another computer.
            ("another host", b"%d\nmofunekao\nanother-pc\n0123456789abcdef\n" % os.getpid()),
        ]
        for name, content in rows:
            with self.subTest(name):
                run = self.new_run(DATA, SETTINGS)
                run._write("mofunekao.lock", content)
                self.start(run)
                self.close_and_wait(run)
                self.assertFiles(run, DATA_WRITTEN, SETTINGS)
                self.assertEqual(run.leftovers(), [])

    def test_a_start_during_a_close_starts_on_the_saved_file(self):
        first = self.start(self.new_run(DATA, SETTINGS))
        outside = data_bytes(["edited elsewhere"])
        with open(first.path(xdesktop.DATA_FILE), "wb") as f:
            f.write(outside)
        # The close stops at the box about the outside change, for as long as the user takes.
        first.close()
        box = self.session.wait_window_titled(CHANGED_TITLE, TIMEOUT, pid=first.proc.pid)
        second = self.same_directory(first)
        second.start()
        time.sleep(3)
        self.assertIsNone(second.proc.poll(), "the second start ended during the close:\n"
                          + second.output())
        self.assertEqual(self.session.visible_windows(second.proc.pid), [])
        self.session.activate(box)
        self.session.press("Return")
        self.assertEqual(first.wait_exit(), 0, first.output())
        second.wait_window()
        self.session.activate(second.wid)
        self.close_and_wait(second)
        # The list the first one saved, read after its close.
        self.assertFiles(second, DATA_WRITTEN, SETTINGS)
        self.assertEqual(len(self.kept(second, "changed")), 1, second.leftovers())

    def test_a_burst_of_end_requests_ends_with_status_zero(self):
        for attempt in range(5):
            with self.subTest(attempt=attempt):
                run = self.start(self.new_run(DATA, SETTINGS))
                signals = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
                sent = 0
                # Until the very end: the last ones arrive after both files are written.
                while run.proc.poll() is None:
                    run.send_signal(signals[sent % len(signals)])
                    sent += 1
                    time.sleep(0.001)
                self.assertEqual(run.wait_exit(), 0, "after %d requests\n%s"
                                 % (sent, run.output()))
                self.assertFiles(run, DATA_WRITTEN, SETTINGS)


class ChangedOnDisk(SafetyCase):
    def test_outside_version_is_kept_before_the_close_writes(self):
        run = self.start(self.new_run(DATA, SETTINGS))
        outside = data_bytes(["edited elsewhere"])
        with open(run.path(xdesktop.DATA_FILE), "wb") as f:
            f.write(outside)
        run.close()
        self.answer(run, CHANGED_TITLE)
        self.assertEqual(run.wait_exit(), 0, run.output())
        self.assertFiles(run, DATA_WRITTEN, SETTINGS)
        changed = self.kept(run, "changed")
        self.assertEqual(len(changed), 1, run.leftovers())
        self.assertBytes(changed[0], outside)


class OddFiles(SafetyCase):
    """Things in place of kao.txt that are no data file: reported at start-up, never
    overwritten, moved aside at close, and a new kao.txt takes the list."""

    def make_fifo(self, path):
        os.mkfifo(path)

    def make_device_link(self, path):
        os.symlink("/dev/zero", path)

    def make_huge_sparse_file(self, path):
        with open(path, "wb") as f:
            f.truncate(1 << 40)  # a terabyte that takes no room on disk

    def test_odd_files(self):
        rows = [
            # name, make it, what the kept thing must be
            ("a FIFO", self.make_fifo, lambda p: stat.S_ISFIFO(os.lstat(p).st_mode)),
            ("a link to /dev/zero", self.make_device_link,
             lambda p: os.readlink(p) == "/dev/zero"),
            ("a file too large to hold", self.make_huge_sparse_file,
             lambda p: os.path.getsize(p) == 1 << 40),
        ]
        for name, make, is_kept in rows:
            with self.subTest(name):
                run = self.new_run(settings=SETTINGS)
                make(run.path(xdesktop.DATA_FILE))
                run.start()
                self.answer(run, UNREADABLE_TITLE)
                run.wait_window()
                self.close_and_wait(run)
                self.assertFiles(run, b"", SETTINGS)
                kept = self.kept(run, "unreadable")
                self.assertEqual(len(kept), 1, run.leftovers())
                self.assertTrue(is_kept(kept[0]), name)
                os.remove(kept[0])

    def test_file_rewritten_while_it_is_read(self):
        # Another program keeps cutting the file short and writing it again during start-up.
        big = data_bytes(["顔%d" % i for i in range(200000)])
        for attempt in range(2):
            with self.subTest(attempt=attempt):
                run = self.new_run(big, SETTINGS)
                stop = threading.Event()

                def rewrite():
                    while not stop.is_set():
                        with open(run.path(xdesktop.DATA_FILE), "r+b") as f:
                            f.truncate(len(big) // 3)
                            f.seek(0, 2)
                            f.write(big[len(big) // 3:])
                worker = threading.Thread(target=rewrite)
                worker.start()
                try:
                    run.start()
                    run.wait_window()
                finally:
                    stop.set()
                    worker.join()
                for wid in self.session.visible_windows(run.proc.pid):
                    if wid != run.wid:  # a message about dropped or unreadable text
                        self.session.activate(wid)
                        self.session.press("Return")
                self.assertIsNone(run.proc.poll(), "the program ended\n" + run.output())
                run.send_signal(signal.SIGKILL)
                run.wait_exit()


class NeverWithoutDataFile(SafetyCase):
    def test_unreadable_file_is_replaced_in_one_step(self):
        run = self.new_run(None, SETTINGS)
        with open(run.path(xdesktop.DATA_FILE), "wb") as f:
            f.truncate(1 << 40)  # a terabyte, too large to hold, that takes no room on disk
        run.start()
        self.answer(run, UNREADABLE_TITLE)
        run.wait_window()
        missing = []
        stop = threading.Event()

        def watch():
            while not stop.is_set():
                try:
                    os.lstat(run.path(xdesktop.DATA_FILE))
                except FileNotFoundError:
                    missing.append(time.monotonic())
        watcher = threading.Thread(target=watch)
        watcher.start()
        try:
            self.close_and_wait(run)
        finally:
            stop.set()
            watcher.join()
        self.assertEqual(missing, [], "a moment without kao.txt")
        self.assertFiles(run, b"", SETTINGS)
        kept = self.kept(run, "unreadable")
        self.assertEqual(len(kept), 1, run.leftovers())
        self.assertEqual(os.path.getsize(kept[0]), 1 << 40)
        self.assertEqual(run.leftovers(), [os.path.basename(kept[0])])
        os.remove(kept[0])


class MemoryBound(SafetyCase):
    def test_what_the_memory_cannot_hold_is_said_and_kept(self):
        # A session whose programs may take 400 MB. 150 MB of ASCII takes 300 MB as text and
        # more on screen: told at the start, the list empty, the file kept whole aside. 60 MB
        # of Japanese takes 40 MB: read, and written back byte for byte.
        group = xdesktop.MemoryGroup.make(400 << 20)
        if group is None:
            self.skipTest("no memory control group can be made here")
        self.addCleanup(group.remove)
        line_ascii = b"(^_^) a line of an entry far too large for the memory it may take\r\n"
        line_kao = "顔文字（＾ω＾）が並ぶ大きな項目の一行です。\r\n".encode()
        sep = SEPARATOR.encode() + b"\r\n"
        rows = [("ASCII, 150 MB", (line_ascii * ((15 << 20) // len(line_ascii)) + sep) * 10, False),
                ("Japanese, 60 MB", (line_kao * ((6 << 20) // len(line_kao)) + sep) * 10, True)]
        for name, data, fits in rows:
            with self.subTest(name):
                run = self.new_run(data, SETTINGS)
                run.start(group)
                if not fits:
                    self.answer(run, UNREADABLE_TITLE)
                run.wait_window()
                self.close_and_wait(run)
                if fits:
                    self.assertTrue(run.data() == data, "kao.txt is not as it was read")
                    self.assertEqual(run.leftovers(), [])
                else:
                    self.assertEqual(run.data(), b"")
                    kept = self.kept(run, "unreadable")
                    self.assertEqual(len(kept), 1, run.leftovers())
                    self.assertTrue(read_bytes(kept[0]) == data, "the kept file differs")
                    os.remove(kept[0])


class SignalsAtEveryMoment(SafetyCase):
    def test_signal_during_start_up_closes_after_the_first_layout(self):
        # Many entries keep start-up busy for a while after the handlers are in place.
        big = b"\r\n" + data_bytes(["顔%d" % i for i in range(200000)])
        run = self.new_run(big, SETTINGS)
        run.start()
        wait_for(lambda: catches(run.proc.pid, signal.SIGTERM), TIMEOUT,
                 interval=0.002, what="the handlers")
        self.assertEqual(self.session.visible_windows(run.proc.pid), [],
                         "the window showed before the signal")
        run.send_signal(signal.SIGTERM)
        self.assertEqual(run.wait_exit(), 0, run.output())
        self.assertFileBytes(run, xdesktop.DATA_FILE, big[2:])
        self.assertFileBytes(run, xdesktop.SETTINGS_FILE, SETTINGS)

    def test_signal_during_the_retry_box_cancels_it_and_rescues(self):
        run = self.new_run(DATA, SETTINGS)
        xdesktop.make_read_only(self, run.dir)
        run.start()
        self.answer(run, UNWRITABLE_TITLE)
        run.wait_window()
        run.close()
        self.session.wait_window_titled(SAVE_FAILED_TITLE, TIMEOUT, pid=run.proc.pid)
        run.send_signal(signal.SIGTERM)
        self.assertEqual(run.wait_exit(), 0, run.output())
        self.assertFiles(run, DATA, SETTINGS)
        self.assertEqual(list(self.rescued().values()), [DATA_WRITTEN])
        self.assertIn("kao.rescue-", run.output())


class EndRequestsNeverWait(SafetyCase):
    """An end request while kao.txt cannot be written: no box waits, the list goes to a rescue
    file at once, stderr names it, and the next start tells the user where it is."""

    def end_and_check(self, run, sig):
        run.send_signal(sig)
        self.assertEqual(run.wait_exit(END_TIMEOUT), 0, run.output())
        self.assertFiles(run, DATA, SETTINGS)
        rescued = self.rescued()
        self.assertEqual(list(rescued.values()), [DATA_WRITTEN], run.output())
        self.assertIn(list(rescued)[0], run.output())
        return list(rescued)[0]

    def test_signal_that_begins_the_close(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(sig.name):
                for f in self.rescued():
                    os.remove(os.path.join(self.state, "mofunekao", f))
                run = self.new_run(DATA, SETTINGS)
                xdesktop.make_read_only(self, run.dir)
                run.start()
                self.answer(run, UNWRITABLE_TITLE)
                run.wait_window()
                self.end_and_check(run, sig)
                note = os.path.join(self.state, "mofunekao", "untold-rescues.txt")
                self.assertTrue(os.path.exists(note), os.listdir(os.path.dirname(note)))
                # The next start says where the list is, once.
                again = xdesktop.ProgramRun(self.session, self.binary, env=self.env)
                self.addCleanup(again.cleanup)
                again.dir, again.exe = run.dir, run.exe
                again.start()
                self.answer(again, UNWRITABLE_TITLE)
                self.answer(again, UNTOLD_TITLE)
                self.assertFalse(os.path.exists(note))
                again.wait_window()
                again.send_signal(signal.SIGKILL)
                again.wait_exit()

    def test_signal_while_the_start_up_warning_is_shown(self):
        run = self.new_run(DATA, SETTINGS)
        xdesktop.make_read_only(self, run.dir)
        run.start()
        self.session.wait_window_titled(UNWRITABLE_TITLE, TIMEOUT, pid=run.proc.pid)
        self.end_and_check(run, signal.SIGTERM)


class RescueFilesOfOurOwn(SafetyCase):
    """With the state folder unusable, the rescue goes to a folder of the user's own under the
    shared temporary directory: 0700, the file 0600 whatever the umask, and a folder name that
    another user took first is never used."""

    def rescue_with(self, umask, squat=False):
        shared = tempfile.mkdtemp(prefix="mofune-shared-tmp-")
        self.addCleanup(shutil.rmtree, shared, True)
        os.chmod(shared, 0o1777)
        if squat:
            if os.geteuid() != 0:
                self.skipTest("another user's folder needs root")
            theirs = os.path.join(shared, "mofunekao-%d" % os.geteuid())
            os.mkdir(theirs, 0o777)
            os.chmod(theirs, 0o777)
            os.chown(theirs, 65534, 65534)
        blocker = os.path.join(self.state, "blocker")
        open(blocker, "wb").close()
        run = self.new_run(DATA, SETTINGS, env={"XDG_STATE_HOME": blocker, "TMPDIR": shared})
        xdesktop.make_read_only(self, run.dir)
        old = os.umask(umask)
        try:
            run.start()
        finally:
            os.umask(old)
        self.close_unsaved_and_rescued(run)
        self.assertFiles(run, DATA, SETTINGS)
        found = [p for p in glob.glob(os.path.join(shared, "**", "kao.rescue-*.txt"),
                                      recursive=True)]
        self.assertEqual(len(found), 1, found)
        self.assertBytes(found[0], DATA_WRITTEN)
        folder = os.path.dirname(found[0])
        self.assertNotEqual(folder, shared)
        st = os.lstat(folder)
        self.assertTrue(stat.S_ISDIR(st.st_mode))
        self.assertEqual((st.st_uid, stat.S_IMODE(st.st_mode)), (os.geteuid(), 0o700))
        st = os.lstat(found[0])
        self.assertEqual((st.st_uid, stat.S_IMODE(st.st_mode)), (os.geteuid(), 0o600))
        return folder, shared

    def test_private_folder_and_file(self):
        for umask in (0o022, 0o000):
            with self.subTest(umask=oct(umask)):
                folder, shared = self.rescue_with(umask)
                self.assertEqual(folder, os.path.join(shared, "mofunekao-%d" % os.geteuid()))

    def test_folder_taken_by_another_user(self):
        folder, shared = self.rescue_with(0o022, squat=True)
        self.assertNotEqual(folder, os.path.join(shared, "mofunekao-%d" % os.geteuid()))
        self.assertEqual(os.listdir(os.path.join(shared, "mofunekao-%d" % os.geteuid())), [])


class ReplacedDuringTheSave(SafetyCase):
    """Another program puts its own kao.txt in place (a rename) while a large list is saved:
    its version is never overwritten unseen."""

    def test_outside_version_survives(self):
        entries = ["顔%d" % i for i in range(1000000)]
        big = data_bytes(entries)
        outside = data_bytes(["from elsewhere"])
        lost = []
        for delay in (0.0, 0.02, 0.04, 0.06, 0.08, 0.10, 0.12, 0.15):
            with self.subTest(delay=delay):
                run = self.start(self.new_run(b"\r\n" + big, SETTINGS))
                other = run.path("other.txt")
                with open(other, "wb") as f:
                    f.write(outside)
                run.close()
                time.sleep(delay)
                os.rename(other, run.path(xdesktop.DATA_FILE))
                # The program ends, or first says that it kept the outside version.
                def ended_or_told():
                    if run.proc.poll() is not None:
                        return True
                    for wid in self.session.visible_windows(run.proc.pid):
                        if self.session.window_title(wid) == CHANGED_TITLE.encode():
                            self.session.activate(wid)
                            self.session.press("Return")
                            return True
                    return False
                wait_for(ended_or_told, TIMEOUT, interval=0.1, what="the end of the close")
                self.assertEqual(run.wait_exit(), 0, run.output())
                data = run.data()
                kept = [read_bytes(p) for p in self.kept(run, "changed")]
                if data != outside:
                    self.assertFileBytes(run, xdesktop.DATA_FILE, big)
                    if kept != [outside]:
                        lost.append(delay)
        self.assertEqual(lost, [], "the outside version was overwritten with no copy kept")


class LinkToADevice(SafetyCase):
    """kao.txt a symbolic link to a device (a node of the case's own, so that a write through
    the link could harm nothing else): every start says so, and every close keeps the session's
    entries in a new regular kao.txt, the device untouched."""

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("making a device node needs root")
        self.devdir = tempfile.mkdtemp(prefix="mofune-dev-")
        self.addCleanup(shutil.rmtree, self.devdir, True)
        self.device = os.path.join(self.devdir, "zero")
        os.mknod(self.device, 0o666 | stat.S_IFCHR, os.makedev(1, 5))

    def add_entry(self, run, text):
        win = self.main_window(run)
        self.session.set_clipboard(text)
        self.session.click(*win.button("G"))
        time.sleep(0.3)

    def assertDeviceUntouched(self):
        self.assertTrue(stat.S_ISCHR(os.lstat(self.device).st_mode), "the device was replaced")

    def test_link_made_while_the_program_runs(self):
        run = self.start(self.new_run(DATA, SETTINGS))
        os.remove(run.path(xdesktop.DATA_FILE))
        os.symlink(self.device, run.path(xdesktop.DATA_FILE))
        run.close()
        self.answer(run, CHANGED_TITLE)
        self.assertEqual(run.wait_exit(), 0, run.output())
        self.assertDeviceUntouched()
        self.assertFiles(run, DATA_WRITTEN, SETTINGS)
        changed = self.kept(run, "changed")
        self.assertEqual(len(changed), 1, run.leftovers())
        self.assertEqual(os.readlink(changed[0]), self.device)

    def test_every_start_reports_and_every_close_keeps_the_session(self):
        first = self.new_run(settings=SETTINGS)
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                # The same program directory each time, as a user would start it again.
                run = self.new_run()
                shutil.rmtree(run.dir)
                run.dir, run.exe = first.dir, first.exe
                if os.path.lexists(run.path(xdesktop.DATA_FILE)):
                    os.remove(run.path(xdesktop.DATA_FILE))
                os.symlink(self.device, run.path(xdesktop.DATA_FILE))
                run.start()
                self.answer(run, UNREADABLE_TITLE)
                run.wait_window()
                self.session.activate(run.wid)
                self.add_entry(run, "顔%d" % attempt)
                run.close()
                self.assertEqual(run.wait_exit(), 0, run.output())
                self.assertDeviceUntouched()
                self.assertFileBytes(run, xdesktop.DATA_FILE, data_bytes(["顔%d" % attempt]))
                for p in self.kept(run, "unreadable"):
                    self.assertEqual(os.readlink(p), self.device)
                    os.remove(p)


class DisplayGoesAway(SafetyCase):
    def test_both_files_are_written_without_a_window(self):
        own = xdesktop.XSession().start()
        self.addCleanup(own.stop)
        run = xdesktop.ProgramRun(own, self.binary, data=DATA, settings=SETTINGS, env=self.env)
        self.addCleanup(run.cleanup)
        run.start()
        run.wait_window()
        own.lose_display()
        self.assertEqual(run.wait_exit(), 1, run.output())
        self.assertFiles(run, DATA_WRITTEN, SETTINGS)
        self.assertEqual(run.leftovers(), [])

    def test_while_the_failed_save_asks_the_list_is_rescued(self):
        own = xdesktop.XSession().start()
        self.addCleanup(own.stop)
        run = xdesktop.ProgramRun(own, self.binary, data=DATA, settings=SETTINGS, env=self.env)
        self.addCleanup(run.cleanup)
        xdesktop.make_read_only(self, run.dir)
        run.start()
        box = own.wait_window_titled(UNWRITABLE_TITLE, TIMEOUT, pid=run.proc.pid)
        own.activate(box)
        own.press("Return")
        own.wait_gone(box, TIMEOUT, what="the start-up warning to close")
        run.wait_window()
        run.close()
        own.wait_window_titled(SAVE_FAILED_TITLE, TIMEOUT, pid=run.proc.pid)
        own.lose_display()
        self.assertEqual(run.wait_exit(), 1, run.output())
        self.assertFiles(run, DATA, SETTINGS)
        self.assertEqual(list(self.rescued().values()), [DATA_WRITTEN], run.output())


class SaveElsewhere(SafetyCase):
    def test_the_retry_box_saves_to_a_chosen_file(self):
        chosen_dir = tempfile.mkdtemp(prefix="mofune-chosen-")
        self.addCleanup(shutil.rmtree, chosen_dir, True)
        chosen = os.path.join(chosen_dir, "mine.txt")
        run = self.new_run(DATA, SETTINGS)
        xdesktop.make_read_only(self, run.dir)
        run.start()
        self.answer(run, UNWRITABLE_TITLE)
        main = run.wait_window()
        run.close()
        self.session.wait_window_titled(SAVE_FAILED_TITLE, TIMEOUT, pid=run.proc.pid)
        # The main window left the screen as the close began: the box stands by itself.
        self.assertFalse(self.session.is_viewable(main))
        self.answer(run, SAVE_FAILED_TITLE, "Tab", "space")
        dialog = self.session.wait_window_titled(SAVE_ELSEWHERE_TITLE, TIMEOUT, pid=run.proc.pid)
        self.session.activate(dialog)
        self.session.tool(["xdotool", "type", "--delay", "20", chosen])
        self.session.press("Return")
        self.answer(run, SAVE_FAILED_TITLE, "Escape")  # the settings file
        self.assertEqual(run.wait_exit(), 0, run.output())
        self.assertBytes(chosen, DATA_WRITTEN)
        self.assertFiles(run, DATA, SETTINGS)
        self.assertEqual(self.rescued(), {})


class UnwritableDirectory(SafetyCase):
    def test_said_at_start_and_the_list_rescued_at_close(self):
        run = self.new_run(DATA, SETTINGS)
        xdesktop.make_read_only(self, run.dir)
        run.start()
        self.close_unsaved_and_rescued(run)
        self.assertFiles(run, DATA, SETTINGS)
        self.assertEqual(list(self.rescued().values()), [DATA_WRITTEN])


if __name__ == "__main__":
    xdesktop.main()
