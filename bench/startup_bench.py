#!/usr/bin/env python3
"""Start-up benchmark: the installer's time from process creation to the
first completed paint of its main window, against a minimal native program
that makes a window of the same size with as many native STATIC and BUTTON
controls as the installer's main window skin has controls; and the closing
sequence of each, up to the end of the process. Both run side by side under
the build's Wine prefix and Xvfb, timed from outside by tools/startup_bench's
probe; each side runs ROUNDS times (default 10) after a warm-up run, in
alternating order, and the script prints every run, the medians and the
ratios. Not a test: it only measures.

    B=build/x86_64 python3 bench/startup_bench.py
    B=build/i686 python3 bench/startup_bench.py   # the shipped 32-bit build

The i686 build runs where the machine runs 32-bit code
(scripts/can-run-32bit.sh); it needs startup_probe, startup_native,
window_run, fake_installer and launch_recorder built in that folder.

The installer is the window driver tools/window_run (the shipped program's
entry with its embedded configuration, strings and skin, pointed at a run
folder), so that its network calls at start and at close reach the
project's test server on loopback. The script starts that server with a
state folder of its own and prepares a run folder with
tools/run_world/run_world.py, its package host fast enough that the start's
bandwidth probe ends at once: when the close comes no download is running.

Start: until the window of class "IXO" (the native program's own class) is
visible, it and its visible children have nothing left to paint, and a
WM_NULL sent to it has been answered. Close: SETTLE_MS (default 3000) after
the paint, when the start's requests and analytics are done, a click on the
installer's close button, whose box (the close confirmation or the
member-benefit offer) is then closed, which leaves the run; the native
program gets WM_CLOSE. The close runs from that WM_CLOSE to the end of the
process.

Every run has a temporary folder of its own (TEMP of the measured program),
so its logs start empty: the script counts the lines that the framework log
and the program log write during the start and during the close, and the
probe times one line written by the framework log's own writer on a scratch
file (its lock, the local time, one write to the file it keeps open). The
temporary folders and the run folder lie on the prefix's own drive (C:),
whose road no other account can change wherever the checkout and WORK lie:
the installer writes its logs only in such a folder.

Where our start goes: the window driver keeps the moments of the start's
steps (app/startup/start_marks.h: the program's entry, its logs, its
configuration, the window's creation, skin and set-up, the first paint) on
the clock the probe reads, and the script prints the median of each step.

BEFORE=<another build folder> runs that build's window driver as well, in
turn with this build's and the native program's in every round (the same
Wine prefix, display, test server and run folder), and compares the two
builds: a change and the commit before it, measured side by side in one run.

Goals: the start at most 1.3 times the native program's; the close at most
1 s.
"""
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib as bl  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "10"))
SETTLE_MS = int(os.environ.get("SETTLE_MS", "3000"))
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROBE = os.path.join(bl.B, "tools", "startup_bench", "startup_probe.exe")
NATIVE = os.path.join(bl.B, "tools", "startup_bench", "startup_native.exe")
INSTALLER = os.path.join(bl.B, "tools", "window_run", "window_run.exe")
SKIN = os.path.join(SOURCE, "resources", "skin", "skin.xml")
BEFORE = os.environ.get("BEFORE", "")
BEFORE_INSTALLER = os.path.join(BEFORE, "tools", "window_run", "window_run.exe") if BEFORE else ""
BASE = os.path.join(bl.WORK, "startup")
STATE = os.path.join(BASE, "server")
FRAMEWORK_LOG = "Talvenor\\IXO\\vqskinui.log"
PROGRAM_LOG = "Talvenor\\IXO\\vqIXO.log"
# Fast enough that the package size and bandwidth probes of the start end
# at once (bytes per second per connection).
PACKAGE_RATE = 256 * bl.MiB
START_GOAL = 1.3
CLOSE_GOAL_MS = 1000.0


def skin_facts():
    """Controls of the main window's skin (every element but the window and
    its fonts) and the centre of its close button, in client pixels."""
    root = ET.parse(SKIN).getroot()
    controls = sum(1 for element in root.iter() if element.tag not in ("Window", "Font"))
    button = next(e for e in root.iter() if e.get("name") == "btn_close")
    left, top, right, bottom = (int(v) for v in button.get("pos").split(","))
    return controls, ((left + right) // 2, (top + bottom) // 2)


def cache_value(name):
    for line in open(os.path.join(bl.B, "CMakeCache.txt"), encoding="utf-8"):
        if line.startswith(name + ":"):
            return line.split("=", 1)[1].strip()
    sys.exit("%s is not in %s/CMakeCache.txt" % (name, bl.B))


def on_drive(*parts):
    """A folder of the benchmark on the prefix's own drive (C:)."""
    return os.path.join(bl.wine_prefix(), "drive_c", "ixo-startup-bench", *parts)


class World:
    """The test server (its own state folder; it also ends with this
    process) and a run folder for the window driver."""
    def __enter__(self):
        subprocess.run(["ctest", "-R", "harness.test_ca", "-FC", ".*"], cwd=bl.B, check=True,
                       stdout=subprocess.DEVNULL)
        server = os.path.join(SOURCE, "tools", "testserver", "testserver.py")
        self.stop = [sys.executable, server, "stop", "--state-dir", STATE]
        started = subprocess.run(
            [sys.executable, server, "start", "--state-dir", STATE, "--ca-dir", os.path.join(bl.B, "test-ca"),
             "--doh-account-id", cache_value("IXO_DOH_ACCOUNT_ID"), "--doh-secret", cache_value("IXO_DOH_SECRET"),
             "--doh-access-key", cache_value("IXO_DOH_ACCESS_KEY")], stdout=subprocess.DEVNULL)
        if started.returncode != 0:
            sys.exit("the test server did not start (see %s/server.log)" % STATE)
        try:
            subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "run_world", "run_world.py"), "prepare",
                            "--build", bl.B, "--state", STATE, "--run", on_drive("run"), "--size-mib", "1",
                            "--rate", str(PACKAGE_RATE)], check=True, stdout=subprocess.DEVNULL)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        subprocess.run(self.stop, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def lines_of(folder, name):
    """Lines of a log and its archives (the framework log is moved to a dated
    name at exit) in the run's temporary folder."""
    path = os.path.join(folder, *name.split("\\"))
    directory, base = os.path.split(path)
    stem = os.path.splitext(base)[0]
    total = 0
    for entry in os.listdir(directory) if os.path.isdir(directory) else []:
        if entry.startswith(stem):
            with open(os.path.join(directory, entry), "rb") as f:
                total += f.read().count(b"\n")
    return total


def probe(name, window_class, program, extra=()):
    """One measured run: the probe's figures, plus the log lines of the start
    and of the close for the installer."""
    temp = on_drive("temp", name)
    shutil.rmtree(temp, ignore_errors=True)
    os.makedirs(temp)
    cmd = ([bl.WINE_RUN, PROBE, "--class", window_class, "--temp", bl.winpath(temp), "--settle", str(SETTLE_MS)]
           + list(extra) + ["--"] + program)
    for _ in range(2):
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        text = proc.stdout.decode(errors="replace")
        # Right after the prefix's server has been restarted, Wine now and
        # then refuses to create the first process (error 1359): once more.
        if "cannot start" not in text:
            break
    if proc.returncode != 0:
        sys.exit("%s: the probe failed (%d):\n%s" % (name, proc.returncode, text))
    figures = {}
    for key, value in re.findall(r"^([a-z0-9_]+(?: \S+)?)=(\S+)\s*$", text, re.M):
        figures[key] = float(value)
    for log in (FRAMEWORK_LOG, PROGRAM_LOG):
        if "lines_at_paint " + log in figures:
            figures["close_lines " + log] = lines_of(temp, log) - figures["lines_at_close " + log]
    return figures


def start_marks(path, start_clock_ms):
    """The steps the driver marked, in their order: (step, ms since the start
    at its end); a step that comes again later is left out."""
    steps, seen = [], set()
    if not os.path.exists(path):
        return steps
    for line in open(path, encoding="utf-8"):
        at, _, step = line.rstrip("\n").partition(" ")
        if step and step not in seen:
            seen.add(step)
            steps.append((step, float(at) - start_clock_ms))
    return steps


def run_installer(name, close_button, installer=INSTALLER, marks=True):
    """marks: this build's driver keeps the start's marks (a build from before
    the marks refuses the option)."""
    marks_file = os.path.join(BASE, "marks", name + ".txt")
    extra = []
    if marks:
        os.makedirs(os.path.dirname(marks_file), exist_ok=True)
        if os.path.exists(marks_file):
            os.remove(marks_file)
        extra = ["--start-marks=" + bl.winpath(marks_file)]
    figures = probe(name, "IXO", [bl.winpath(installer)] + extra + [bl.winpath(on_drive("run"))],
                    ["--close-click", "%d,%d" % close_button, "--box", "ixo_",
                     "--lines", FRAMEWORK_LOG, "--lines", PROGRAM_LOG])
    if marks:
        figures["marks"] = start_marks(marks_file, figures["start_clock_ms"])
    return figures


def run_native(name, width, height, controls):
    return probe(name, "WindowBenchNative", [bl.winpath(NATIVE), str(width), str(height), str(controls)])


def median_of(runs, key):
    return bl.median([run[key] for run in runs])


def print_runs(label, runs):
    print("  %s:" % label)
    for i, run in enumerate(runs):
        line = "    %2d  exists %7.1f  visible %7.1f  painted %7.1f ms   close %7.1f ms" % (
            i + 1, run["start_created_ms"], run["start_visible_ms"], run["start_painted_ms"], run["close_ms"])
        if "close_click_to_box_ms" in run:
            line += "   (click to box %6.1f ms)" % run["close_click_to_box_ms"]
        print(line)


def print_steps(runs):
    """Medians of each marked step of our start (its length and its end),
    and what the probe saw after the last mark."""
    order, lengths, ends = [], {}, {}
    for run in runs:
        before = 0.0
        for step, end in run.get("marks", []):
            if step not in lengths:
                order.append(step)
                lengths[step], ends[step] = [], []
            lengths[step].append(end - before)
            ends[step].append(end)
            before = end
        if run.get("marks"):
            lengths.setdefault("(probe) painted seen", []).append(run["start_painted_ms"] - before)
            ends.setdefault("(probe) painted seen", []).append(run["start_painted_ms"])
    if not order:
        print("where our start goes: no marks (a driver without --start-marks)")
        return
    order.append("(probe) painted seen")
    print("where our start goes (medians over %d runs; each step ends at the mark of its name):" % len(runs))
    print("  %-34s %9s %9s" % ("step", "length", "ends at"))
    for step in order:
        print("  %-34s %7.1f ms %7.1f ms" % (step, bl.median(lengths[step]), bl.median(ends[step])))


def print_before(ours, before, native):
    print("side by side with the build before (%s), the same rounds:" % BEFORE)
    print_runs("build before", before)
    for label, key in (("window exists", "start_created_ms"), ("window visible", "start_visible_ms"),
                       ("first paint done", "start_painted_ms"), ("close", "close_ms")):
        print("  %-22s before %8.1f ms   ours %8.1f ms   native %8.1f ms" % (
            label, median_of(before, key), median_of(ours, key), median_of(native, key)))
    for label, runs in (("before", before), ("ours", ours)):
        ratio = median_of(runs, "start_painted_ms") / median_of(native, "start_painted_ms")
        print("  start ratio %-6s / native %.2f   goal <= %.1f  %s" % (
            label, ratio, START_GOAL, "met" if ratio <= START_GOAL else "MISSED"))
    # Per round, against the native run of the same round: less open to a
    # busy moment of the machine than the medians of the whole run.
    per_round = [(o["start_painted_ms"] / n["start_painted_ms"], b["start_painted_ms"] / n["start_painted_ms"])
                 for o, b, n in zip(ours, before, native)]
    print("  median of the rounds' ratios: before %.2f   ours %.2f" % (
        bl.median([b for _, b in per_round]), bl.median([o for o, _ in per_round])))
    for label, log in (("framework log", FRAMEWORK_LOG), ("program log", PROGRAM_LOG)):
        print("  %-14s start lines before %5.0f   ours %5.0f" % (
            label, median_of(before, "lines_at_paint " + log), median_of(ours, "lines_at_paint " + log)))


def main():
    for program in (PROBE, NATIVE, INSTALLER) + ((BEFORE_INSTALLER,) if BEFORE else ()):
        if not os.path.exists(program):
            sys.exit("build startup_probe, startup_native, window_run, fake_installer and launch_recorder first: "
                 "%s is missing" % program)
    controls, close_button = skin_facts()
    ours, native, before = [], [], []
    with bl.Wine(), World():
        warm = run_installer("warm-installer", close_button)
        width, height = int(warm["window_width"]), int(warm["window_height"])
        run_native("warm-native", width, height, controls)
        if BEFORE:
            run_installer("warm-before", close_button, BEFORE_INSTALLER, marks=False)
        for i in range(ROUNDS):
            # Alternating order, so that neither side always runs after the other.
            sides = [lambda: ours.append(run_installer("installer-%d" % i, close_button)),
                     lambda: native.append(run_native("native-%d" % i, width, height, controls))]
            if BEFORE:
                sides.append(lambda: before.append(
                    run_installer("before-%d" % i, close_button, BEFORE_INSTALLER, marks=False)))
                # Every order of the three in turn.
                orders = ((0, 1, 2), (2, 1, 0), (1, 0, 2), (2, 0, 1), (0, 2, 1), (1, 2, 0))
                sides = [sides[k] for k in orders[i % len(orders)]]
            elif i % 2:
                sides.reverse()
            for measure in sides:
                measure()

    print("start-up benchmark (%s): the installer (tools/window_run) against a native window of %d x %d\n"
          "with %d controls, %d runs each after a warm-up" % (bl.B, width, height, controls, ROUNDS))
    print_runs("installer", ours)
    print_runs("native", native)
    print("medians:")
    for label, key in (("window exists", "start_created_ms"), ("window visible", "start_visible_ms"),
                       ("first paint done", "start_painted_ms")):
        print("  %-22s ours %8.1f ms   native %8.1f ms" % (label, median_of(ours, key), median_of(native, key)))
    start_ratio = median_of(ours, "start_painted_ms") / median_of(native, "start_painted_ms")
    print("  start ratio ours / native %.2f   goal <= %.1f  %s" % (start_ratio, START_GOAL,
                                                                  "met" if start_ratio <= START_GOAL else "MISSED"))
    close = median_of(ours, "close_ms")
    print("  close to process end   ours %8.1f ms   native %8.1f ms   goal ours <= %.0f ms  %s" % (
        close, median_of(native, "close_ms"), CLOSE_GOAL_MS, "met" if close <= CLOSE_GOAL_MS else "MISSED"))
    print("  close click to box painted %.1f ms (not part of the close: the box waits for the user)"
          % median_of(ours, "close_click_to_box_ms"))
    line_ms = median_of(ours + native, "line_append_ms")
    print("logs of the installer (medians); one line written by the framework log's writer (lock, clock, one\n"
          "write to the file it keeps open) takes %.3f ms here:" % line_ms)
    for label, log in (("framework log", FRAMEWORK_LOG), ("program log", PROGRAM_LOG)):
        start_lines = median_of(ours, "lines_at_paint " + log)
        close_lines = median_of(ours, "close_lines " + log)
        print("  %-14s start %5.0f lines (about %6.1f ms)   close %5.0f lines (about %6.1f ms)" % (
            label, start_lines, start_lines * line_ms, close_lines, close_lines * line_ms))
    print_steps(ours)
    if BEFORE:
        print_before(ours, before, native)


if __name__ == "__main__":
    main()
