"""Desktop suite: the program as a user meets it on a real desktop.

The keyboard right after start-up (xdotool through XTEST to the focused window, the clipboard
read with xclip), the caption as the window manager shows it, odd stored geometry, line ends at
the clipboard and drop boundary, dark colour schemes (qt6ct) and an installed copy. Every case
ends with a byte-for-byte check of the files the program wrote.

Usage: test_desktop.py <path of mofunekao> [unittest options]   (or MOFUNEKAO=<path>)
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesktop  # noqa: E402
from xdesktop import data_bytes, settings_bytes, wait_for  # noqa: E402

TIMEOUT = 10.0
# Window geometry of the cases, in twips: top, left, height, width; sub-window hidden.
GEOMETRY = (1500, 3000, 6000, 4500)
SETTINGS_HIDDEN = settings_bytes(*GEOMETRY, 1200, False, False)


def setUpModule():
    xdesktop.ProgramCase.start_session()


def tearDownModule():
    xdesktop.ProgramCase.stop_session()


class Keyboard(xdesktop.ProgramCase):
    ENTRIES = ["(´・ω・`)", "(ﾟДﾟ)"]

    def test_enter_and_ctrl_c_right_after_start_copy_the_selected_entry(self):
        data = data_bytes(self.ENTRIES)
        session = self.session
        for keys, entry in ((["Return"], 0), (["Down", "ctrl+c"], 1)):
            with self.subTest(keys=keys):
                session.set_clipboard("before")
                run = self.run_program(data, SETTINGS_HIDDEN)
                session.press(*keys)
                wanted = self.ENTRIES[entry].encode("utf-8")
                wait_for(lambda: session.clipboard_bytes() == wanted, TIMEOUT,
                         what="the entry on the clipboard")
                wait_for(lambda: session.window_title(run.wid) == wanted, TIMEOUT,
                         what="the caption")
                self.close_and_wait(run)
                self.assertFiles(run, data, SETTINGS_HIDDEN)


class Caption(xdesktop.ProgramCase):
    def test_the_caption_shows_the_copied_text_as_it_is(self):
        entries = ["(^[*]^)", "[*][*]"]
        data = data_bytes(entries)
        run = self.run_program(data, SETTINGS_HIDDEN)
        session = self.session
        for keys, entry in ((["Return"], 0), (["Down", "Return"], 1)):
            session.press(*keys)
            wanted = entries[entry].encode("utf-8")
            wait_for(lambda: session.window_title(run.wid) == wanted, TIMEOUT,
                     what="the caption %r" % wanted)
        self.close_and_wait(run)
        self.assertFiles(run, data, SETTINGS_HIDDEN)


class LineEnds(xdesktop.ProgramCase):
    FACE = "　 ∧＿∧\r\n　（　´∀｀）\r\n　（　　　　）"

    def test_copies_reach_x_programs_with_lf_and_lf_comes_back_as_cr_lf(self):
        data = data_bytes([self.FACE, "x"])
        run = self.run_program(data, SETTINGS_HIDDEN)
        session = self.session
        session.press("Return")
        lf = self.FACE.replace("\r\n", "\n").encode("utf-8")
        wait_for(lambda: session.clipboard_bytes() == lf, TIMEOUT, what="the entry with LF")
        # What an X program copies comes in with CR LF; a lone CR stays.
        session.set_clipboard("ひとつ\nふたつ\rみっつ\n")
        session.click(*self.main_window(run).button("G"))
        self.close_and_wait(run)
        self.assertFiles(run, data_bytes(["ひとつ\r\nふたつ\rみっつ\r\n", self.FACE, "x"]),
                         SETTINGS_HIDDEN)


class Geometry(xdesktop.ProgramCase):
    def test_a_stored_height_within_the_frame_still_maps_the_window(self):
        # 150 twips (10 pixels) is less than the title bar: the client area gets one pixel.
        settings = settings_bytes(1500, 3000, 150, 4500, 1200, False, False)
        run = ProgramRunAlive(self, settings)
        wait_for(lambda: self.session.is_viewable(run.wid), TIMEOUT, what="the window mapped")
        self.assertGreaterEqual(self.session.client_geometry(run.wid)[3], 1)
        run.send_signal(signal.SIGTERM)
        self.assertEqual(run.wait_exit(), 0)
        self.assertFileBytes(run, xdesktop.SETTINGS_FILE, settings)


def ProgramRunAlive(case, settings):
    """Starts the program and finds its top-level window, mapped or not."""
    run = xdesktop.ProgramRun(case.session, case.binary, data=b"", settings=settings)
    case.addCleanup(run.cleanup)
    run.start()

    def window():
        ids = case.session.tool(["xdotool", "search", "--pid", str(run.proc.pid), "--name",
                                 "^%s$" % xdesktop.CAPTION], check=False).split()
        return int(ids[0]) if ids else None
    run.wid = wait_for(window, TIMEOUT, what="the window")
    return run


class DarkScheme(xdesktop.ProgramCase):
    """qt6ct's "darker" scheme: light text on dark ground for the theme's own widgets; the
    design's light colours keep their black text."""

    def test_texts_on_the_designs_light_colours_stay_dark(self):
        config = tempfile.mkdtemp(prefix="mofune-qt6ct-")
        self.addCleanup(shutil.rmtree, config, True)
        os.makedirs(os.path.join(config, "qt6ct"))
        with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as f:
            f.write("[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
                    "custom_palette=true\nstyle=Fusion\n")
        data = data_bytes(["(´・ω・`)", "(ﾟДﾟ)"])
        run = self.run_program(data, SETTINGS_HIDDEN,
                               env={"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": config})
        win = self.main_window(run)
        top, height = win.list_rows()
        image = self.session.pixels(run.wid)

        def dark_pixels(x0, y0, x1, y1):
            return sum(1 for y in range(y0, y1) for x in range(x0, x1)
                       if max(image.pixel(x, y)) < 80)
        row_top = top - win.y + height  # the second row, not selected
        self.assertGreater(dark_pixels(2, row_top, win.width // 2, row_top + height), 10,
                           "the unselected row's text is not dark")
        button = xdesktop.twips_to_pixels(xdesktop.BUTTON_SIZE)
        self.assertGreater(dark_pixels(3, 3, button - 3, button - 3), 10,
                           "the 新 button's caption is not dark")
        self.close_and_wait(run)
        self.assertFiles(run, data, SETTINGS_HIDDEN)


class Installed(xdesktop.ProgramCase):
    """What `./mofune.sh run` sets up: the build installed into a prefix of the user's, started
    from its menu entry, its data beside it and not in the build tree."""

    def test_the_menu_entry_starts_the_installed_program_which_keeps_its_data_beside_itself(self):
        build = os.path.dirname(os.path.dirname(os.path.abspath(self.binary)))
        prefix = tempfile.mkdtemp(prefix="mofune-prefix-")
        self.addCleanup(shutil.rmtree, prefix, True)
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(prefix, "share", "applications", "mofunekao.desktop"),
                  encoding="utf-8") as f:
            exec_line = next(l for l in f.read().splitlines() if l.startswith("Exec="))
        program_dir = os.path.join(prefix, "lib", "mofunekao")
        program = exec_line[len("Exec="):].strip('"')
        self.assertEqual(program, os.path.join(program_dir, "mofunekao"))
        self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "metainfo",
                                                    "jp.mofune.mofunekao.metainfo.xml")))
        before = set(os.listdir(os.path.dirname(self.binary)))
        proc = subprocess.Popen([program], cwd=prefix, env=self.session.env(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        wid = self.session.window_of_pid(proc.pid)
        self.session.close_window(wid)
        self.assertEqual(proc.wait(xdesktop.EXIT_TIMEOUT), 0)
        self.assertEqual(sorted(os.listdir(program_dir)),
                         ["install_manifest.txt", "kao.txt", "mofunekao", "mofunekao.ini",
                          "readme.html"])
        self.assertEqual(set(os.listdir(os.path.dirname(self.binary))), before)


class GlyphWidths(xdesktop.ProgramCase):
    """The faces' characters drawn as the design's fixed gothic draws them, in the users' own
    locale (Qt names fonts by their Japanese names there): each as wide as あ, in the list and
    in the sub-window. Each probe ends with a bar, whose right edge shows the text's advance."""

    PROBES = ["ああああ|", "ωωωω|", "ДДДД|", "´´´´|", "¨¨¨¨|", "°°°°|", "××××|"]
    SUB_HEIGHT = 1200
    SETTINGS = settings_bytes(1500, 3000, 6600, 4500, SUB_HEIGHT, True, False)

    @staticmethod
    def right_edge(image, x0, y0, x1, y1):
        """The rightmost column holding a dark pixel in the box, or None."""
        for x in range(x1 - 1, x0 - 1, -1):
            if any(max(image.pixel(x, y)) < 110 for y in range(y0, y1)):
                return x
        return None

    def test_every_face_character_is_as_wide_as_a_kana(self):
        data = data_bytes(self.PROBES)
        run = self.run_program(data, self.SETTINGS)
        win = self.main_window(run)
        top, height = win.list_rows()
        _, _, sub_top, sub_height, _ = xdesktop.first_layout(win.client_height, self.SUB_HEIGHT,
                                                             True)
        sub_y0 = xdesktop.twips_to_pixels(xdesktop.PANEL_TOP + sub_top) + 3
        sub_y1 = xdesktop.twips_to_pixels(xdesktop.PANEL_TOP + sub_top + sub_height) - 3
        right = win.width - 24  # left of the scroll bars
        in_list, in_sub = [], []
        shown = [None]

        def sub_window_changed():
            image = self.session.pixels(run.wid)
            crop = bytes(b for y in range(sub_y0, sub_y1) for b in image.rgb[
                (y * image.width + 2) * 3:(y * image.width + right) * 3])
            if crop == shown[0] or self.right_edge(image, 2, sub_y0, right, sub_y1) is None:
                return None
            shown[0] = crop
            return image
        for i in range(len(self.PROBES)):
            if i:
                self.session.key(run.wid, "Down")
            # The sub-window shows the selected entry; the other rows are drawn unselected.
            image = wait_for(sub_window_changed, TIMEOUT, what="the next entry in the sub-window")
            in_sub.append(self.right_edge(image, 2, sub_y0, right, sub_y1))
            other = (i + 1) % len(self.PROBES)
            row_top = top - win.y + other * height
            in_list.append((other, self.right_edge(image, 2, row_top + 1, right,
                                                   row_top + height - 1)))
        widths_sub = dict(zip(self.PROBES, in_sub))
        widths_list = {self.PROBES[i]: x for i, x in in_list}
        for name, widths in (("list", widths_list), ("sub-window", widths_sub)):
            kana = widths["ああああ|"]
            for probe, x in widths.items():
                with self.subTest(where=name, probe=probe):
                    self.assertIsNotNone(x)
                    self.assertLessEqual(abs(x - kana), 1, "%s ends at %s, ああああ| at %s"
                                         % (probe, x, kana))
        self.close_and_wait(run)
        self.assertFileBytes(run, xdesktop.DATA_FILE, data)


class RowGlyphs(xdesktop.ProgramCase):
    """Each row of the list holds its whole face and nothing of its neighbours', selected or
    not: its pixels are those of the same face drawn alone with the list's font (by
    mofune_drawtext, MOFUNE_DRAWTEXT=<path>). The combining marks of the first come from a
    fallback font whichever Japanese font is used."""

    FACES = ["( ͡° ͜ʖ ͡°)", "(◕‿◕)", "( ﾟДﾟ)", "ʕ•ᴥ•ʔ", "＼(^o^)／"]
    DRAW_TEXT = os.environ.get("MOFUNE_DRAWTEXT")
    # A pixel or two of antialiasing may fall otherwise on the highlight.
    TOLERANCE = 3

    @staticmethod
    def ink(image, x0, y0, x1, y1):
        """The text's pixels in the box, relative to its corner: those nearer the colour
        farthest from the ground (the box's commonest colour) than the ground."""
        grey = lambda p: (p[0] * 299 + p[1] * 587 + p[2] * 114) // 1000
        counts = {}
        for y in range(y0, y1):
            for x in range(x0, x1):
                g = grey(image.pixel(x, y))
                counts[g] = counts.get(g, 0) + 1
        ground = max(counts, key=counts.get)
        text = max(counts, key=lambda g: abs(g - ground))
        return {(x - x0, y - y0) for y in range(y0, y1) for x in range(x0, x1)
                if abs(grey(image.pixel(x, y)) - text) < abs(grey(image.pixel(x, y)) - ground)}

    @staticmethod
    def difference(row, alone):
        """Pixels of the text alone that the row misses or has beside it, at the best vertical
        placement (the left edges of the ink side by side)."""
        if not row or not alone:
            return max(len(row), len(alone))
        dx = min(x for x, _ in row) - min(x for x, _ in alone)
        dy0 = min(y for _, y in row) - min(y for _, y in alone)
        best = len(row) + len(alone)
        for dy in range(dy0 - 40, dy0 + 41):
            matched = sum((x + dx, y + dy) in row for x, y in alone)
            best = min(best, len(alone) - matched + len(row) - matched)
        return best

    def alone(self, face):
        ppm = self.session.tool([self.DRAW_TEXT, face], timeout=30)
        image = xdesktop.Image.from_ppm(ppm)
        return self.ink(image, 0, 0, image.width, image.height)

    def test_each_row_shows_its_face_as_drawn_alone(self):
        if not self.DRAW_TEXT:
            self.skipTest("no text drawer given (MOFUNE_DRAWTEXT)")
        alone = [self.alone(face) for face in self.FACES]
        data = data_bytes(self.FACES)
        run = self.run_program(data, SETTINGS_HIDDEN)
        win = self.main_window(run)
        top, height = win.list_rows()
        right = win.width - 24  # left of the scroll bar
        shown = [None]

        def redrawn():
            image = self.session.pixels(run.wid)
            if image.rgb == shown[0]:
                return None
            shown[0] = image.rgb
            return image
        for selected in range(len(self.FACES)):
            if selected:
                self.session.key(run.wid, "Down")
            image = wait_for(redrawn, TIMEOUT, what="the list redrawn")
            for i, face in enumerate(self.FACES):
                with self.subTest(selected=selected, row=i):
                    row_top = top - win.y + i * height
                    row = self.ink(image, 2, row_top, right, row_top + height)
                    difference = self.difference(row, alone[i])
                    self.assertLessEqual(difference, self.TOLERANCE,
                                         "row %d (%s), %s: %d pixels differ from the face "
                                         "drawn alone" % (i, face, "selected" if i == selected
                                                          else "not selected", difference))
        self.close_and_wait(run)
        self.assertFileBytes(run, xdesktop.DATA_FILE, data)


if __name__ == "__main__":
    xdesktop.main()
