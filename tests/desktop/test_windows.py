"""Desktop smoke suite of the Windows program: the real mofunekao.exe under Wine on the suite's
Xvfb and openbox. Wine draws the program's windows as X windows, bridges the Windows clipboard
to the X one and maps HWND_TOPMOST to _NET_WM_STATE_ABOVE, so the X tools see what a Windows
user would.

    python3 test_windows.py path/to/mofunekao.exe

The exe's own resources (icon, version information, manifest) are read back from its file, the
way Explorer reads them.

Wine runs in a prefix of its own, beside the one in WINEPREFIX (the in-process tests use that
one meanwhile), or in a new one without WINEPREFIX: its wineserver, and the Wine desktop process
that owns the clipboard bridge, are started on this suite's display. The ANSI code page is CP932 when LANG names a Japanese
locale (./mofune.sh windows sets it up).
"""

import errno
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xdesktop  # noqa: E402
from xdesktop import CAPTION, DATA_FILE, SETTINGS_FILE, wait_for  # noqa: E402

EXE = None  # set from the command line
SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ABOVE = "_NET_WM_STATE_ABOVE"
UNWRITABLE_TITLE = "もふね顔文字 - 保存できない場所です"
SAVE_FAILED_TITLE = "もふね顔文字 - 保存できません"
RESCUED_TITLE = "もふね顔文字 - 一覧を控えに保存しました"
UNREADABLE_TITLE = "もふね顔文字 - データファイルを読み込めません"
TIMEOUT = 20.0

# CP932 as Windows writes it, spelled out: the separator line and a few entries.
SEP = (b"-----asdfghj\x83\x66\x81\x5B\x83\x5E\x8B\xE6\x90\xD8\x82\xE8\x82\xC5\x82\xB7\x81\x42"
       b"\x95\xD2\x8F\x57\x82\xB5\x82\xC8\x82\xA2\x82\xC5\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
       b"qweert-----")
FIRST = b"\x81\x5F(^o^)\x81\x5E"  # ＼(^o^)／
SECOND = b"\x8A\xE7\x95\xB6\x8E\x9A\r\n\x82\xA0\x80\xA0\xFF"  # 顔文字, あ and single bytes
DATA = FIRST + b"\r\n" + SEP + b"\r\n" + SECOND + b"\r\n" + SEP + b"\r\n"
# Read from the NEC code 0x8790, written with the code Windows writes for U+2252, 0x81E0.
DUPLICATE_READ = b"\x87\x90\r\n" + SEP + b"\r\n"
DUPLICATE_WRITTEN = b"\x81\xE0\r\n" + SEP + b"\r\n"
SETTINGS = xdesktop.settings_bytes(3000, 4500, 4500, 4200, 1200, True, False)


def wine_env(session, prefix):
    env = session.env()
    env["WINEPREFIX"] = prefix
    env.setdefault("WINEDEBUG", "-all")
    return env


class WineRun:
    """mofunekao.exe copied into a fresh program directory and started under Wine."""

    def __init__(self, session, prefix, data, settings, directory=None):
        self.session = session
        self.prefix = prefix
        self.dir = directory or tempfile.mkdtemp(prefix="mofune-win-")
        os.makedirs(self.dir, exist_ok=True)
        shutil.copy2(EXE, os.path.join(self.dir, "mofunekao.exe"))
        for name, content in ((DATA_FILE, data), (SETTINGS_FILE, settings)):
            if content is not None:
                with open(os.path.join(self.dir, name), "wb") as f:
                    f.write(content)
        self._log = tempfile.TemporaryFile(prefix="mofune-wine-")
        self.proc = None
        self.wid = None

    def start(self):
        # Started from elsewhere: the files are found beside the exe, not in the working
        # directory.
        self.proc = subprocess.Popen(["wine", os.path.join(self.dir, "mofunekao.exe")],
                                     cwd=tempfile.gettempdir(),
                                     env=wine_env(self.session, self.prefix),
                                     stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT)

    def wait_window(self):
        self.wid = self.session.wait_window_titled(CAPTION, TIMEOUT)
        return self.wid

    def read(self, name):
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def wait_exit(self):
        try:
            return self.proc.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise

    def output(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def cleanup(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class WindowsProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = xdesktop.XSession().start()
        # Beside the run's own prefix (./mofune.sh makes one for each run), or a new one: never
        # a prefix that another run's Wine may be using, since its wineserver is ended here.
        cls.own_prefix = None
        if os.environ.get("WINEPREFIX"):
            cls.prefix = os.environ["WINEPREFIX"].rstrip("/") + "-desktop"
        else:
            cls.own_prefix = cls.prefix = tempfile.mkdtemp(prefix="mofune-wine-")
        cls.wineserver(["-k"])  # a wineserver left on another display would be used otherwise

    @classmethod
    def tearDownClass(cls):
        cls.wineserver(["-k"])
        cls.session.stop()
        if cls.own_prefix:
            shutil.rmtree(cls.own_prefix, ignore_errors=True)

    @classmethod
    def wineserver(cls, args):
        subprocess.run(["wineserver"] + args, env=wine_env(cls.session, cls.prefix),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    def new_run(self, data=DATA, settings=SETTINGS, directory=None):
        run = WineRun(self.session, self.prefix, data, settings, directory)
        self.addCleanup(run.cleanup)
        return run

    def start(self, data=DATA, settings=SETTINGS, directory=None):
        run = self.new_run(data, settings, directory)
        run.start()
        run.wait_window()
        return run

    def answer(self, title, *keys):
        """Waits for the program's box of that title, answers it with a key, waits it gone."""
        box = self.session.wait_window_titled(title, TIMEOUT)
        # A box shown while the machine is busy may get the keyboard only after the key was
        # sent, which then went to the window that had it: while the box stays, again.
        for _ in range(4):
            self.session.activate(box)
            self.session.press(*(keys or ("Return",)))
            try:
                self.session.wait_gone(box, 4.0, what="%r to close" % title)
                return
            except TimeoutError:
                pass
        self.session.wait_gone(box, TIMEOUT, what="%r to close" % title)

    def rescued(self):
        """The rescue files in the prefix's %LOCALAPPDATA%\\mofunekao, as {name: bytes}."""
        found = {}
        for path in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "AppData",
                                           "Local", "mofunekao", "kao.rescue-*.txt")):
            with open(path, "rb") as f:
                found[os.path.basename(path)] = f.read()
            self.addCleanup(os.remove, path)
        return found

    def close(self, run):
        self.session.close_window(run.wid)
        self.assertEqual(run.wait_exit(), 0, run.output())

    def assertSettingsLines(self, run, sub_shown, on_top):
        settings = run.read(SETTINGS_FILE)
        lines = settings.split(b"\r\n")
        self.assertEqual(len(lines), 8, settings)  # seven lines, each ending in CR LF
        self.assertEqual(lines[7], b"")
        for line in lines[:5]:
            float(line.decode("ascii"))
        truth = lambda b: b"True" if b else b"False"
        self.assertEqual(lines[5:7], [truth(sub_shown), truth(on_top)])

    def test_enter_copies_the_first_entry_and_w_switches_above(self):
        run = self.start()
        session = self.session
        window = xdesktop.MainWindow(session, run.wid)
        # The X clipboard is taken before the program gets the keyboard: Wine's bridge imports an
        # X owner's change a little later, and that import must not land after the copy.
        session.set_clipboard("before the copy")
        wait_for(lambda: session.clipboard_text() == "before the copy", TIMEOUT,
                 what="the X clipboard taken")
        session.click(*window.row(0))
        copied = lambda: session.clipboard_text() == "＼(^o^)／"
        # Enter again while nothing arrives: under load a key can reach Wine before the window
        # has the focus. Each Enter copies the same entry.
        for attempt in range(4):
            session.press("Return")
            try:
                wait_for(copied, TIMEOUT / 4, what="the first entry on the X clipboard")
                break
            except TimeoutError:
                if attempt == 3:
                    raise
        wait_for(lambda: session.window_title(run.wid) == "＼(^o^)／".encode("utf-8"), TIMEOUT,
                 what="the entry as the caption")

        self.assertNotIn(ABOVE, session.wm_state(run.wid))
        session.click(*window.button("W"))
        wait_for(lambda: ABOVE in session.wm_state(run.wid), TIMEOUT, what=ABOVE + " set")
        session.click(*window.button("W"))
        wait_for(lambda: ABOVE not in session.wm_state(run.wid), TIMEOUT,
                 what=ABOVE + " cleared")

        self.close(run)
        self.assertEqual(run.read(DATA_FILE), DATA)
        self.assertSettingsLines(run, sub_shown=True, on_top=False)

    def test_close_writes_cp932_with_windows_codes(self):
        run = self.start(DUPLICATE_READ, None)
        self.close(run)
        self.assertEqual(run.read(DATA_FILE), DUPLICATE_WRITTEN)
        self.assertSettingsLines(run, sub_shown=False, on_top=False)

    def test_end_of_the_session_closes_and_saves(self):
        # W on: the flag must reach the settings file through the close at the session's end.
        run = self.start(DUPLICATE_READ, SETTINGS)
        self.session.click(*xdesktop.MainWindow(self.session, run.wid).button("W"))
        wait_for(lambda: ABOVE in self.session.wm_state(run.wid), TIMEOUT, what=ABOVE + " set")
        # wineboot sends WM_QUERYENDSESSION and WM_ENDSESSION to every window, as a logoff does.
        subprocess.run(["wine", "wineboot", "--end-session"],
                       env=wine_env(self.session, self.prefix), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        wait_for(lambda: run.read(SETTINGS_FILE) != SETTINGS, TIMEOUT,
                 what="the settings file written")
        self.assertEqual(run.read(DATA_FILE), DUPLICATE_WRITTEN)
        self.assertSettingsLines(run, sub_shown=True, on_top=True)

    def take_from_the_clipboard(self, run, text):
        """Puts the text on the X clipboard and registers it with G."""
        session = self.session
        session.set_clipboard(text)
        wait_for(lambda: session.clipboard_text() == text, TIMEOUT, what="the X clipboard taken")
        time.sleep(1.0)  # Wine's bridge imports the X owner's change a little later
        session.click(*xdesktop.MainWindow(session, run.wid).button("G"))
        time.sleep(0.5)

    def test_a_new_data_file_is_cp932(self):
        # As a Japanese Windows' own programs write it: 61 bytes of separator, not UTF-8's 89.
        run = self.start(data=None, settings=None)
        self.take_from_the_clipboard(run, "顔文字")
        self.close(run)
        self.assertEqual(run.read(DATA_FILE), b"\x8A\xE7\x95\xB6\x8E\x9A\r\n" + SEP + b"\r\n")

    def test_a_program_folder_past_300_characters(self):
        base = tempfile.mkdtemp(prefix="mofune-win-")
        self.addCleanup(shutil.rmtree, base, True)
        deep = os.path.join(base, "d" * 150, "e" * 150)
        self.assertGreater(len("Z:" + os.path.join(deep, DATA_FILE)), 300)
        run = self.start(DUPLICATE_READ, None, directory=deep)
        self.close(run)
        self.assertEqual(run.read(DATA_FILE), DUPLICATE_WRITTEN)
        self.assertSettingsLines(run, sub_shown=False, on_top=False)

    def test_an_unreadable_file_is_copied_aside_where_links_fail(self):
        old = b"old\r\n"
        run = self.new_run(old, SETTINGS)
        kao = os.path.join(run.dir, DATA_FILE)
        # A file with as many names as the file system allows takes no further hard link, as
        # any file on FAT, exFAT or many network shares.
        names = os.path.join(run.dir, "names")
        os.mkdir(names)
        for n in range(70000):
            try:
                os.link(kao, os.path.join(names, str(n)))
            except OSError as e:
                if e.errno != errno.EMLINK:
                    raise
                break
        else:
            self.skipTest("this file system takes any number of hard links")
        # Unreadable at start-up (larger than the memory, without taking the disk), readable
        # again by the close.
        os.truncate(kao, 1 << 40)
        run.start()
        self.answer(UNREADABLE_TITLE)
        run.wait_window()
        os.truncate(kao, len(old))
        self.close(run)
        self.assertEqual(run.read(DATA_FILE), b"")
        (kept,) = glob.glob(os.path.join(run.dir, "kao.unreadable-*.txt"))
        with open(kept, "rb") as f:
            self.assertEqual(f.read(), old)

    def test_a_read_only_data_file_stays_as_the_user_made_it(self):
        # Wine shows a file without write permission as one with the read-only attribute.
        run = self.new_run(DATA, SETTINGS)
        kao = os.path.join(run.dir, DATA_FILE)
        os.chmod(kao, 0o444)
        self.addCleanup(os.chmod, kao, 0o644)
        run.start()
        run.wait_window()
        self.session.close_window(run.wid)
        self.answer(SAVE_FAILED_TITLE, "Escape")
        self.answer(RESCUED_TITLE)
        self.assertEqual(run.wait_exit(), 0, run.output())
        self.assertEqual(run.read(DATA_FILE), DATA)
        self.assertEqual(os.stat(kao).st_mode & 0o777, 0o444)
        self.assertEqual(list(self.rescued().values()), [DATA])
        self.assertEqual(sorted(os.listdir(run.dir)), ["kao.txt", "mofunekao.exe",
                                                       "mofunekao.ini"])

    def test_the_hidden_attribute_stays_after_a_save(self):
        run = self.new_run(DUPLICATE_READ, SETTINGS)
        kao = os.path.join(run.dir, DATA_FILE)
        subprocess.run(["wine", "cmd", "/c", "attrib", "+h", "Z:" + kao.replace("/", "\\")],
                       env=wine_env(self.session, self.prefix), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=True)
        try:
            before = os.getxattr(kao, "user.DOSATTRIB")  # where Wine keeps the attributes
        except OSError:
            self.skipTest("this file system keeps no attributes for Wine")
        self.assertTrue(int(before, 16) & 0x2, before)
        run.start()
        run.wait_window()
        self.close(run)
        self.assertEqual(run.read(DATA_FILE), DUPLICATE_WRITTEN)
        self.assertTrue(int(os.getxattr(kao, "user.DOSATTRIB"), 16) & 0x2)
        self.assertEqual(sorted(os.listdir(run.dir)), ["kao.txt", "mofunekao.exe",
                                                       "mofunekao.ini"])

    def test_a_second_start_brings_the_first_window_forward(self):
        run = self.start()
        session = self.session
        session.tool(["xdotool", "windowminimize", "--sync", str(run.wid)], check=False)
        wait_for(lambda: "_NET_WM_STATE_HIDDEN" in session.wm_state(run.wid), TIMEOUT,
                 what="the window minimized")
        # The same exe again: it hands over to the running one and ends.
        second = subprocess.run(["wine", os.path.join(run.dir, "mofunekao.exe")],
                                cwd=tempfile.gettempdir(), env=wine_env(session, self.prefix),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=TIMEOUT)
        self.assertEqual(second.returncode, 0, second.stdout.decode(errors="replace"))
        wait_for(lambda: "_NET_WM_STATE_HIDDEN" not in session.wm_state(run.wid), TIMEOUT,
                 what="the window restored")
        active = lambda: session.tool(["xdotool", "getactivewindow"], check=False).strip()
        wait_for(lambda: active() == str(run.wid).encode(), TIMEOUT,
                 what="the first window active")
        self.close(run)

    def test_a_folder_that_takes_no_file_is_told_at_start(self):
        # Windows calls any existing folder writable; only making a file there tells.
        run = self.new_run(DATA, SETTINGS)
        xdesktop.make_read_only(self, run.dir)
        run.start()
        self.answer(UNWRITABLE_TITLE)
        run.wait_window()
        self.session.close_window(run.wid)
        self.answer(SAVE_FAILED_TITLE, "Escape")
        self.answer(RESCUED_TITLE)
        self.answer(SAVE_FAILED_TITLE, "Escape")
        self.assertEqual(run.wait_exit(), 0, run.output())
        self.assertEqual(run.read(DATA_FILE), DATA)
        self.assertEqual(run.read(SETTINGS_FILE), SETTINGS)
        self.assertEqual(list(self.rescued().values()), [DATA])
        self.assertEqual(sorted(os.listdir(run.dir)), ["kao.txt", "mofunekao.exe",
                                                       "mofunekao.ini"])


# -- the exe's resources, read from the PE file ----------------------------------------------

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def pe_resources(exe):
    """{type: {name: {language: bytes}}} of the exe's .rsrc (names are ids or strings)."""
    with open(exe, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        raise ValueError("not a 64-bit PE file")
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
    if rsrc_size == 0:
        return {}
    table = []
    for i in range(sections):
        header = optional + optional_size + 40 * i
        vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<IIII", data, header + 8)
        table.append((vaddr, max(vsize, raw_size), raw_ptr))

    def offset(rva):
        for vaddr, size, raw_ptr in table:
            if vaddr <= rva < vaddr + size:
                return raw_ptr + rva - vaddr
        raise ValueError("RVA %#x is in no section" % rva)

    base = offset(rsrc_rva)

    def name(field):
        if field & 0x80000000:
            at = base + (field & 0x7FFFFFFF)
            length = struct.unpack_from("<H", data, at)[0]
            return data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        return field

    def directory(at, depth):
        named, ids = struct.unpack_from("<HH", data, at + 12)
        out = {}
        for i in range(named + ids):
            field, target = struct.unpack_from("<II", data, at + 16 + 8 * i)
            if target & 0x80000000:
                out[name(field)] = directory(base + (target & 0x7FFFFFFF), depth + 1)
            else:
                rva, size = struct.unpack_from("<II", data, base + target)
                out[name(field)] = data[offset(rva):offset(rva) + size]
        return out

    return directory(base, 0)


def version_info(block):
    """(fixed file info fields, {string name: value}) of a VS_VERSIONINFO resource."""
    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end_key = at + 6
        while block[end_key:end_key + 2] != b"\0\0":
            end_key += 2
        key = block[at + 6:end_key].decode("utf-16-le")
        value_at = (end_key + 2 + 3) & ~3
        size = value_length * 2 if kind == 1 else value_length
        value = block[value_at:value_at + size]
        children, child = [], (value_at + size + 3) & ~3
        while child < at + length:
            children.append(node(child))
            child = (child + children[-1][3] + 3) & ~3
        return key, value, children, length

    key, fixed, children, _ = node(0)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise ValueError("not a VS_VERSIONINFO")
    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for table_key, _, entries, _ in tables:
                for entry_key, value, _, _ in entries:
                    strings[(table_key, entry_key)] = value.decode("utf-16-le").rstrip("\0")
    return struct.unpack_from("<13I", fixed), strings


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(mofunekao VERSION ([0-9.]+)", f.read()).group(1)


class ExeResources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.resources = pe_resources(EXE)

    def only(self, kind):
        entries = self.resources.get(kind, {})
        self.assertEqual(len(entries), 1, "resources of type %d: %r" % (kind, list(entries)))
        (languages,) = entries.values()
        self.assertEqual(len(languages), 1)
        return next(iter(languages.values()))

    def test_the_icon_holds_every_size_of_our_artwork(self):
        group = self.only(RT_GROUP_ICON)
        reserved, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual((reserved, kind), (0, 1))
        icons = self.resources[RT_ICON]
        sizes = []
        for i in range(count):
            width, height, _, _, planes, bits, size, icon_id = struct.unpack_from(
                "<BBBBHHIH", group, 6 + 14 * i)
            width = width or 256
            self.assertEqual((width, height or 256, planes, bits), (width, width, 1, 32))
            (image,) = icons[icon_id].values()
            self.assertEqual(len(image), size)
            png = os.path.join(SOURCE_DIR, "resources", "icons", "mofunekao-%d.png" % width)
            with open(png, "rb") as f:
                self.assertEqual(image, f.read(), "the %d px image differs from %s" % (width, png))
            sizes.append(width)
        self.assertEqual(sorted(sizes), [16, 32, 48, 64, 128, 256])

    def test_version_information_names_the_program_and_its_version(self):
        fixed, strings = version_info(self.only(RT_VERSION))
        major, minor = (int(n) for n in project_version().split("."))
        # dwFileVersionMS/LS and dwProductVersionMS/LS: major.minor.0.0
        self.assertEqual(fixed[2:6], (major << 16 | minor, 0, major << 16 | minor, 0))
        self.assertEqual(fixed[9], 1)  # dwFileType: VFT_APP
        table = {key: value for (lang, key), value in strings.items() if lang == "041104B0"}
        self.assertEqual(table["ProductName"], "もふね顔文字")
        self.assertEqual(table["FileDescription"], "もふね顔文字")
        self.assertEqual(table["FileVersion"], project_version())
        self.assertEqual(table["ProductVersion"], project_version())
        self.assertEqual(table["OriginalFilename"], "mofunekao.exe")
        self.assertRegex(table["LegalCopyright"], r"^© 20[0-9]{2} もふね顔文字の作者$")

    def test_the_manifest_declares_windows_10_long_paths_and_dpi_awareness(self):
        manifest = ET.fromstring(self.only(RT_MANIFEST))
        self.assertEqual(list(self.resources[RT_MANIFEST]), [1])  # the process's manifest
        ns = {"c": "urn:schemas-microsoft-com:compatibility.v1",
              "v3": "urn:schemas-microsoft-com:asm.v3",
              "ws16": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
              "ws05": "http://schemas.microsoft.com/SMI/2005/WindowsSettings"}
        supported = [e.get("Id") for e in manifest.findall(".//c:supportedOS", ns)]
        self.assertEqual(supported, ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"])
        settings = manifest.find("v3:application/v3:windowsSettings", ns)
        self.assertEqual(settings.find("ws16:longPathAware", ns).text, "true")
        self.assertEqual(settings.find("ws16:dpiAwareness", ns).text, "PerMonitorV2")
        self.assertEqual(settings.find("ws05:dpiAware", ns).text, "true/pm")

    def test_no_path_of_the_building_machine(self):
        with open(EXE, "rb") as f:
            data = f.read()
        cache = os.path.join(os.environ.get("XDG_CACHE_HOME")
                             or os.path.expanduser("~/.cache"), "mofune")
        for path in (SOURCE_DIR, os.path.dirname(os.path.dirname(EXE)), cache):
            for encoded in (path.encode(), path.encode("utf-16-le")):
                self.assertFalse(encoded in data, "%r is in the exe" % encoded)
        # Qt's prefix, where it is kept at all, is empty: the exe's folder.
        prefix = re.search(rb"qt_prfxpath=([^\0]*)", data)
        self.assertEqual(prefix.group(1) if prefix else b"", b"")


def main():
    global EXE
    if len(sys.argv) < 2:
        print("usage: test_windows.py path/to/mofunekao.exe [unittest arguments]",
              file=sys.stderr)
        return 2
    EXE = os.path.abspath(sys.argv.pop(1))
    if shutil.which("wine") is None:
        print("wine is not installed (./mofune.sh windows installs it)", file=sys.stderr)
        return 1
    program = unittest.main(exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
