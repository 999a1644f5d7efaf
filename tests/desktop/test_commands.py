"""Desktop suite: the entry commands, stay-on-top and the splitter with real peers.

The copy goes to the real clipboard and is read back with xclip; G takes what xclip put there;
W is checked in _NET_WM_STATE; the splitter is dragged with xdotool. Every case ends with the
window manager's close and a byte-for-byte check of the files the program wrote.

Usage: test_commands.py <path of mofunekao> [unittest options]   (or MOFUNEKAO=<path>)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesktop  # noqa: E402
from xdesktop import (CAPTION, SPLITTER_HEIGHT, TWIPS_PER_PIXEL, data_bytes,  # noqa: E402
                      first_layout, settings_bytes, twips_to_pixels, wait_for)

ABOVE = "_NET_WM_STATE_ABOVE"
MESSAGE_TIMEOUT = 10.0

# Window geometry of the cases, in twips: top, left, height, width.
GEOMETRY = (1500, 3000, 6000, 4500)
# With the sub-window hidden the first layout leaves its height alone, so a close writes these
# settings back unchanged.
SETTINGS_HIDDEN = settings_bytes(*GEOMETRY, 1200, False, False)


def setUpModule():
    xdesktop.ProgramCase.start_session()


def tearDownModule():
    xdesktop.ProgramCase.stop_session()


class Copy(xdesktop.ProgramCase):
    LONG = "あ" * 99 + "😀" + "い" * 50  # the 100th character lies outside the BMP
    ENTRIES = [
        "(´・ω・`)",
        "（＾ω＾）ﾉ",
        "　 ∧＿∧\r\n　（　´∀｀）\r\n　（　　　　）",
        LONG,
        "a\nb",
    ]

    def assertCopied(self, run, text):
        session = self.session
        # X programs end lines with LF: a CR LF of the entry reaches them as LF.
        on_clipboard = text.replace("\r\n", "\n").encode("utf-8")
        wait_for(lambda: session.clipboard_bytes() == on_clipboard, MESSAGE_TIMEOUT,
                 what="the entry on the clipboard")
        caption = "".join(list(text)[:100]).encode("utf-8")  # characters, not UTF-16 units
        wait_for(lambda: session.window_title(run.wid) == caption, MESSAGE_TIMEOUT,
                 what="the caption %r" % caption)

    def test_double_click_and_enter_copy_the_entry_and_set_the_caption(self):
        data = data_bytes(self.ENTRIES)
        run = self.run_program(data, SETTINGS_HIDDEN)
        session = self.session
        self.assertEqual(session.window_title(run.wid), CAPTION.encode("utf-8"))
        win = self.main_window(run)
        win.list_rows()  # measured while the first entry is selected
        steps = [
            # name, the entry's row, how it is copied
            ("double-click on an entry that was not selected", 1, "double-click"),
            ("enter on a multi-line entry", 2, "Return"),
            ("ctrl+enter on a long entry", 3, "ctrl+Return"),
            ("enter on an entry with a lone LF", 4, "Return"),
        ]
        for name, row, how in steps:
            with self.subTest(name):
                session.set_clipboard("before the copy")
                if how == "double-click":
                    session.click(*win.row(row), repeat=2)
                else:
                    session.click(*win.row(row))
                    session.press(how)
                self.assertCopied(run, self.ENTRIES[row])
        self.close_and_wait(run)
        self.assertFiles(run, data, SETTINGS_HIDDEN)

    def test_copying_an_empty_entry_empties_the_caption(self):
        data = data_bytes(["", "x"])
        run = self.run_program(data, SETTINGS_HIDDEN)
        self.session.set_clipboard("before the copy")
        self.session.click(*self.main_window(run).row(0), repeat=2)
        wait_for(lambda: self.session.clipboard_bytes() == b"", MESSAGE_TIMEOUT,
                 what="the empty entry on the clipboard")
        wait_for(lambda: self.session.window_title(run.wid) != CAPTION.encode("utf-8"),
                 MESSAGE_TIMEOUT, what="the caption to change")
        self.assertEqual(self.session.window_title(run.wid), b"")
        self.close_and_wait(run)
        self.assertFiles(run, data, SETTINGS_HIDDEN)


class Take(xdesktop.ProgramCase):
    ENTRIES = ["A", "B", "C", "D", "E"]

    def test_g_adds_the_clipboard_text_at_the_selection(self):
        rows = [
            # name, clipboard bytes (UTF8_STRING), selected row
            ("japanese text above the first entry", "（＾ω＾）ﾉ".encode(), 0),
            ("several lines with CR LF", "　 ∧＿∧\r\n　（　´∀｀）".encode(), 2),
            ("an X program's LF, stored as CR LF, above the last entry", "ひとつ\nふたつ".encode(), 4),
        ]
        for name, clip, row in rows:
            with self.subTest(name):
                run = self.run_program(data_bytes(self.ENTRIES), SETTINGS_HIDDEN)
                win = self.main_window(run)
                self.session.click(*win.row(row))
                self.session.set_clipboard(clip)
                self.session.click(*win.button("G"))
                # The new entry stands at the selected row: a double-click there copies it.
                self.session.click(*win.row(row), repeat=2)
                text = clip.decode("utf-8").replace("\r\n", "\n").replace("\n", "\r\n")
                wait_for(lambda: self.session.window_title(run.wid) == text.encode(),
                         MESSAGE_TIMEOUT, what="the new entry's caption")
                self.close_and_wait(run)
                expected = self.ENTRIES[:row] + [text] + self.ENTRIES[row:]
                self.assertFiles(run, data_bytes(expected), SETTINGS_HIDDEN)

    def test_g_with_only_a_picture_shows_the_message_and_changes_nothing(self):
        data = data_bytes(self.ENTRIES)
        run = self.run_program(data, SETTINGS_HIDDEN)
        session = self.session
        session.click(*self.main_window(run).row(1))
        session.set_clipboard_image(xdesktop.png_bytes())
        self.assertNotIn("UTF8_STRING", session.clipboard_targets())
        session.click(*self.main_window(run).button("G"))
        box = session.wait_window_titled("ClipBoardより取得失敗", pid=run.proc.pid)
        session.activate(box)
        session.press("Return")
        session.wait_gone(box, MESSAGE_TIMEOUT, what="the message box to close")
        self.assertEqual(session.window_title(run.wid), CAPTION.encode("utf-8"))
        self.close_and_wait(run)
        self.assertFiles(run, data, SETTINGS_HIDDEN)


class KeyboardReorder(xdesktop.ProgramCase):
    ENTRIES = ["(´・ω・`)", "（＾ω＾）ﾉ", "　 ∧＿∧\r\n　（　´∀｀）", "ヽ(・∀・)ﾉ"]

    def test_alt_arrows_move_the_selected_entry(self):
        run = self.run_program(data_bytes(self.ENTRIES), SETTINGS_HIDDEN)
        session = self.session
        session.click(*self.main_window(run).row(1))
        session.press("alt+Down", "alt+Down", "alt+Up", "alt+Up", "alt+Up")
        # The selection went with the entry: Enter copies it.
        session.set_clipboard("before the copy")
        session.press("Return")
        moved = self.ENTRIES[1]
        wait_for(lambda: session.clipboard_bytes() == moved.encode("utf-8"), MESSAGE_TIMEOUT,
                 what="the moved entry on the clipboard")
        self.close_and_wait(run)
        e = self.ENTRIES
        self.assertFiles(run, data_bytes([e[1], e[0], e[2], e[3]]), SETTINGS_HIDDEN)


class StayOnTop(xdesktop.ProgramCase):
    def test_w_switches_above_without_moving_the_window(self):
        rows = [
            # name, line 7 at start, clicks on W
            ("off, one click", False, 1),
            ("on from the settings file, one click", True, 1),
            ("off, two clicks", False, 2),
        ]
        for name, on_at_start, clicks in rows:
            with self.subTest(name):
                run = self.run_program(data_bytes(["x"]), settings_bytes(*GEOMETRY, 1200, False,
                                                                         on_at_start))
                session = self.session
                state = on_at_start
                wait_for(lambda: (ABOVE in session.wm_state(run.wid)) == state, MESSAGE_TIMEOUT,
                         what="_NET_WM_STATE_ABOVE %s at start" % ("set" if state else "clear"))
                before = session.window_geometry(run.wid)
                for _ in range(clicks):
                    session.click(*self.main_window(run).button("W"))
                    state = not state
                    wait_for(lambda: (ABOVE in session.wm_state(run.wid)) == state,
                             MESSAGE_TIMEOUT,
                             what="_NET_WM_STATE_ABOVE %s" % ("set" if state else "cleared"))
                    self.assertEqual(session.window_geometry(run.wid), before,
                                     "the window moved or changed size")
                self.close_and_wait(run)
                self.assertFiles(run, data_bytes(["x"]),
                                 settings_bytes(*GEOMETRY, 1200, False, state))


class Splitter(xdesktop.ProgramCase):
    SUB_HEIGHT = 1200

    def test_dragging_the_splitter_writes_the_new_sub_window_height(self):
        rows = [
            # name, button, pointer moves in pixels from the press (each one a move of its own)
            ("down by 20 pixels", 1, [20]),
            ("up by 60 pixels in three moves", 1, [-20, -40, -60]),
            ("a move beyond the lower bound keeps the last accepted top", 1, [10, 400]),
            ("a move beyond the upper bound keeps the last accepted top", 1, [-10, -400]),
            ("the right button moves nothing", 3, [20]),
        ]
        for name, button, moves in rows:
            with self.subTest(name):
                self.drag_case(button, moves)

    def drag_case(self, button, moves):
        run = self.run_program(data_bytes(["A", "B"]),
                               settings_bytes(*GEOMETRY, self.SUB_HEIGHT, True, False))
        session = self.session
        win = self.main_window(run)
        panel, top, _, sub_height, shown = first_layout(win.client_height, self.SUB_HEIGHT, True)
        self.assertTrue(shown)
        line = xdesktop.on_grid(SPLITTER_HEIGHT)
        panel_y = win.y + twips_to_pixels(xdesktop.PANEL_TOP)
        x = win.x + 40

        # The bar's top edge follows the pointer: each move adds the pointer's offset from the
        # bar's top as the program sees it, that is from where the bar's top lands on the pixel
        # grid; a move is taken only while the top stays strictly inside the bounds.
        pressed_at = panel_y + twips_to_pixels(top)
        session.mouse_move(x, pressed_at)
        session.mouse_down(button)
        for dy in moves:
            pointer = pressed_at + dy
            session.mouse_move(x, pointer)
            if button != 1:
                continue
            c = top + (pointer - panel_y - twips_to_pixels(top)) * TWIPS_PER_PIXEL
            if xdesktop.LEAST_LIST_HEIGHT < c < panel - line - xdesktop.LEAST_SUB_HEIGHT:
                top = c
                # Each move must reach the program before the next: X merges waiting moves.
                bar_y = panel_y + twips_to_pixels(top)
                wait_for(lambda: session.pixels(run.wid).pixel(x - win.x, bar_y - win.y)
                         == (0, 0, 0), MESSAGE_TIMEOUT, what="the black bar at y %d" % bar_y)
        session.mouse_up(button)
        if button == 1:
            sub_height = panel - top - line
        self.close_and_wait(run)
        self.assertFiles(run, data_bytes(["A", "B"]),
                         settings_bytes(*GEOMETRY, sub_height, True, False))


if __name__ == "__main__":
    xdesktop.main()
