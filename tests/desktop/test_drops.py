"""Desktop suite: text dragged in from another X program (XDND), and drag reordering of the list.

The other program is mofune_dragsource (tests/desktop/dragsource/, MOFUNE_DRAGSOURCE=<path>): a
left press in its window starts a drag of its text, file URL or picture, and it prints how the
drop ended ("dropped:copy", "dropped:ignore"). xdotool presses there, moves over the program's
list or sub-window and releases. Every case ends with the window manager's close and a
byte-for-byte check of the files the program wrote.

Usage: test_drops.py <path of mofunekao> [unittest options]   (or MOFUNEKAO=<path>)
"""

import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesktop  # noqa: E402
from xdesktop import data_bytes, first_layout, settings_bytes, wait_for  # noqa: E402

DRAG_SOURCE = os.environ.get("MOFUNE_DRAGSOURCE")
TIMEOUT = 10.0
GEOMETRY = (1500, 3000, 6000, 4500)  # top, left, height, width in twips: x 200..500 pixels
SETTINGS_HIDDEN = settings_bytes(*GEOMETRY, 1200, False, False)
SOURCE_AT = (700, 100)


def setUpModule():
    xdesktop.ProgramCase.start_session()


def tearDownModule():
    xdesktop.ProgramCase.stop_session()


class DropCase(xdesktop.ProgramCase):
    def setUp(self):
        if not DRAG_SOURCE or not os.access(DRAG_SOURCE, os.X_OK):
            self.skipTest("no drag source given (MOFUNE_DRAGSOURCE)")

    def start_source(self, kind, payload):
        """Starts the drag source with a payload: ("text", str), ("url", path) or ("image",
        png bytes). Returns the process and the centre of its window."""
        work = tempfile.mkdtemp(prefix="mofune-drag-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", work]))
        if kind == "text":
            path = os.path.join(work, "text.txt")
            with open(path, "wb") as f:
                f.write(payload.encode("utf-8"))
            args = ["--text-file", path]
        elif kind == "url":
            args = ["--url", payload]
        else:
            path = os.path.join(work, "picture.png")
            with open(path, "wb") as f:
                f.write(payload)
            args = ["--image", path]
        proc = subprocess.Popen([DRAG_SOURCE] + args + ["--at", "%d,%d" % SOURCE_AT],
                                env=self.session.env(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

        def stop():
            proc.kill()
            proc.wait()
            proc.stdout.close()
        self.addCleanup(stop)
        wid = self.session.window_of_pid(proc.pid)
        x, y, w, h = self.session.client_geometry(wid)
        return proc, (x + w // 2, y + h // 2)

    def drop_result(self, proc):
        """The source's account of the drag: "copy" when the drop was taken, "ignore" when
        refused."""
        ready, _, _ = select.select([proc.stdout], [], [], TIMEOUT)
        if not ready:
            raise TimeoutError("the drag source reported no end of its drag")
        line = proc.stdout.readline().decode().strip()
        self.assertTrue(line.startswith("dropped:"), line)
        return line.split(":", 1)[1]

    def drag_from_source(self, source_centre, target):
        self.session.drag(source_centre, target, steps=12)


class ListDrops(DropCase):
    ENTRIES = ["A", "B", "C", "D", "E"]

    def test_text_becomes_an_entry_at_the_selected_position(self):
        rows = [
            # name, dropped text, selected row, row released over
            ("japanese text released over the last item", "（＾ω＾）ﾉ", 1, 4),
            ("several lines with CR LF released under the items", "　 ∧＿∧\r\n　（　´∀｀）",
             0, 7),
        ]
        for name, text, selected, released in rows:
            with self.subTest(name):
                run = self.run_program(data_bytes(self.ENTRIES), SETTINGS_HIDDEN)
                win = self.main_window(run)
                win.list_rows()
                self.session.click(*win.row(selected))
                proc, centre = self.start_source("text", text)
                self.drag_from_source(centre, win.row(released))
                self.assertEqual(self.drop_result(proc), "copy")
                # The new entry stands at the selected row: a double-click there copies it.
                self.session.click(*win.row(selected), repeat=2)
                caption = text.encode("utf-8")
                wait_for(lambda: self.session.window_title(run.wid) == caption, TIMEOUT,
                         what="the dropped entry's caption")
                self.close_and_wait(run)
                expected = self.ENTRIES[:selected] + [text] + self.ENTRIES[selected:]
                self.assertFiles(run, data_bytes(expected), SETTINGS_HIDDEN)

    def test_data_without_text_is_refused(self):
        settings = settings_bytes(*GEOMETRY, 1200, True, False)
        rows = [
            # name, payload kind, payload, target ("list" or "sub-window")
            ("a file URL on the list", "url", None, "list"),
            ("a file URL on the sub-window", "url", None, "sub-window"),
            ("a picture on the list", "image", xdesktop.png_bytes(16, 16), "list"),
        ]
        for name, kind, payload, target in rows:
            with self.subTest(name):
                run = self.run_program(data_bytes(self.ENTRIES), settings)
                win = self.main_window(run)
                if kind == "url":
                    payload = run.path(xdesktop.DATA_FILE)
                _, _, sub_top, sub_height, _ = first_layout(win.client_height, 1200, True)
                point = win.row(1) if target == "list" else win.sub_window(sub_top, sub_height)
                proc, centre = self.start_source(kind, payload)
                self.drag_from_source(centre, point)
                result = self.drop_result(proc)
                # 保 writes the sub-window into the selected entry, so text that reached the
                # sub-window (or a new selected entry) would show in the file.
                self.session.click(*win.button("保"))
                self.close_and_wait(run)
                self.assertFiles(run, data_bytes(self.ENTRIES),
                                 settings_bytes(*GEOMETRY, sub_height, True, False))
                self.assertEqual(result, "ignore", "the drop was taken, not refused")


class SubWindowDrops(DropCase):
    ENTRIES = ["ABCDEF", "G"]

    def test_text_is_inserted_at_the_caret_and_saved_with_ho(self):
        rows = [
            # name, keys that place the caret, dropped text, entry after 保
            ("caret at 2", ["ctrl+Home", "Right", "Right"], "★", "AB★CDEF"),
            ("four characters selected from 2 stay",
             ["ctrl+Home", "Right", "Right"] + ["shift+Right"] * 4, "１\r\n２", "AB１\r\n２CDEF"),
        ]
        settings = settings_bytes(*GEOMETRY, 1200, True, False)
        for name, keys, text, saved in rows:
            with self.subTest(name):
                run = self.run_program(data_bytes(self.ENTRIES), settings)
                win = self.main_window(run)
                _, _, sub_top, sub_height, _ = first_layout(win.client_height, 1200, True)
                sub = win.sub_window(sub_top, sub_height)
                self.session.click(*sub)
                self.session.press(*keys)
                proc, centre = self.start_source("text", text)
                # Released low in the sub-window, away from the caret.
                self.drag_from_source(centre, (sub[0] + 60, sub[1] + 20))
                self.assertEqual(self.drop_result(proc), "copy")
                self.session.click(*win.button("保"))
                # The store holds the saved text: a copy of the entry shows it.
                self.session.click(*win.row(0), repeat=2)
                on_clipboard = saved.replace("\r\n", "\n").encode("utf-8")  # LF for X programs
                wait_for(lambda: self.session.clipboard_bytes() == on_clipboard,
                         TIMEOUT, what="the saved entry on the clipboard")
                self.close_and_wait(run)
                self.assertFiles(run, data_bytes([saved, "G"]),
                                 settings_bytes(*GEOMETRY, sub_height, True, False))


class Reorder(xdesktop.ProgramCase):
    ENTRIES = ["A", "B", "C", "D", "E"]

    def test_drag_in_the_list_moves_the_entry(self):
        rows = [
            # name, rows the pointer passes through with the left button held, new order
            ("A onto E", [0, 2, 4], "BCDEA"),
            ("E onto A", [4, 2, 0], "EABCD"),
            ("B onto its neighbour C", [1, 2], "ACBDE"),
            ("away and back onto the origin", [1, 3, 1], "ABCDE"),
        ]
        for name, path, order in rows:
            with self.subTest(name):
                run = self.run_program(data_bytes(self.ENTRIES), SETTINGS_HIDDEN)
                win = self.main_window(run)
                session = self.session
                session.mouse_move(*win.row(path[0]))
                session.mouse_down(1)
                for row in path[1:]:
                    session.mouse_move(*win.row(row))
                session.mouse_up(1)
                # The moved entry stands at the row released over: a double-click copies it.
                session.click(*win.row(path[-1]), repeat=2)
                moved = order[path[-1]].encode()
                wait_for(lambda: session.window_title(run.wid) == moved, TIMEOUT,
                         what="the caption %r" % moved)
                self.close_and_wait(run)
                self.assertFiles(run, data_bytes(list(order)), SETTINGS_HIDDEN)

    def test_press_under_the_last_entry_then_a_drag_moves_nothing(self):
        rows = [
            # name, row clicked first (None: the first entry, selected at start)
            ("first entry selected", None),
            ("last entry selected", 4),
        ]
        for name, selected in rows:
            with self.subTest(name):
                run = self.run_program(data_bytes(self.ENTRIES), SETTINGS_HIDDEN)
                win = self.main_window(run)
                session = self.session
                if selected is not None:
                    session.click(*win.row(selected))
                # The list fills the panel: two rows' height under the last entry is blank.
                _, height = win.list_rows()
                x, last = win.row(len(self.ENTRIES) - 1)
                session.mouse_move(x, last + 2 * height)
                session.mouse_down(1)
                for row in (4, 3, 2, 1):
                    session.mouse_move(*win.row(row))
                    time.sleep(0.03)  # each position reaches the program as a move of its own
                session.mouse_up(1)
                self.close_and_wait(run)
                self.assertFiles(run, data_bytes(self.ENTRIES), SETTINGS_HIDDEN)


if __name__ == "__main__":
    xdesktop.main()
