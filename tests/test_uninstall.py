"""Installing into a prefix and `mofune.sh uninstall`: every installed file is listed and goes,
the data in the program directory is moved out byte for byte.

The uninstall runs from a copy of the checkout without its build trees, as after a user removed
build/.

Usage: test_uninstall.py <build dir> <source dir> [unittest options]
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BUILD_DIR = SOURCE_DIR = None

# What the program keeps in its directory: the entries (CP932, CR LF), the settings and the
# copies it keeps beside kao.txt.
DATA = {
    "kao.txt": "(´・ω・`)\r\n-----asdfghjデータ区切りです。編集しないでくださいqweert-----\r\n"
               .encode("cp932"),
    "mofunekao.ini": b"1200\r\n1500\r\n4350\r\n4095\r\n600\r\nTrue\r\nFalse\r\n",
    "kao.backup-20260101-120000.txt": b"backup\r\n",
    "kao.unreadable-20260102-120000.txt": b"\x81\xff\xfe",
    "kao.changed-20260103-120000.txt": b"changed\r\n",
    "kao.new-20260104-120000-1.txt": b"new\r\n",
}


def tree(root):
    """Every path below root (folders end in /), relative to it."""
    found = set()
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        for d in dirnames:
            found.add(os.path.normpath(os.path.join(rel, d)) + "/")
        for f in filenames:
            found.add(os.path.normpath(os.path.join(rel, f)))
    return found


class UninstallCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="mofune-uninstall-")
        self.prefix = os.path.join(self.tmp, "prefix")
        self.program_dir = os.path.join(self.prefix, "lib", "mofunekao")
        # The checkout without its build trees.
        self.scripts = os.path.join(self.tmp, "checkout")
        shutil.copytree(SOURCE_DIR, self.scripts, symlinks=True,
                        ignore=lambda d, names: [n for n in names if d == SOURCE_DIR and (
                            n.startswith("build") or n in (".git", "dist"))])

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def install(self):
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", self.prefix], check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(self.program_dir, "install_manifest.txt"), encoding="utf-8") as f:
            return f.read().splitlines()

    def write_data(self, data):
        for name, content in data.items():
            with open(os.path.join(self.program_dir, name), "wb") as f:
                f.write(content)

    def uninstall(self):
        env = dict(os.environ, MOFUNE_PREFIX=self.prefix)
        return subprocess.run(["bash", os.path.join(self.scripts, "mofune.sh"), "uninstall"],
                              env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True)

    def kept_folder(self, run):
        m = re.search(r"your data is kept in (\S+)/:", run.stderr)
        self.assertIsNotNone(m, run.stderr)
        return m.group(1)

    def assertHolds(self, folder, data):
        self.assertEqual(sorted(f for f in os.listdir(folder)
                                if os.path.isfile(os.path.join(folder, f))), sorted(data))
        for name, content in data.items():
            with open(os.path.join(folder, name), "rb") as f:
                self.assertEqual(f.read(), content, name)

    def test_the_manifest_names_every_installed_file(self):
        listed = self.install()
        installed = {os.path.join(self.prefix, p) for p in tree(self.prefix) if not p.endswith("/")}
        self.assertEqual(sorted(listed), sorted(installed))
        with open(os.path.join(BUILD_DIR, "install_manifest.txt"), encoding="utf-8") as f:
            self.assertEqual(sorted(f.read().splitlines()), sorted(installed))
        for rel in ("bin/mofunekao", "share/applications/mofunekao.desktop",
                    "share/icons/hicolor/scalable/apps/mofunekao.svg",
                    "share/metainfo/jp.mofune.mofunekao.metainfo.xml",
                    "lib/mofunekao/readme.html"):
            self.assertIn(os.path.join(self.prefix, rel), listed)

    def test_uninstall_removes_the_files_and_keeps_the_data(self):
        listed = self.install()
        self.write_data(DATA)
        # The lock file a closed program leaves is not data.
        with open(os.path.join(self.program_dir, "mofunekao.lock"), "w") as f:
            f.write("999999999\nmofunekao\nhost\n")
        run = self.uninstall()
        self.assertEqual(run.returncode, 0, run.stderr)
        kept = self.kept_folder(run)
        self.assertEqual(kept, os.path.join(self.prefix, "share", "mofunekao"))
        for path in listed:
            self.assertFalse(os.path.lexists(path), path)
        # Only the prefix's own folders and the data are left: no empty folder of ours.
        self.assertEqual(tree(self.prefix),
                         {"bin/", "lib/", "share/", "share/mofunekao/"}
                         | {"share/mofunekao/" + name for name in DATA})
        self.assertHolds(kept, DATA)

        # A second install and uninstall keeps both sets of data.
        self.install()
        second = {"kao.txt": b"second\r\n", "kao.backup-20260105-120000.txt": b"b2\r\n"}
        self.write_data(second)
        run = self.uninstall()
        self.assertEqual(run.returncode, 0, run.stderr)
        again = self.kept_folder(run)
        self.assertEqual(os.path.dirname(again), kept)
        self.assertRegex(os.path.basename(again), r"^uninstalled-\d{8}-\d{6}(-\d+)?$")
        self.assertHolds(again, second)
        self.assertHolds(kept, DATA)
        self.assertFalse(os.path.lexists(self.program_dir))

        run = self.uninstall()
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("not installed", run.stderr)

    def test_a_running_program_is_left_alone(self):
        listed = self.install()
        self.write_data({"kao.txt": DATA["kao.txt"]})
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LANG="ja_JP.UTF-8",
                   LC_ALL="ja_JP.UTF-8", HOME=self.tmp, XDG_STATE_HOME=self.tmp + "/state")
        program = subprocess.Popen([os.path.join(self.prefix, "bin", "mofunekao")], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            lock = os.path.join(self.program_dir, "mofunekao.lock")
            deadline = time.monotonic() + 30
            while not os.path.exists(lock) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertTrue(os.path.exists(lock), "the program took no lock")
            run = self.uninstall()
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("close it first", run.stderr)
            for path in listed:
                self.assertTrue(os.path.lexists(path), path)
            self.assertTrue(os.path.exists(os.path.join(self.program_dir, "kao.txt")))
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=30)
        run = self.uninstall()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(os.path.isfile(os.path.join(self.kept_folder(run), "kao.txt")))


if __name__ == "__main__":
    BUILD_DIR, SOURCE_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
