#!/usr/bin/env python3
"""Huge-entry benchmark: the memory and time one very large entry costs mofunekao.

Writes a kao.txt holding one entry of about --megabytes MB (--shape: Japanese lines of 40
characters, ASCII lines, or one Japanese line without a break) and a short second entry, in UTF-8 and in CP932. For each, under its own Xvfb and openbox,
the real program is started and its window waited for (the map event; start-up selects the first
entry, so the sub-window holds the whole huge text then), then a few seconds more for the
sub-window's layout to settle. VmHWM (the peak resident memory) is read from /proc while the
program runs, the window is closed, and kao.txt must come back byte for byte.

Printed per encoding: the file's size, the seconds to the window, the seconds to the end of the
cycle, VmHWM in MB and its ratio to the file's size.

Usage: run_huge.py [--build DIR] [--program PATH] [--megabytes N] [--settle S] [--encodings ...]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
sys.path.insert(0, os.path.join(HERE, "..", "startup"))
import xdesktop  # noqa: E402
from run_startup import MapWatcher  # noqa: E402

LINE = ("顔文字のかおもじ（＾ω＾）とても大きな項目の一行です。あいうえおかきくけこ"
        "さしすせそ")[:40]


def make_data(path, encoding, megabytes, shape):
    sep = (xdesktop.SEPARATOR + "\r\n").encode(encoding)
    line = {"lines": LINE + "\r\n", "ascii": "(^_^) a long entry, line of text.\r\n",
            "oneline": LINE}[shape].encode(encoding)
    count = megabytes * 1024 * 1024 // len(line)
    with open(path, "wb") as f:
        block = line * 10000
        for _ in range(count // 10000):
            f.write(block)
        f.write(line * (count % 10000))
        f.write(b"\r\n" + sep if shape == "oneline" else sep)
        f.write("（・ω・）\r\n".encode(encoding) + sep)


def vm_hwm_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for row in f:
                if row.startswith("VmHWM:"):
                    return int(row.split()[1])
    except OSError:
        pass
    return 0


def measure(session, watcher, exe, workdir, master, settle, timeout, wrap):
    data = os.path.join(workdir, "kao.txt")
    for name in ("kao.txt", "mofunekao.ini"):
        try:
            os.remove(os.path.join(workdir, name))
        except FileNotFoundError:
            pass
    shutil.copyfile(master, data)
    watcher.drain()
    t0 = time.perf_counter()
    proc = subprocess.Popen(wrap + [exe], cwd=workdir, env=session.env(), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    hwm = 0
    try:
        t_map, client = watcher.wait_mapped(proc, timeout)
        end = time.monotonic() + settle
        while time.monotonic() < end:
            hwm = max(hwm, vm_hwm_kb(proc.pid))
            time.sleep(0.1)
        hwm = max(hwm, vm_hwm_kb(proc.pid))
        watcher.close(client)
        while proc.poll() is None:
            hwm = max(hwm, vm_hwm_kb(proc.pid))
            time.sleep(0.05)
            if time.perf_counter() - t0 > timeout:
                raise TimeoutError("the program did not end after the close")
        t_end = time.perf_counter()
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    same = open(master, "rb").read() == open(data, "rb").read()
    return t_map - t0, t_end - t0, hwm / 1024.0, same


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    ap.add_argument("--program")
    ap.add_argument("--megabytes", type=int, default=100)
    ap.add_argument("--settle", type=float, default=3.0)
    ap.add_argument("--timeout", type=float, default=600)
    ap.add_argument("--encodings", default="utf-8,cp932")
    ap.add_argument("--wrap", default="",
                    help="a command to run the program under (e.g. heaptrack -o FILE); VmHWM"
                    " is then that command's")
    ap.add_argument("--shape", default="lines", choices=("lines", "ascii", "oneline"),
                    help="the entry's text: Japanese lines of 40 characters, ASCII lines, or"
                    " one line without a break")
    args = ap.parse_args()
    program = args.program or os.path.join(args.build, "bin", "mofunekao")
    if not os.access(program, os.X_OK):
        sys.exit("not found: %s" % program)
    workdir = tempfile.mkdtemp(prefix="mofune-huge-")
    exe = os.path.join(workdir, os.path.basename(program))
    shutil.copy2(program, exe)
    session = xdesktop.XSession().start()
    watcher = MapWatcher(session.display)
    failed = False
    try:
        print("cores %d, entry %d MB, %s" % (os.cpu_count(), args.megabytes, args.shape))
        print("%-7s %9s %9s %9s %10s %6s  %s" % ("file", "MB", "map s", "cycle s", "VmHWM MB",
                                                 "ratio", "written back"))
        for enc in args.encodings.split(","):
            master = os.path.join(workdir, "kao.%s" % enc)
            make_data(master, enc, args.megabytes, args.shape)
            size_mb = os.path.getsize(master) / (1024.0 * 1024.0)
            t_map, t_cycle, hwm, same = measure(session, watcher, exe, workdir, master,
                                                args.settle, args.timeout, args.wrap.split())
            failed |= not same
            print("%-7s %9.1f %9.2f %9.2f %10.0f %6.2f  %s"
                  % (enc, size_mb, t_map, t_cycle, hwm, hwm / size_mb,
                     "same" if same else "DIFFERENT"))
            os.remove(master)
    finally:
        watcher.shutdown()
        session.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
