"""A real input method for the desktop suite: fcitx5 with Mozc, on a D-Bus session of its own.

InputMethod starts, for one X session, a session bus, Mozc's conversion server and fcitx5 with a
profile that holds Mozc, all in a fresh home; a program started with program_env() reaches it
through Qt's fcitx module. Mozc's server refuses to run as root and answers only clients of its
own user: as root, the bus, the server and fcitx5 run as nobody, and the bus lets the program
(root) in. The bus activates nothing, so that a query never starts a second fcitx5.

Standard library only.
"""

import glob
import os
import pwd
import shutil
import stat
import subprocess
import tempfile

import xdesktop
from xdesktop import wait_for

FCITX = "fcitx5"
FCITX_REMOTE = "fcitx5-remote"
MOZC_SERVER = "/usr/lib/mozc/mozc_server"
MOZC_ADDON = "/usr/share/fcitx5/addon/mozc.conf"
QT_MODULE = "/usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so"
START_TIMEOUT = 20.0
# The addons the case needs: the X connection, the D-Bus front end that Qt's module talks to,
# the keyboard (the group's first input method) and Mozc. No panel, no clipboard watcher.
ADDONS = "xcb,dbus,dbusfrontend,keyboard,mozc"

PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
"""

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def missing():
    """Why the input method cannot run here (a package it needs is not installed), or None."""
    for tool in (FCITX, FCITX_REMOTE, "dbus-daemon"):
        if shutil.which(tool) is None:
            return "%s is not installed (./mofune.sh test installs it)" % tool
    for path, package in ((MOZC_ADDON, "fcitx5-mozc"), (MOZC_SERVER, "mozc-server"),
                          (QT_MODULE, "fcitx5-frontend-qt6")):
        if not glob.glob(path):
            return "%s is missing (./mofune.sh test installs %s)" % (path, package)
    # As root the input method runs as nobody (Mozc's server refuses root), which needs a root
    # folder others may pass through; a chroot made by mktemp has none.
    if os.geteuid() == 0 and not os.stat("/").st_mode & stat.S_IXOTH:
        return "the root folder is closed to other users, and Mozc's server cannot run as root"
    return None


class InputMethod:
    def __init__(self, session):
        self.session = session
        self.home = None
        self.bus_address = None
        self._procs = []
        self._logs = []
        self._env = None
        self._user = {}

    def start(self):
        self.home = tempfile.mkdtemp(prefix="mofune-im-")
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self):
        config = os.path.join(self.home, ".config")
        runtime = os.path.join(self.home, "run")
        os.makedirs(os.path.join(config, "fcitx5"))
        os.mkdir(runtime, 0o700)
        with open(os.path.join(config, "fcitx5", "profile"), "w") as f:
            f.write(PROFILE)
        with open(os.path.join(self.home, "bus.conf"), "w") as f:
            f.write(BUS_CONFIG % self.home)
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            for top, dirs, files in os.walk(self.home):
                for name in [top] + [os.path.join(top, n) for n in dirs + files]:
                    os.chown(name, nobody.pw_uid, nobody.pw_gid)
            self._user = dict(user=nobody.pw_uid, group=nobody.pw_gid, extra_groups=[])
        self._env = self.session.env(HOME=self.home, XDG_CONFIG_HOME=config,
                                     XDG_RUNTIME_DIR=runtime)
        for k in ("QT_IM_MODULE", "XMODIFIERS", "GTK_IM_MODULE"):
            self._env.pop(k, None)

        bus = self._spawn("dbus", ["dbus-daemon", "--config-file=" + os.path.join(
            self.home, "bus.conf"), "--nofork", "--print-address=1"], stdout=subprocess.PIPE)
        self.bus_address = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        if not self.bus_address:
            raise RuntimeError("dbus-daemon did not start:\n" + self.log("dbus"))
        self._env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address

        # Started here rather than by fcitx5's Mozc, so that it is a child of ours to stop.
        mozc = self._spawn("mozc", [MOZC_SERVER])
        # Mozc's client starts a server of its own when none answers, and then waits long
        # for it: fcitx5 starts once ours has named its socket.
        wait_for(lambda: mozc.poll() is not None
                 or os.path.exists(os.path.join(config, "mozc", ".session.ipc")),
                 START_TIMEOUT, what="Mozc's server")
        if mozc.poll() is not None:
            raise RuntimeError("mozc_server exited at start:\n" + self.log("mozc"))
        self._spawn("fcitx5", [FCITX, "--disable", "all", "--enable", ADDONS])
        try:
            wait_for(lambda: self._ended() or self.remote() is not None, START_TIMEOUT,
                     interval=0.1, what="fcitx5 on the bus")
        except TimeoutError as e:
            raise RuntimeError("%s; fcitx5 wrote:\n%s" % (e, self.log("fcitx5")))
        ended = self._ended()
        if ended:
            raise RuntimeError("%s exited at start:\n%s" % (ended, self.log(ended)))

    def _spawn(self, name, args, stdout=None):
        log = tempfile.TemporaryFile(prefix="mofune-%s-" % name)
        self._logs.append((name, log))
        proc = subprocess.Popen(args, env=self._env, cwd=self.home, stdin=subprocess.DEVNULL,
                                stdout=stdout or log, stderr=log,
                                preexec_fn=xdesktop._child_setup(), **self._user)
        self._procs.append((name, proc))
        return proc

    def _ended(self):
        return next((name for name, proc in self._procs if proc.poll() is not None), None)

    def log(self, name):
        for n, log in self._logs:
            if n == name:
                log.seek(0)
                return log.read().decode(errors="replace")
        return ""

    def stop(self):
        for _, proc in reversed(self._procs):
            xdesktop.stop_process(proc)
        self._procs = []
        for _, log in self._logs:
            log.close()
        self._logs = []
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)
            self.home = None

    def remote(self, *args):
        """What fcitx5-remote prints, or None when fcitx5 does not answer."""
        try:
            r = subprocess.run([FCITX_REMOTE] + list(args), env=self._env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=5)
        except subprocess.TimeoutExpired:
            return None
        return r.stdout.decode().strip() if r.returncode == 0 else None

    def program_env(self):
        """The environment a program needs to use the input method."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.bus_address, "QT_IM_MODULE": "fcitx",
                "XMODIFIERS": "@im=fcitx"}

    def switch_on(self):
        """Turns Mozc on in the focused window (as its trigger key would)."""
        self.remote("-o")
        wait_for(lambda: self.remote() == "2" and self.remote("-n") == "mozc", START_TIMEOUT,
                 interval=0.1, what="Mozc active in the focused window (fcitx5-remote)")
