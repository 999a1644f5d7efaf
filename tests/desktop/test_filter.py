"""Desktop suite: typing into the list finds entries, on the real program.

Latin keys and kana (half-width, full-width, hiragana) are typed with xdotool, the kana as
Unicode keysyms, as a kana keyboard or an input method's key events deliver them. What an input
method commits is tested in-process (tests/main/tst_filter.cpp) and here through a real one:
romaji typed into fcitx5 with Mozc (inputmethod.py), committed as hiragana. Enter copies the selected match, so the clipboard tells which entry the filter
selected. Every command while filtered is compared with the same command unfiltered: the data
files must be the same bytes.

Usage: test_filter.py <path of mofunekao> [unittest options]   (or MOFUNEKAO=<path>)
"""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesktop  # noqa: E402
import inputmethod  # noqa: E402
import test_drops  # noqa: E402
from xdesktop import data_bytes, first_layout, settings_bytes, wait_for  # noqa: E402

TIMEOUT = 10.0
KEYMAP_SETTLE = 0.5  # seconds
GEOMETRY = (1500, 3000, 6000, 4500)
SETTINGS = settings_bytes(*GEOMETRY, 1200, False, False)
SETTINGS_SUB_SHOWN = settings_bytes(*GEOMETRY, 1200, True, False)
REGISTRATION_TITLE = "もふね顔文字 -登録-"

ENTRIES = [
    "(^o^)",
    "(´・ω・`)ｼｮﾎﾞｰﾝ",
    "Www",
    "しょぼーん",
    "ｗ(ﾟдﾟ)ｗ",
    "上の行\r\nショボーン(´・ω・`)",
    "（＾ω＾）",
]


def setUpModule():
    xdesktop.ProgramCase.start_session()


def tearDownModule():
    xdesktop.ProgramCase.stop_session()


class FilterCase(xdesktop.ProgramCase):
    def start(self, entries=ENTRIES, settings=SETTINGS):
        run = self.run_program(data_bytes(entries), settings)
        win = self.main_window(run)
        win.list_rows()  # drawn, first entry selected, the list has the keyboard
        return run, win

    def type(self, text):
        # One key at a time and slowly: xdotool maps a keysym missing from the keymap onto a
        # spare key first, and a quick next key would meet the old mapping. The program takes
        # the keymap changes after the keys; until it has, a click can overtake them.
        for ch in text:
            if ch.isascii():
                self.session.tool(["xdotool", "type", "--delay", "60", ch])
            else:
                self.session.tool(["xdotool", "key", "--delay", "120", "U%04X" % ord(ch)])
        if not text.isascii():
            time.sleep(KEYMAP_SETTLE)

    def assertSelected(self, run, text, what):
        """Enter copies the selected entry: the clipboard shows which one it is."""
        session = self.session
        session.set_clipboard("before")
        session.press("Return")
        expected = text.replace("\r\n", "\n").encode("utf-8")
        wait_for(lambda: session.clipboard_bytes() == expected, TIMEOUT,
                 what="%s on the clipboard (%r)" % (what, text))


class Typing(FilterCase):
    def test_typed_text_selects_the_first_match_and_esc_keeps_it(self):
        rows = [
            # name, typed, the first match
            ("Latin, case folded", "wWW", "Www"),
            ("half-width kana", "ｼｮﾎﾞｰﾝ", ENTRIES[1]),
            ("full-width katakana finds half-width", "ショボーン", ENTRIES[1]),
            ("hiragana past the first line", "しょぼーん(", ENTRIES[5]),
            ("a full-width letter", "Ｗ", "Www"),
        ]
        for name, typed, first in rows:
            with self.subTest(name):
                run, win = self.start()
                self.type(typed)
                self.assertSelected(run, first, "the first match")
                # Esc: every entry again, the selection on the same entry.
                self.session.press("Escape")
                self.session.press("Down")
                following = ENTRIES[ENTRIES.index(first) + 1]
                self.assertSelected(run, following, "the entry after it in the whole list")
                self.close_and_wait(run)
                self.assertFiles(run, data_bytes(ENTRIES), SETTINGS)

    def test_backspace_widens_the_filter(self):
        run, win = self.start()
        self.type("ωx")
        self.session.press("BackSpace")
        self.assertSelected(run, ENTRIES[1], "the first entry holding ω")
        self.session.press("Down")
        self.assertSelected(run, ENTRIES[5], "the second entry holding ω")
        self.close_and_wait(run)
        self.assertFiles(run, data_bytes(ENTRIES), SETTINGS)


class TitleSpy:
    """Every caption the window shows from now on, in order (xprop -spy)."""

    def __init__(self, case, wid):
        self._proc = subprocess.Popen(
            ["xprop", "-spy", "-notype", "-id", str(wid), "_NET_WM_NAME"],
            env=case.session.env(LC_ALL="C.UTF-8"), stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        case.addCleanup(self._stop)
        self._first = self._proc.stdout.readline()  # the caption now: xprop is listening

    def _stop(self):
        if self._proc.poll() is None:
            self._proc.terminate()
            self._proc.wait(5)
        self._proc.stdout.close()

    def captions(self):
        """The captions seen so far, as xprop quotes them; ends the spying."""
        self._proc.terminate()
        self._proc.wait(5)
        lines = (self._first + self._proc.stdout.read()).decode("utf-8").splitlines()
        return [line.partition(" = ")[2] for line in lines]


class InputMethodCommit(FilterCase):
    """What fcitx5 with Mozc commits filters the list; the key that commits stays with it."""

    @classmethod
    def setUpClass(cls):
        reason = inputmethod.missing()
        if reason:
            raise unittest.SkipTest(reason)
        cls.im = inputmethod.InputMethod(cls.session).start()

    @classmethod
    def tearDownClass(cls):
        cls.im.stop()

    def test_committed_hiragana_finds_every_kana_form_and_esc_clears(self):
        session = self.session
        run = self.run_program(data_bytes(ENTRIES), SETTINGS, env=self.im.program_env())
        self.main_window(run).list_rows()
        titles = TitleSpy(self, run.wid)
        self.im.switch_on()
        self.type("shobo-nn")
        session.press("Return")  # Mozc commits しょぼーん
        # The matches: ｼｮﾎﾞｰﾝ, しょぼーん and ショボーン, the first one selected.
        session.press("Down")
        self.assertSelected(run, ENTRIES[3], "the second match")
        session.press("Down")
        self.assertSelected(run, ENTRIES[5], "the third match")
        session.press("Down")
        self.assertSelected(run, ENTRIES[5], "the third match, the last one")
        session.press("Up", "Up")
        self.assertSelected(run, ENTRIES[1], "the first match, the first one")
        # The Return that committed copied nothing: the first copy is the one after Down.
        self.assertEqual(titles.captions()[:2], ['"%s"' % xdesktop.CAPTION, '"しょぼーん"'])

        session.press("Escape")
        session.press("Down")
        self.assertSelected(run, ENTRIES[2], "the entry after the first match in the whole list")
        self.close_and_wait(run)
        self.assertFiles(run, data_bytes(ENTRIES), SETTINGS)


class Commands(FilterCase):
    def run_commands(self, filtered, select_down, command):
        """Starts, selects an entry (by a filter of ω and Down, or by clicking its row in the
        whole list), runs the command and closes; returns the data file."""
        run, win = self.start(settings=SETTINGS_SUB_SHOWN)
        if filtered:
            self.type("ω")
            for _ in range(select_down):
                self.session.press("Down")
        else:
            positions = [i for i, e in enumerate(ENTRIES) if "ω" in e]
            self.session.click(*win.row(positions[select_down]))
        command(run, win)
        self.close_and_wait(run)
        return run.data()

    def test_each_command_writes_what_it_writes_unfiltered(self):
        session = self.session

        def take(run, win):
            session.set_clipboard("（´ー｀）クリップ".encode())
            session.click(*win.button("G"))

        def delete(run, win):
            session.press("Delete")

        def delete_button(run, win):
            session.click(*win.button("消"))

        def delete_twice(run, win):
            # The second Delete takes the entry that followed in the whole list.
            session.press("Delete")
            session.press("Delete")

        def register(run, win):
            session.click(*win.button("新"))
            dialog = session.wait_window_titled(REGISTRATION_TITLE, TIMEOUT, pid=run.proc.pid)
            session.activate(dialog)
            session.type_text("new")
            session.press("alt+t")
            session.wait_gone(dialog, TIMEOUT, what="the dialog to close on Alt+T")

        def save(run, win):
            _, _, sub_top, sub_height, _ = first_layout(win.client_height, 1200, True)
            session.click(*win.sub_window(sub_top, sub_height))
            session.press("ctrl+End")
            # Keys of the keymap as it stands: a key xdotool first maps onto a spare keycode
            # reaches the program only once it has taken the new keymap, after the click on 保.
            session.press("shift+1", "shift+1")
            session.click(*win.button("保"))

        def drop(run, win):
            proc, centre = test_drops.DropCase.start_source(self, "text", "(・∀・)落とした")
            session.drag(centre, win.row(0), steps=12)
            self.assertEqual(test_drops.DropCase.drop_result(self, proc), "copy")

        rows = [
            # name, which match (Down presses after the first), command
            ("G above the second match", 1, take),
            ("Delete on the second match", 1, delete),
            ("消 on the last match", 2, delete_button),
            ("Delete twice", 0, delete_twice),
            ("新 at the last match", 2, register),
            ("保 on the second match", 1, save),
            ("a drop at the second match", 1, drop),
        ]
        for name, down, command in rows:
            with self.subTest(name):
                if command is drop and not (test_drops.DRAG_SOURCE
                                            and os.access(test_drops.DRAG_SOURCE, os.X_OK)):
                    self.skipTest("no drag source given (MOFUNE_DRAGSOURCE)")
                unfiltered = self.run_commands(False, down, command)
                self.assertNotEqual(unfiltered, data_bytes(ENTRIES))
                filtered = self.run_commands(True, down, command)
                self.assertEqual(filtered, unfiltered)

    def test_a_drag_while_filtered_moves_nothing(self):
        run, win = self.start()
        self.type("ω")
        session = self.session
        session.mouse_move(*win.row(0))
        session.mouse_down(1)
        for row in (1, 2):
            session.mouse_move(*win.row(row))
        session.mouse_up(1)
        self.assertSelected(run, ENTRIES[6], "the match released over")
        self.close_and_wait(run)
        self.assertFiles(run, data_bytes(ENTRIES), SETTINGS)


if __name__ == "__main__":
    xdesktop.main()
