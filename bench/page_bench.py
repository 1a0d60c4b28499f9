"""Benchmark of log-view's page in a real browser at the line rate: what one
open page costs Debian's headless Chromium (every one of its processes
together, software rendering as the tests run it) beside log-view's own
share of a core, and how late the page draws a reading. Prints figures and
targets.

board-sim sends readings at the line's own rate (3,840 a second) to the real
monitor, which writes the log; log-view follows it and one page of it is open
in Chromium. After a few seconds to settle, the CPU time of Chromium's
processes and of log-view is taken over the rest of the run. The log is
watched every millisecond; the page notes the newest reading of each frame it
draws (window.logView.frames), and the lag of a reading is the time from the
log holding it to the first frame that shows it.

Two more figures in the same way: the page's tab hidden behind another (it
draws nothing), and no page of log-view at all (a blank tab), which is what
Chromium costs by itself.

Last, the whole run of a long log (bench-log-writer writes it; a week at the
line rate by default): Whole run is pressed again and again, and the page
notes how long each took from log-view's answers to the frame that shows
them (window.logView.state.zoomsDrawn). What the page draws is a few points a
pixel column whatever the log's length.

Run it with the build's own target: cmake --build <build> --target bench-page
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import report
from log_view_bench import LogWatcher, get, wait_until_ready, write_large_log

LINE_READINGS_PER_SECOND = 3840
SETTLE_SECONDS = 4
MEASURED_SECONDS = 20
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

MAX_BROWSER_PERCENT = 10.0
MAX_LAG_P99_MS = 250.0
MAX_WHOLE_RUN_DRAW_MS = 100.0
WEEK_READINGS = LINE_READINGS_PER_SECOND * 3600 * 24 * 7
WHOLE_RUN_DRAWS = 10

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def progress(text):
    print(text, file=sys.stderr, flush=True)


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return 0.0
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def descendants(pid):
    """pid and every process below it, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (FileNotFoundError, ProcessLookupError, IndexError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


class CpuMeter:
    """CPU time of a process tree between start() and stop(), counting
    processes that come and go in between by their last figure seen."""

    def __init__(self, root_pid):
        self.root = root_pid
        self.first = {}
        self.last = {}

    def sample(self):
        for pid in descendants(self.root):
            seconds = cpu_seconds(pid)
            self.first.setdefault(pid, seconds)
            self.last[pid] = seconds

    def seconds(self, include_root=True):
        return sum(self.last[pid] - self.first[pid] for pid in self.last if include_root or pid != self.root)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))] if ordered else float("nan")


def new_browser(profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                 "--window-size=1100,750"] + (["--no-sandbox"] if os.geteuid() == 0 else []):
        options.add_argument(flag)
    service = Service(CHROMEDRIVER)
    driver = webdriver.Chrome(service=service, options=options)
    return driver, service.process.pid


def run(arguments, mode):
    work_dir = pathlib.Path(tempfile.mkdtemp(prefix="page-bench-", dir=arguments.work_dir))
    log = work_dir / "log_fac.txt"
    view = subprocess.Popen([arguments.log_view, "--port", "0", str(log)], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True)
    address = view.stdout.readline().strip()
    profile = tempfile.mkdtemp(prefix="page-bench-chromium-")
    driver, driver_pid = new_browser(profile)
    # Wall-clock times: the page stamps what it draws with Date.now().
    watcher = LogWatcher(log, clock=time.time)
    board = monitor = None
    try:
        driver.get("about:blank" if mode == "blank" else address)
        if mode == "hidden":
            # A second tab in front: the page's tab is hidden, as behind another.
            driver.switch_to.new_window("tab")
            driver.get("about:blank")
        watcher.start()
        readings = LINE_READINGS_PER_SECOND * (SETTLE_SECONDS + MEASURED_SECONDS + 2)
        link = work_dir / "com1"
        board = subprocess.Popen([arguments.board_sim, "--link", str(link), "--rate", str(LINE_READINGS_PER_SECOND),
                                  "--count", str(readings)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        board.stdout.readline()
        monitor = subprocess.Popen([arguments.monitor], cwd=work_dir, env=dict(os.environ, COM1_DEVICE=str(link)),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        time.sleep(SETTLE_SECONDS)
        browser = CpuMeter(driver_pid)
        server = CpuMeter(view.pid)
        browser.sample()
        server.sample()
        began = time.monotonic()
        while time.monotonic() - began < MEASURED_SECONDS:
            time.sleep(0.5)
            browser.sample()
            server.sample()
        wall = time.monotonic() - began
        if mode == "hidden":
            driver.close()
            driver.switch_to.window(driver.window_handles[0])
        frames = None if mode == "blank" else driver.execute_script(
            "return window.logView && window.logView.frames ? window.logView.frames.slice() : null")
        watcher.running = False
        lags = []
        if frames:
            frames.sort(key=lambda frame: frame[1])
            at = 0
            for reading in sorted(watcher.first_seen):
                seen_ms = watcher.first_seen[reading] * 1000
                if seen_ms < frames[0][1]:
                    continue  # in the log before the first frame measured
                while at < len(frames) and frames[at][0] < reading:
                    at += 1
                if at == len(frames):
                    break
                lags.append(frames[at][1] - seen_ms)
        return {"browser": 100 * browser.seconds(include_root=False) / wall, "server": 100 * server.seconds() / wall,
                "processes": len(browser.last) - 1, "lag_p50": percentile(lags, 0.5),
                "lag_p99": percentile(lags, 0.99), "lag_max": max(lags) if lags else float("nan"),
                "frames": len(frames) if frames else None}
    finally:
        watcher.running = False
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
        for process in (monitor, board):
            if process and process.poll() is None:
                process.kill()
                process.wait()
        if board:
            board.stdout.close()
        view.terminate()
        view.wait(30)
        view.stdout.close()
        shutil.rmtree(work_dir, ignore_errors=True)


def run_whole_run(arguments):
    """How long the page takes to draw the whole run of a long log after log-view's answers."""
    work_dir = pathlib.Path(tempfile.mkdtemp(prefix="page-bench-", dir=arguments.work_dir))
    log = work_dir / "log_fac.txt"
    readings = arguments.whole_run_readings
    write_large_log(arguments.log_writer, log, readings, readings // 3)
    view = subprocess.Popen([arguments.log_view, "--port", "0", str(log)], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True)
    port = int(view.stdout.readline().strip().rstrip("/").rsplit(":", 1)[1])
    profile = tempfile.mkdtemp(prefix="page-bench-chromium-")
    driver = None
    try:
        wait_until_ready(port, readings, time.monotonic())
        driver, _ = new_browser(profile)
        driver.get("http://127.0.0.1:%d/" % port)
        answered = []
        for _ in range(WHOLE_RUN_DRAWS):
            drawn = len(driver.execute_script("return window.logView.state.zoomsDrawn"))
            began = time.monotonic()
            driver.find_element("id", "whole").click()
            while len(driver.execute_script("return window.logView.state.zoomsDrawn")) == drawn:
                time.sleep(0.01)
            answered.append(1000 * (time.monotonic() - began))
            driver.find_element("id", "follow").click()
        draws = driver.execute_script("return window.logView.state.zoomsDrawn")
        assert get(port, "/api/status")[0] == 200
        return {"readings": readings, "points": draws[-1]["points"],
                "draw_p50": percentile([d["ms"] for d in draws], 0.5), "draw_max": max(d["ms"] for d in draws),
                "click_p50": percentile(answered, 0.5)}
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
        view.terminate()
        view.wait(30)
        view.stdout.close()
        shutil.rmtree(work_dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log-view", required=True)
    parser.add_argument("--monitor", required=True)
    parser.add_argument("--board-sim", required=True)
    parser.add_argument("--log-writer", required=True)
    parser.add_argument("--whole-run-readings", type=int, default=WEEK_READINGS,
                        help="readings of the log whose whole run is drawn (default: a week at the line rate)")
    parser.add_argument("--build-type", default="")
    parser.add_argument("--work-dir")
    arguments = parser.parse_args()
    # The monitor runs in a folder of its own: the programs are named from anywhere.
    for program in ("log_view", "monitor", "board_sim", "log_writer"):
        setattr(arguments, program, os.path.abspath(getattr(arguments, program)))
    if arguments.work_dir:
        os.makedirs(arguments.work_dir, exist_ok=True)
    figures = {}
    for mode in ("shown", "hidden", "blank"):
        progress("line rate, %d s measured: the page's tab %s" % (MEASURED_SECONDS, mode))
        figures[mode] = run(arguments, mode)
    shown = figures["shown"]
    progress("the whole run of %d readings, drawn %d times" % (arguments.whole_run_readings, WHOLE_RUN_DRAWS))
    whole = run_whole_run(arguments)

    print("log-view's page in headless Chromium (software rendering), build type: %s" %
          (arguments.build_type or "none (unoptimised)"))
    print()
    print("| one page at the line rate (%d readings/s) | Chromium, all processes | log-view | frames drawn |" %
          LINE_READINGS_PER_SECOND)
    print("|---|---|---|---|")
    for mode, name in (("shown", "tab shown"), ("hidden", "tab hidden behind another"),
                       ("blank", "no page of log-view (a blank tab)")):
        measured = figures[mode]
        row = (name, measured["browser"], measured["server"], measured["frames"] or "-")
        print("| %s | %.1f%% of a core | %.2f%% | %s |" % row)
    print()
    print("a reading from the log to a drawn frame, median / 99th percentile / most: %.0f / %.0f / %.0f ms" %
          (shown["lag_p50"], shown["lag_p99"], shown["lag_max"]))
    print()
    print("the whole run of {:,} readings ({:,} points drawn): from log-view's answers to the frame, median / "
          "most: {:.0f} / {:.0f} ms; from the click, median {:.0f} ms".format(
              whole["readings"], whole["points"], whole["draw_p50"], whole["draw_max"], whole["click_p50"]))
    print()
    report.print_targets([
        report.Target("one shown page: Chromium's share of a core", "%.1f%%" % shown["browser"],
                      "< %.0f%%" % MAX_BROWSER_PERCENT, shown["browser"] < MAX_BROWSER_PERCENT),
        report.Target("page lag, 99th percentile", "%.0f ms" % shown["lag_p99"], "< %.0f ms" % MAX_LAG_P99_MS,
                      shown["lag_p99"] < MAX_LAG_P99_MS),
        report.Target("the whole run drawn after its answers, most", "%.0f ms" % whole["draw_max"],
                      "< %.0f ms" % MAX_WHOLE_RUN_DRAW_MS, whole["draw_max"] < MAX_WHOLE_RUN_DRAW_MS),
    ])
    return 0


if __name__ == "__main__":
    sys.exit(main())
