"""Desktop suite: the registration dialog, the version dialog and the help button, driven with
xdotool as a user would, with stay-on-top checked in _NET_WM_STATE and the readme page opened
through the desktop's own opener (xdg-open with an XDG default application of the case's own).
Every case ends with the window manager's close and a byte-for-byte check of the files.

Usage: test_dialogs.py <path of mofunekao> [unittest options]   (or MOFUNEKAO=<path>)
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdesktop  # noqa: E402
from xdesktop import (SCREEN_HEIGHT, SCREEN_WIDTH, data_bytes, settings_bytes,  # noqa: E402
                      wait_for)

TIMEOUT = 10.0
ABOVE = "_NET_WM_STATE_ABOVE"
GEOMETRY = (1500, 3000, 6000, 4500)
ENTRIES = ["A", "B", "C"]
REGISTRATION_TITLE = "もふね顔文字 -登録-"
ABOUT_TITLE = "もふね顔文字のﾊﾞｰｼﾞｮﾝ情報"


def setUpModule():
    xdesktop.ProgramCase.start_session()


def tearDownModule():
    xdesktop.ProgramCase.stop_session()


def settings(on_top=False):
    return settings_bytes(*GEOMETRY, 1200, False, on_top)


class DialogCase(xdesktop.ProgramCase):
    def open_dialog(self, run, button, title):
        self.session.click(*self.main_window(run).button(button))
        dialog = self.session.wait_window_titled(title, TIMEOUT, pid=run.proc.pid)
        self.session.activate(dialog)
        return dialog

    def wait_above(self, run, on, what):
        wait_for(lambda: (ABOVE in self.session.wm_state(run.wid)) == on, TIMEOUT,
                 what="%s %s %s" % (ABOVE, "set" if on else "clear", what))

    def assertCopies(self, win, row, text):
        """A double-click on the row copies text: the entry there, seen in the caption. win is
        a MainWindow whose rows were measured while the first row was selected."""
        self.session.click(*win.row(row), repeat=2)
        caption = text.encode("utf-8")
        wait_for(lambda: self.session.window_title(win.wid) == caption, TIMEOUT,
                 what="the caption %r" % caption)


class Registration(DialogCase):
    def test_registered_text_is_added_at_the_selected_position(self):
        # xdotool types characters missing from the keymap by remapping keys on the fly, which
        # loses characters in a Qt program; Japanese is pasted, ASCII typed.
        rows = [
            # name, entries, selected row (None: empty list), input steps, registered text
            ("typed text with an Esc between that does nothing", ENTRIES, 1,
             [("type", "ab"), ("key", "Escape"), ("type", "c")], "abc"),
            ("japanese pasted, then Enter starts a new line", ENTRIES, 0,
             [("paste", "（＾ω＾）ﾉ"), ("key", "Return"), ("type", "x")], "（＾ω＾）ﾉ\r\nx"),
            ("the prompt itself into an empty list", [], None, [],
             "登録したい文字を入力して\r\n登録ボタンでリストに追加できます。"),
        ]
        for name, entries, selected, steps, registered in rows:
            with self.subTest(name):
                data = data_bytes(entries) if entries else None
                run = self.run_program(data, settings())
                win = self.main_window(run)
                if selected is not None:
                    win.list_rows()
                    self.session.click(*win.row(selected))
                dialog = self.open_dialog(run, "新", REGISTRATION_TITLE)
                self.assertDialogPlaced(dialog)
                for kind, value in steps:
                    if kind == "type":
                        self.session.type_text(value)
                    elif kind == "key":
                        self.session.press(value)
                    else:
                        self.session.set_clipboard(value)
                        self.session.press("ctrl+v")
                self.session.press("alt+t")
                self.session.wait_gone(dialog, TIMEOUT, what="the dialog to close on Alt+T")
                at = selected or 0
                if selected is None:
                    win = self.main_window(run)  # the new entry is selected, at the top
                self.assertCopies(win, at, registered)
                self.close_and_wait(run)
                # A file that the program makes is in the system's narrow code page: UTF-8.
                self.assertFiles(run, data_bytes(entries[:at] + [registered] + entries[at:]),
                                 settings())

    def assertDialogPlaced(self, dialog):
        """Top edge at half the screen height, centred horizontally (frame included)."""
        x, y, w, _ = self.session.outer_geometry(dialog)
        self.assertLessEqual(abs(y - SCREEN_HEIGHT / 2), 1, "dialog top %d" % y)
        self.assertLessEqual(abs(x - (SCREEN_WIDTH / 2 - w / 2)), 1, "dialog left %d" % x)

    def test_close_box_adds_nothing_and_resumes_stay_on_top(self):
        data = data_bytes(ENTRIES)
        run = self.run_program(data, settings(on_top=True))
        win = self.main_window(run)
        win.list_rows()
        self.wait_above(run, True, "at start")
        dialog = self.open_dialog(run, "新", REGISTRATION_TITLE)
        self.wait_above(run, False, "while the dialog is open")
        self.session.type_text("typed")
        self.session.press("Escape")
        self.assertTrue(self.session.is_viewable(dialog), "Esc closed the dialog")
        self.session.close_window(dialog)
        self.session.wait_gone(dialog, TIMEOUT, what="the dialog to close on its close box")
        self.wait_above(run, True, "after the dialog closed")
        self.assertCopies(win, 0, "A")  # the first entry is still the first
        self.close_and_wait(run)
        self.assertFiles(run, data, settings(on_top=True))


class About(DialogCase):
    def test_every_way_out_closes_it_and_resumes_stay_on_top(self):
        rows = [
            # name, how the dialog is closed
            ("Return", "Return"),
            ("Escape", "Escape"),
            ("close box", None),
        ]
        for name, key in rows:
            with self.subTest(name):
                run = self.run_program(data_bytes(ENTRIES), settings(on_top=True))
                self.wait_above(run, True, "at start")
                dialog = self.open_dialog(run, "も", ABOUT_TITLE)
                self.wait_above(run, False, "while the dialog is open")
                if key:
                    self.session.press(key)
                else:
                    self.session.close_window(dialog)
                self.session.wait_gone(dialog, TIMEOUT, what="the dialog to close")
                self.wait_above(run, True, "after the dialog closed")
                self.close_and_wait(run)
                self.assertFiles(run, data_bytes(ENTRIES), settings(on_top=True))


    def test_it_opens_centred_on_the_screen(self):
        run = self.run_program(data_bytes(ENTRIES), settings())
        dialog = self.open_dialog(run, "も", ABOUT_TITLE)
        x, y, w, h = self.session.outer_geometry(dialog)
        self.session.press("Return")
        self.session.wait_gone(dialog, TIMEOUT, what="the dialog to close")
        self.close_and_wait(run)
        self.assertFiles(run, data_bytes(ENTRIES), settings())
        # The frame's centre on the screen's centre, to the pixel.
        self.assertLessEqual(abs(x + w / 2 - SCREEN_WIDTH / 2), 1,
                             "frame from x %d, %d wide" % (x, w))
        self.assertLessEqual(abs(y + h / 2 - SCREEN_HEIGHT / 2), 1,
                             "frame from y %d, %d high" % (y, h))


class Help(DialogCase):
    def click_help_and_answer_the_message(self, run):
        """Clicks ? and closes with Enter the message box the program shows in place of help."""
        self.session.click(*self.main_window(run).button("?"))
        box = self.session.wait_window_titled("もふね顔文字", TIMEOUT, pid=run.proc.pid)
        self.session.activate(box)
        self.session.press("Return")
        self.session.wait_gone(box, TIMEOUT, what="the message box to close")

    def desktop_env(self):
        """HOME and XDG directories of the case's own, with text/html opened by a script that
        records what it was given: the desktop's opener (xdg-open) finds it as the default
        application, as it would a browser."""
        home = tempfile.mkdtemp(prefix="mofune-home-")
        self.addCleanup(shutil.rmtree, home, True)
        record = os.path.join(home, "opened.txt")
        script = os.path.join(home, "record.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % record)
        os.chmod(script, 0o755)
        apps = os.path.join(home, ".local", "share", "applications")
        os.makedirs(apps)
        os.makedirs(os.path.join(home, ".config"))
        with open(os.path.join(apps, "mofune-record.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Record\nExec=%s %%f\n"
                    "MimeType=text/html;\nNoDisplay=true\n" % script)
        env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
               "XDG_CONFIG_DIRS": os.path.join(home, "etc-xdg"), "XDG_DATA_DIRS": "/usr/share",
               "XDG_CURRENT_DESKTOP": "", "DESKTOP_SESSION": ""}
        subprocess.run(["xdg-mime", "default", "mofune-record.desktop", "text/html"],
                       env=self.session.env(**env), check=True, timeout=30)
        return env, record

    def test_without_help_files_the_message_is_shown(self):
        data = data_bytes(ENTRIES)
        run = self.run_program(data, settings())
        self.click_help_and_answer_the_message(run)
        self.close_and_wait(run)
        self.assertFiles(run, data, settings())

    def test_readme_is_handed_to_the_desktop_opener(self):
        if shutil.which("xdg-open") is None or shutil.which("xdg-mime") is None:
            self.skipTest("xdg-utils is not installed")
        env, record = self.desktop_env()
        data = data_bytes(ENTRIES)
        run = xdesktop.ProgramRun(self.session, self.binary, data=data, settings=settings(),
                                  env=env)
        self.addCleanup(run.cleanup)
        readme = run.path("readme.html")
        with open(readme, "w") as f:
            f.write("<!DOCTYPE html><title>help</title>\n")
        run.start()
        run.wait_window()
        self.session.activate(run.wid)
        self.session.click(*self.main_window(run).button("?"))

        def recorded():
            if not os.path.exists(record):
                return None
            with open(record) as f:
                text = f.read()
            return text if text.endswith("\n") else None
        self.assertEqual(wait_for(recorded, TIMEOUT, what="the opener to be started"),
                         readme + "\n")
        self.assertEqual([w for w in self.session.visible_windows(run.proc.pid) if w != run.wid],
                         [], "a window besides the main window")
        self.close_and_wait(run)
        self.assertFiles(run, data, settings())

    # What xdg-open tries, in this order, when no application is the default for text/html.
    FALLBACK_BROWSERS = ("x-www-browser", "firefox", "iceweasel", "seamonkey", "mozilla",
                         "epiphany", "konqueror", "chromium", "chromium-browser",
                         "google-chrome", "www-browser", "links2", "elinks", "links", "lynx",
                         "w3m")

    def test_readme_that_no_program_opens_shows_a_message(self):
        if shutil.which("xdg-open") is None:
            self.skipTest("xdg-utils is not installed")
        path = "/usr/bin:/bin"
        if any(shutil.which(b, path=path) for b in self.FALLBACK_BROWSERS):
            self.skipTest("a browser is installed: xdg-open would find it")
        # A desktop of the case's own with no application for text/html and no $BROWSER.
        home = tempfile.mkdtemp(prefix="mofune-home-")
        self.addCleanup(shutil.rmtree, home, True)
        env = {"HOME": home, "PATH": path, "BROWSER": "", "XDG_CURRENT_DESKTOP": "",
               "DESKTOP_SESSION": "", "XDG_CONFIG_HOME": os.path.join(home, "config"),
               "XDG_DATA_HOME": os.path.join(home, "data"),
               "XDG_CONFIG_DIRS": os.path.join(home, "etc"),
               "XDG_DATA_DIRS": os.path.join(home, "share")}
        data = data_bytes(ENTRIES)
        run = xdesktop.ProgramRun(self.session, self.binary, data=data, settings=settings(),
                                  env=env)
        self.addCleanup(run.cleanup)
        with open(run.path("readme.html"), "w") as f:
            f.write("<!DOCTYPE html><title>help</title>\n")
        run.start()
        run.wait_window()
        self.session.activate(run.wid)
        self.click_help_and_answer_the_message(run)
        self.close_and_wait(run)
        self.assertIn("no method available", run.output())
        self.assertFiles(run, data, settings())


if __name__ == "__main__":
    xdesktop.main()
