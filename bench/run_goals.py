#!/usr/bin/env python3
"""Every performance goal of the program in one run, each as a ratio against its floor.

  start-up     map of the window (the X event) against bench_floor, a Qt window with one
               Japanese label: 0 entries, 32,767 entries in CP932 and in UTF-8, 1,000,000 entries
               (and 10,000,000 with --ten-million)
  memory       the peak resident set at start (VmHWM read from /proc when the window maps) with
               1,000,000 entries in UTF-8 and in CP932, and the whole run's (sampled to the exit)
  window gone  close (as wmctrl -c) to the window manager unmapping the frame, against a frame
  shut-down    close to exit with 1,000,000 entries, kao.txt written and synced, against copying
               the same file and syncing the copy (cp + fsync); every close must write kao.txt
               byte for byte as it was read
  list change  bench_listchange: each command that changes the list, at 1,000,000 entries
               against the same change at 1,000 in the same process, and its slowest run against
               one frame at 60 Hz

The subjects take turns within each round (floor, then each program case), so that a drift of the
machine's speed falls on all of them; the ratios are taken round by round and their medians
printed, with the goal beside each. Data: entries of 18 to 22 Japanese characters (run_startup's
generator), no settings file, a fresh program directory per subject.

Usage: run_goals.py [--build DIR] [--rounds N] [--skip-large] [--ten-million]
"""

import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "startup"))
import run_startup  # noqa: E402
from run_startup import MapWatcher, Subject  # noqa: E402

xdesktop = run_startup.xdesktop
FRAME_MS = 1000.0 / 60


def make_data(path, count, encoding):
    """kao.txt with `count` entries, as run_startup makes them, in `encoding`."""
    utf8 = path + ".utf8"
    run_startup.make_data(utf8, count)
    if encoding == "utf-8":
        os.replace(utf8, path)
        return
    with open(utf8, "rb") as f:
        text = f.read().decode("utf-8")
    with open(path, "wb") as f:
        f.write(text.encode(encoding))
    os.remove(utf8)


class Case(Subject):
    def __init__(self, name, binary, entries=None, encoding="utf-8"):
        super().__init__(name, binary, None)
        self.entries = entries
        if entries is not None:
            self.data_master = os.path.join(self.dir, "kao.master")
            if entries:
                make_data(self.data_master, entries, encoding)
            else:
                open(self.data_master, "wb").close()


def vm_hwm_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def run_once(session, watcher, case, timeout):
    """(map s, peak KiB at map, close-to-exit s, whole-run peak KiB as last sampled, close to
    the frame unmapped s)."""
    case.prepare()
    watcher.drain()
    t0 = time.perf_counter()
    proc = subprocess.Popen([case.exe], cwd=case.dir, env=session.env(),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        t_map, client = watcher.wait_mapped(proc, timeout)
        hwm = vm_hwm_kib(proc.pid)
        t_close = time.perf_counter()
        watcher.close(client)
        # The whole run's peak is sampled until the exit: a child's rusage would also count the
        # resident set of this script at the fork.
        peak = hwm
        gone = None
        while True:
            pid, status = os.waitpid(proc.pid, os.WNOHANG)
            if pid:
                break
            try:
                peak = max(peak, vm_hwm_kib(proc.pid))
            except (FileNotFoundError, ProcessLookupError):
                pass
            if gone is None:
                gone = watcher.frame_gone(0.001)
            else:
                time.sleep(0.001)
        t_end = time.perf_counter()
        proc.returncode = os.waitstatus_to_exitcode(status)
        # A window still up at the exit goes with the process: seen when the frame goes.
        deadline = time.monotonic() + 5
        while gone is None and time.monotonic() < deadline:
            gone = watcher.frame_gone(0.05)
    finally:
        if proc.returncode is None:
            proc.kill()
            proc.wait()
    return t_map - t0, hwm, t_end - t_close, peak, (gone or t_end) - t_close


def copy_and_sync(src, dst):
    """The floor of shut-down: the same bytes copied and synced (cp + fsync)."""
    t0 = time.perf_counter()
    shutil.copyfile(src, dst)
    fd = os.open(dst, os.O_RDONLY)
    os.fsync(fd)
    os.close(fd)
    t = time.perf_counter() - t0
    os.remove(dst)
    return t


def list_changes(binary, repeat):
    out = subprocess.run([binary, "--repeat", str(repeat), "1000", "1000000"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    rows = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 5 and parts[0] == "change":
            rows.setdefault(parts[1], {})[int(parts[2])] = (float(parts[3]), float(parts[4]))
    return rows


def verdict(ok):
    return "met" if ok else "MISSED"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"),
                    help="build directory holding bin/ (Release; default: ./build)")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--timeout", type=float, default=300)
    ap.add_argument("--skip-large", action="store_true",
                    help="leave out the 1,000,000-entry cases (a quick look)")
    ap.add_argument("--ten-million", action="store_true",
                    help="add a 10,000,000-entry UTF-8 case (a data file of about 1 GB)")
    args = ap.parse_args()
    bindir = os.path.join(args.build, "bin")
    floor, program, changer = (os.path.join(bindir, n)
                               for n in ("bench_floor", "mofunekao", "bench_listchange"))
    for path in (floor, program, changer):
        if not os.access(path, os.X_OK):
            sys.exit("not found: %s (build with cmake --build <build>)" % path)

    print("machine: %s, %d processors (nproc)" % (os.uname().machine, os.cpu_count()))
    print("generating data files ...", file=sys.stderr)
    cases = [Case("floor", floor), Case("0", program, 0),
             Case("32767 CP932", program, 32767, "cp932"),
             Case("32767 UTF-8", program, 32767, "utf-8")]
    if not args.skip_large:
        cases += [Case("1000000 UTF-8", program, 1000000, "utf-8"),
                  Case("1000000 CP932", program, 1000000, "cp932")]
    if args.ten_million:
        cases.append(Case("10000000 UTF-8", program, 10000000, "utf-8"))

    session = xdesktop.XSession().start()
    watcher = MapWatcher(session.display)
    runs = {c.name: [] for c in cases}
    shutdown = {c.name: [] for c in cases}
    changed = []
    try:
        for c in cases:  # warm-up
            run_once(session, watcher, c, args.timeout)
        for r in range(args.rounds):
            print("round %d of %d ..." % (r + 1, args.rounds), file=sys.stderr)
            for c in cases:
                m = run_once(session, watcher, c, args.timeout)
                runs[c.name].append(m)
                if c.entries:
                    written = os.path.join(c.dir, "kao.txt")
                    if not filecmp.cmp(written, c.data_master, shallow=False):
                        changed.append(c.name)
                    shutdown[c.name].append(
                        (m[2], copy_and_sync(written, os.path.join(c.dir, "copy.txt"))))
    finally:
        watcher.shutdown()
        session.stop()
        for c in cases:
            c.cleanup()

    floor_maps = [m[0] for m in runs["floor"]]
    print("\nstart-up, map of the window (median of %d rounds; ratio per round)" % args.rounds)
    print("  floor %.1f ms" % (statistics.median(floor_maps) * 1000))
    goals = {"0": 1.10, "32767 CP932": 1.20, "32767 UTF-8": 1.20,
             "1000000 UTF-8": 1.50, "1000000 CP932": 1.50, "10000000 UTF-8": 5.0}
    missed = 0
    for name, goal in goals.items():
        if name not in runs:
            continue
        ratios = [m[0] / f for m, f in zip(runs[name], floor_maps)]
        ratio = statistics.median(ratios)
        missed += ratio > goal
        print("  %-14s %8.1f ms  %5.2f x floor (%.2f-%.2f)   goal <= %.2f x  %s"
              % (name, statistics.median(m[0] for m in runs[name]) * 1000, ratio, min(ratios),
                 max(ratios), goal, verdict(ratio <= goal)))

    print("\npeak memory at start (VmHWM when the window maps; whole run sampled to the exit)")
    for name in ("0", "1000000 UTF-8", "1000000 CP932", "10000000 UTF-8"):
        if name not in runs:
            continue
        at_map = statistics.median(m[1] for m in runs[name]) / 1024
        whole = statistics.median(m[3] for m in runs[name]) / 1024
        goal = None
        if name.startswith("1000000 "):
            goal, ok = "at start <= 150 MB", at_map <= 150
        elif name.startswith("10000000 "):
            goal, ok = "whole run <= 600 MB", whole <= 600
        if goal:
            missed += not ok
        print("  %-14s %6.1f MB at start, %6.1f MB whole run   %s"
              % (name, at_map, whole, "goal %s  %s" % (goal, verdict(ok)) if goal else ""))

    print("\nwindow gone after a close (the frame unmapped; median, slowest)")
    for c in cases[1:]:
        gone = [m[4] * 1000 for m in runs[c.name]]
        ok = statistics.median(gone) <= FRAME_MS
        missed += not ok
        print("  %-14s %7.1f ms, slowest %7.1f ms   goal <= %.1f ms  %s"
              % (c.name, statistics.median(gone), max(gone), FRAME_MS, verdict(ok)))

    print("\nshut-down, close to exit with kao.txt written and synced, against cp + fsync")
    for name in ("32767 UTF-8", "1000000 UTF-8", "1000000 CP932", "10000000 UTF-8"):
        if name not in shutdown or not shutdown[name]:
            continue
        pairs = shutdown[name]
        ratios = [a / b for a, b in pairs]
        ratio = statistics.median(ratios)
        goal = 1.5 if name.startswith("1000000 ") else None
        if goal:
            missed += ratio > goal
        print("  %-14s %8.1f ms vs %7.1f ms  %5.2f x (%.2f-%.2f)   %s"
              % (name, statistics.median(a for a, _ in pairs) * 1000,
                 statistics.median(b for _, b in pairs) * 1000, ratio, min(ratios), max(ratios),
                 "goal <= %.1f x  %s" % (goal, verdict(ratio <= goal)) if goal else ""))

    print("\nlist changes, 1,000,000 entries against 1,000 in one process (median; slowest)")
    for name, by_size in list_changes(changer, 15).items():
        (small, _), (large, worst) = by_size[1000], by_size[1000000]
        ratio = large / small
        ok = ratio <= 1.5 and worst <= FRAME_MS
        missed += not ok
        print("  %-14s %6.2f ms vs %6.2f ms  %5.2f x, slowest %6.2f ms   goal <= 1.5 x and "
              "<= %.1f ms  %s" % (name, large, small, ratio, worst, FRAME_MS, verdict(ok)))
    if changed:
        missed += 1
        print("\nkao.txt not written back as read: %s  MISSED" % ", ".join(sorted(set(changed))))
    print("\n%s" % ("every goal met" if not missed else "%d goal(s) missed" % missed))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
