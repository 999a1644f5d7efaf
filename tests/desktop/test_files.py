"""Desktop suite: what the real program leaves in kao.txt and mofunekao.ini.

Each case starts the built mofunekao in a fresh program directory under a private Xvfb with
openbox, lets it show its window, ends it (the window manager's close or a signal) and compares
both files byte for byte with what the program must have written.

Usage: test_files.py <path of mofunekao> [unittest options]   (or MOFUNEKAO=<path>)
"""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesktop  # noqa: E402
from xdesktop import SEPARATOR, crlf_lines, settings_bytes  # noqa: E402


# Layout constants of the main window, in twips.
DESIGN_CLIENT_WIDTH = 4095
DESIGN_CLIENT_HEIGHT = 4350
LEAST_SUB_HEIGHT = 600


def setUpModule():
    xdesktop.ProgramCase.start_session()


def tearDownModule():
    xdesktop.ProgramCase.stop_session()


def fixed_top():
    return xdesktop.SCREEN_HEIGHT_TWIPS / 2


def fixed_left(width):
    return xdesktop.SCREEN_WIDTH_TWIPS / 2 - width / 2


def sub_height_after_first_layout(bunkatsu, shown, outer_height, frame_vertical):
    """Sub-window height (and shown state) once start-up has laid out the panel (see
    xdesktop.first_layout)."""
    _, _, _, sub, shown = xdesktop.first_layout(outer_height - frame_vertical, bunkatsu, shown)
    return sub, shown


class DesktopCase(xdesktop.ProgramCase):
    def frame_twips(self, run):
        left, right, top, bottom = self.session.frame_extents(run.wid)
        t = xdesktop.TWIPS_PER_PIXEL
        return left * t, right * t, top * t, bottom * t

    def assertWindowAt(self, geometry, top, left, height, width):
        """The window's frame (outer geometry in pixels) stands where the settings say, to the
        pixel."""
        x, y, w, h = geometry
        t = xdesktop.TWIPS_PER_PIXEL
        for name, px, twips in (("top", y, top), ("left", x, left), ("height", h, height),
                                ("width", w, width)):
            self.assertLessEqual(abs(px - twips / t), 1.0,
                                 "outer %s %d px, expected %s twips" % (name, px, twips))


class FirstStart(DesktopCase):
    def test_first_start_writes_empty_data_and_placed_geometry(self):
        run = self.run_program()
        self.assertEqual(self.session.window_name(run.wid), xdesktop.CAPTION)
        fl, fr, ft, fb = self.frame_twips(run)
        _, _, cw, ch = self.session.client_geometry(run.wid)
        t = xdesktop.TWIPS_PER_PIXEL
        self.assertEqual((cw * t, ch * t), (DESIGN_CLIENT_WIDTH, DESIGN_CLIENT_HEIGHT),
                         "client area of the design size")
        width = DESIGN_CLIENT_WIDTH + fl + fr
        height = DESIGN_CLIENT_HEIGHT + ft + fb
        top, left = fixed_top(), fixed_left(width)
        geometry = self.session.outer_geometry(run.wid)
        self.close_and_wait(run)

        self.assertFileBytes(run, xdesktop.DATA_FILE, b"")
        self.assertFileBytes(run, xdesktop.SETTINGS_FILE,
                             settings_bytes(top, left, height, width, 600, False, False))
        self.assertEqual(run.leftovers(), [])
        self.assertWindowAt(geometry, top, left, height, width)


def cp932_entries():
    return [
        "(´・ω・`)",
        "\\(^o^)/",  # 0x5C, shown as a yen sign on Japanese systems
        "＼(^o^)／",
        "ソ表能",  # second bytes 0x5C
        "～－∥￢①ｶﾞ",
        "　 ∧＿∧\r\n　（　´∀｀）\r\n　（　　　　）",
        "",
        "last",
    ]


def data_bytes(entries, encoding="utf-8"):
    text = "".join(e + "\r\n" + SEPARATOR + "\r\n" for e in entries)
    return text.encode(encoding)


class RoundTrip(DesktopCase):
    ROWS = [
        # name, stay-on-top flag (line 7)
        ("sub-window hidden", False),
        ("stay on top", True),
    ]

    def test_cp932_files_come_back_unchanged(self):
        data = data_bytes(cp932_entries(), "cp932")
        with self.assertRaises(UnicodeDecodeError, msg="the fixture must not be valid UTF-8"):
            data.decode("utf-8")
        self.assertIn(b"\\(^o^)/", data)
        for name, on_top in self.ROWS:
            with self.subTest(name):
                settings = settings_bytes(1500, 3000, 5250, 4500, 1200, False, on_top)
                run = self.run_program(data, settings)
                if on_top:
                    xdesktop.wait_for(
                        lambda: "_NET_WM_STATE_ABOVE" in self.session.wm_state(run.wid), 5,
                        what="_NET_WM_STATE_ABOVE")
                geometry = self.session.outer_geometry(run.wid)
                self.close_and_wait(run)
                self.assertFileBytes(run, xdesktop.DATA_FILE, data)
                self.assertFileBytes(run, xdesktop.SETTINGS_FILE, settings)
                self.assertWindowAt(geometry, 1500, 3000, 5250, 4500)


class DataFileRows(DesktopCase):
    SEP = SEPARATOR.encode("utf-8")
    ROWS = [
        # name, kao.txt as found, kao.txt as written back
        ("empty file", b"", b""),
        # The empty entry is written as an empty line before its separator.
        ("multi-line and empty entries",
         crlf_lines("a", SEP, "b", "c", SEP, SEP), crlf_lines("a", SEP, "b", "c", SEP, "", SEP)),
        ("empty entry as written", crlf_lines("a", SEP, "", SEP), crlf_lines("a", SEP, "", SEP)),
        ("leading empty lines dropped", crlf_lines("", "", "x", SEP), crlf_lines("x", SEP)),
        ("trailing empty line kept", crlf_lines("x", "", SEP), crlf_lines("x", "", SEP)),
        # Text after the last separator: test_safety.py, with its message and its backup.
        ("separator with a trailing blank is text",
         crlf_lines("a", SEP + b" ", "b", SEP), crlf_lines("a", SEP + b" ", "b", SEP)),
        ("lone CR comes back as CR LF",
         b"a\rb\r" + SEP + b"\r", crlf_lines("a", "b", SEP)),
        ("lone LF stays", crlf_lines("a\nb", SEP), crlf_lines("a\nb", SEP)),
        ("last line without line end", crlf_lines("x") + SEP, crlf_lines("x", SEP)),
        ("japanese text", crlf_lines("（＾ω＾）", "ﾍ(ﾟ∀ﾟﾍ)", SEP),
         crlf_lines("（＾ω＾）", "ﾍ(ﾟ∀ﾟﾍ)", SEP)),
    ]

    def test_data_file_rows(self):
        for name, found, written in self.ROWS:
            with self.subTest(name):
                run = self.run_program(found)
                self.close_and_wait(run)
                self.assertFileBytes(run, xdesktop.DATA_FILE, written)


class LargeDataFile(DesktopCase):
    def test_read_on_threads_before_qt_starts_and_written_back(self):
        # Over a megabyte: read in pieces on several threads, from the top of main on, and
        # written on several. Qt must still take the program's own first thread for its main
        # thread. In CP932 the threads meet the code tables before any of them is filled.
        entries = ["（＾ω＾）%d\r\n　∧＿∧" % i for i in range(40000)]
        for encoding in ("utf-8", "cp932"):
            with self.subTest(encoding):
                data = data_bytes(entries, encoding)
                self.assertGreater(len(data), 1024 * 1024)
                run = self.run_program(data)
                self.close_and_wait(run)
                self.assertNotIn("main() thread", run.output())
                self.assertFileBytes(run, xdesktop.DATA_FILE, data)


class SettingsRows(DesktopCase):
    def test_out_of_range_height_and_sub_height(self):
        # Line 3 below 100 gives the height 4000. Line 5 above the panel's height (the
        # panel is under 3500 twips high in a window 4000 high) hands 600 to the first layout.
        rows = [
            # name, line 5, line 6
            ("sub-window shown", 3500, True),
            ("sub-window hidden", 3500, False),
            ("zero sub-window height hides it", 0, True),
        ]
        for name, line5, line6 in rows:
            with self.subTest(name):
                found = crlf_lines("1500", "3000", "99", "4500", str(line5), str(line6), "False")
                run = self.run_program(settings=found)
                _, _, ft, fb = self.frame_twips(run)
                panel_limit = xdesktop.first_layout(4000 - (ft + fb), 0, False)[0]
                bunkatsu = 600 if line5 > panel_limit else line5
                sub, shown = sub_height_after_first_layout(bunkatsu, line6, 4000, ft + fb)
                geometry = self.session.outer_geometry(run.wid)
                self.close_and_wait(run)
                self.assertFileBytes(run, xdesktop.SETTINGS_FILE,
                                     settings_bytes(1500, 3000, 4000, 4500, sub, shown, False))
                self.assertWindowAt(geometry, 1500, 3000, 4000, 4500)

    def test_four_line_file_keeps_size_and_places_window(self):
        found = crlf_lines("300", "450", "6000", "5000")
        run = self.run_program(settings=found)
        top, left = fixed_top(), fixed_left(5000)
        geometry = self.session.outer_geometry(run.wid)
        self.close_and_wait(run)
        self.assertFileBytes(run, xdesktop.SETTINGS_FILE,
                             settings_bytes(top, left, 6000, 5000, 600, False, False))
        self.assertWindowAt(geometry, top, left, 6000, 5000)


class Reachable(DesktopCase):
    def test_stored_window_off_the_screen_is_moved_onto_it(self):
        # Each line is accepted by itself; the window is then moved wholly onto the screen, its
        # size kept, and the close writes where it stood. With the sub-window hidden the first
        # layout leaves line 5 alone.
        rows = [
            # name, environment, stored top and left, where the window goes, checked on screen
            ("top and left equal to the screen's size", {}, (15360, 19200), (9360, 14200), True),
            ("bottom edge below a screen scaled to 200 %", {"QT_SCALE_FACTOR": "2"},
             (5000, 1000), (1680, 1000), False),
        ]
        for name, env, (top, left), (new_top, new_left), on_screen in rows:
            with self.subTest(name):
                found = settings_bytes(top, left, 6000, 5000, 1200, False, False)
                run = self.run_program(settings=found, env=env)
                geometry = self.session.outer_geometry(run.wid)
                self.close_and_wait(run)
                self.assertFileBytes(run, xdesktop.SETTINGS_FILE,
                                     settings_bytes(new_top, new_left, 6000, 5000, 1200, False,
                                                    False))
                if on_screen:
                    self.assertWindowAt(geometry, new_top, new_left, 6000, 5000)


class RepeatedStarts(DesktopCase):
    def test_each_close_writes_back_what_the_start_read(self):
        # A shown sub-window: each first layout used to add a twip to line 5, so that the
        # splitter crept up by a pixel every 15 starts.
        found = settings_bytes(1500, 3000, 6000, 4500, 1200, True, False)
        settings = found
        for start in range(4):
            with self.subTest(start=start):
                run = self.run_program(settings=settings)
                self.close_and_wait(run)
                self.assertFileBytes(run, xdesktop.SETTINGS_FILE, found)
                settings = run.read(xdesktop.SETTINGS_FILE)


class Signals(DesktopCase):
    SEP = SEPARATOR.encode("utf-8")
    # Files that a close writes differently from how they were found, so that a write shows.
    DATA = crlf_lines("", "x", SEP)
    DATA_WRITTEN = crlf_lines("x", SEP)
    SETTINGS = crlf_lines("1500", "3000", "5250", "4500", "1200", "False", "False", "extra")
    SETTINGS_WRITTEN = settings_bytes(1500, 3000, 5250, 4500, 1200, False, False)

    def test_polite_signals_save_like_a_close(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(sig.name):
                run = self.run_program(self.DATA, self.SETTINGS)
                run.send_signal(sig)
                run.wait_exit()
                self.assertFileBytes(run, xdesktop.DATA_FILE, self.DATA_WRITTEN)
                self.assertFileBytes(run, xdesktop.SETTINGS_FILE, self.SETTINGS_WRITTEN)

    def test_sigkill_leaves_both_files(self):
        run = self.run_program(self.DATA, self.SETTINGS)
        run.send_signal(signal.SIGKILL)
        self.assertEqual(run.wait_exit(), -signal.SIGKILL)
        self.assertFileBytes(run, xdesktop.DATA_FILE, self.DATA)
        self.assertFileBytes(run, xdesktop.SETTINGS_FILE, self.SETTINGS)


if __name__ == "__main__":
    xdesktop.main()
