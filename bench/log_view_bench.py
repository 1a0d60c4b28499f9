"""Benchmark of log-view: a ten-million-reading log served, zooms answered,
and the line rate followed with three pages open. Prints figures and targets.

Start: a log of 10,000,000 readings (about 100 MB) is written, log-view is
started on it, and the time until it answers with every reading counted is
taken, with its resident memory (peak) then and after the zooms.

Zooms: ranges of every size, from a few readings to the whole run, asked for
at 1,600 columns, as the page asks; the time of each answer.

Line rate: board-sim sends readings at the line's own rate (3,840 a second)
to the real monitor, which writes the log; log-view follows it with three
pages' event streams open (clients that read them as a browser's EventSource
does). Its share of a core over the run is taken, and for every reading and
every page the time from the log holding it (the log is watched every
millisecond) to the update that brings it to the page.

Run it with the build's own target: cmake --build <build> --target bench-log-view
"""

import argparse
import http.client
import json
import os
import pathlib
import random
import socket
import subprocess
import sys
import tempfile
import threading
import time

READINGS = 10_000_000
SPIKE_AT = 7_654_321
LINE_READINGS_PER_SECOND = 3840
LINE_RATE_SECONDS = 10
PAGES = 3
ZOOMS = 200
COLUMNS = 1600

MAX_START_SECONDS = 2.0
MAX_RSS_MIB = 128.0
MAX_ZOOM_MS = 100.0
MAX_CORE_PERCENT = 3.0
MAX_LAG_P99_MS = 250.0

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def progress(text):
    print(text, file=sys.stderr, flush=True)


def write_large_log(path):
    """READINGS readings drifting between 15 and 35 degrees, one spike."""
    rng = random.Random(10)
    block = []
    temperature = 2500
    for i in range(100_000):
        temperature = min(3500, max(1500, temperature + rng.randrange(-7, 8)))
        block.append(f"{temperature // 100}.{temperature % 100:02d}\n{(i * 7) % 256:3d}\n")
    block_text = "".join(block)
    with open(path, "w") as log:
        for b in range(READINGS // len(block)):
            if b == SPIKE_AT // len(block):
                lines = block_text.split("\n")
                at = 2 * (SPIKE_AT % len(block))
                lines[at] = "99.99"
                log.write("\n".join(lines))
            else:
                log.write(block_text)


class Process:
    """/proc figures of a running process."""

    def __init__(self, pid):
        self.pid = pid

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS

    def status(self, name):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith(name + ":"):
                    return int(line.split()[1]) / 1024  # kB -> MiB
        return 0.0


def start_log_view(log_view, log):
    process = subprocess.Popen([log_view, "--port", "0", log], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, text=True)
    address = process.stdout.readline().strip()
    port = int(address.rstrip("/").rsplit(":", 1)[1])
    return process, port


def get(port, path):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request("GET", path)
        response = connection.getresponse()
        return response.status, response.read()
    finally:
        connection.close()


def stop(process):
    process.terminate()
    process.wait(30)
    process.stdout.close()


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def bench_large_log(log_view, work_dir):
    log = work_dir / "large_log_fac.txt"
    if not log.exists() or log.stat().st_size < 90_000_000:
        progress("writing a log of %d readings" % READINGS)
        write_large_log(log)
    progress("starting log-view on it")
    started = time.monotonic()
    process, port = start_log_view(log_view, str(log))
    served = None
    while time.monotonic() - started < 60:
        status, body = get(port, "/api/status")
        if status == 200 and json.loads(body)["count"] == READINGS:
            served = time.monotonic() - started
            break
        time.sleep(0.01)
    figures = Process(process.pid)
    rss_served = figures.status("VmHWM")
    progress("zooming")
    rng = random.Random(5)
    times = []
    spike_seen = False
    for i in range(ZOOMS):
        width = int(10 ** rng.uniform(1, 7)) if i else READINGS
        first = rng.randrange(1, READINGS - width + 2) if i else 1
        began = time.monotonic()
        status, body = get(port, f"/api/range?from={first}&to={first + width - 1}&columns={COLUMNS}")
        times.append((time.monotonic() - began) * 1000)
        if i == 0:
            spike_seen = 99.99 in json.loads(body)["temperature"]
    progress("downloading the CSV")
    began = time.monotonic()
    status, body = get(port, "/log.csv")
    csv_seconds = time.monotonic() - began
    csv_rows = body.count(b"\n") - 1
    rss_after = figures.status("VmHWM")
    stop(process)
    return {"served": served, "rss_served": rss_served, "rss_peak": rss_after, "zoom_p50": percentile(times, 0.5),
            "zoom_p99": percentile(times, 0.99), "zoom_max": max(times), "spike": spike_seen,
            "csv_seconds": csv_seconds, "csv_rows": csv_rows, "log_mb": log.stat().st_size / 1e6}


class LogWatcher(threading.Thread):
    """Notes, every millisecond, when the log first held each count of readings."""

    def __init__(self, log):
        super().__init__(daemon=True)
        self.log = log
        self.first_seen = {}  # readings -> monotonic time
        self.running = True

    def run(self):
        offset, lines = 0, 0
        while self.running:
            try:
                with open(self.log, "rb") as log:
                    log.seek(offset)
                    data = log.read()
            except FileNotFoundError:
                data = b""
            now = time.monotonic()
            if data:
                offset += len(data)
                lines += data.count(b"\n")
                readings = lines // 2
                for count in range(len(self.first_seen) + 1, readings + 1):
                    self.first_seen[count] = now
            time.sleep(0.001)


class Page(threading.Thread):
    """One page's event stream: when each update arrived, and its latest reading."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port = port
        self.updates = []  # (monotonic time, readings)
        self.running = True

    def run(self):
        connection = socket.create_connection(("127.0.0.1", self.port))
        connection.sendall(f"GET /events HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n\r\n".encode())
        buffer = b""
        connection.settimeout(0.5)
        while self.running:
            try:
                chunk = connection.recv(1 << 20)
            except socket.timeout:
                continue
            if not chunk:
                break
            now = time.monotonic()
            buffer += chunk
            while b"\n\n" in buffer:
                event, buffer = buffer.split(b"\n\n", 1)
                if event.startswith(b"data: "):
                    self.updates.append((now, json.loads(event[6:])["status"]["count"]))
        connection.close()


def bench_line_rate(log_view, monitor, board_sim, work_dir):
    run_dir = work_dir / "line-rate"
    run_dir.mkdir(exist_ok=True)
    log = run_dir / "log_fac.txt"
    if log.exists():
        log.unlink()
    process, port = start_log_view(log_view, str(log))
    pages = [Page(port) for _ in range(PAGES)]
    for page in pages:
        page.start()
    watcher = LogWatcher(log)
    watcher.start()
    link = run_dir / "com1"
    readings = LINE_READINGS_PER_SECOND * LINE_RATE_SECONDS
    progress("line rate: %d readings at %d a second, %d pages open" % (readings, LINE_READINGS_PER_SECOND, PAGES))
    board = subprocess.Popen([board_sim, "--link", str(link), "--rate", str(LINE_READINGS_PER_SECOND), "--count",
                              str(readings)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    board.stdout.readline()
    figures = Process(process.pid)
    cpu_before, wall_before = figures.cpu_seconds(), time.monotonic()
    subprocess.run([monitor], cwd=run_dir, env=dict(os.environ, COM1_DEVICE=str(link)), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    board.wait(30)
    board.stdout.close()
    cpu, wall = figures.cpu_seconds() - cpu_before, time.monotonic() - wall_before
    time.sleep(0.5)
    for page in pages:
        page.running = False
    watcher.running = False
    for page in pages:
        page.join(2)
    stop(process)
    # For every reading and every page: from the moment the log held it to
    # the first update that brought the page that far.
    lags = []
    for page in pages:
        updates = iter(page.updates)
        arrived, count = next(updates, (None, 0))
        for reading in range(1, readings + 1):
            while arrived is not None and count < reading:
                arrived, count = next(updates, (None, 0))
            if arrived is None:
                break
            if reading in watcher.first_seen:
                lags.append((arrived - watcher.first_seen[reading]) * 1000)
    last_counts = [page.updates[-1][1] if page.updates else 0 for page in pages]
    return {"share": 100 * cpu / wall, "lag_p50": percentile(lags, 0.5), "lag_p99": percentile(lags, 0.99),
            "lag_max": max(lags), "updates": sum(len(page.updates) for page in pages),
            "every_page_complete": all(count == readings for count in last_counts), "readings": readings}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log-view", required=True)
    parser.add_argument("--monitor", required=True)
    parser.add_argument("--board-sim", required=True)
    parser.add_argument("--build-type", default="")
    parser.add_argument("--work-dir")
    arguments = parser.parse_args()
    work_dir = pathlib.Path(arguments.work_dir or tempfile.mkdtemp(prefix="log-view-bench-"))
    work_dir.mkdir(parents=True, exist_ok=True)

    large = bench_large_log(arguments.log_view, work_dir)
    line = bench_line_rate(arguments.log_view, arguments.monitor, arguments.board_sim, work_dir)

    print("log-view, build type: %s; runs in %s" % (arguments.build_type or "none (unoptimised)", work_dir))
    print()
    print("| | figure |")
    print("|---|---|")
    print("| log of %s readings (%.0f MB): served after | %.2f s |" % (f"{READINGS:,}", large["log_mb"],
                                                                       large["served"] or float("nan")))
    print("| resident memory, peak, once served | %.1f MiB |" % large["rss_served"])
    print("| resident memory, peak, after zooms and the CSV | %.1f MiB |" % large["rss_peak"])
    print("| zoom at %d columns, median / 99th percentile / slowest | %.1f / %.1f / %.1f ms |" % (
        COLUMNS, large["zoom_p50"], large["zoom_p99"], large["zoom_max"]))
    print("| the whole run's CSV (%s rows) | %.1f s |" % (f"{large['csv_rows']:,}", large["csv_seconds"]))
    print("| line rate, %d pages: share of a core | %.2f%% |" % (PAGES, line["share"]))
    print("| line rate: a reading from the log to each page, median / 99th percentile / most | "
          "%.0f / %.0f / %.0f ms |" % (line["lag_p50"], line["lag_p99"], line["lag_max"]))
    print()
    targets = [
        ("served within", "%.2f s" % (large["served"] or float("nan")), "< %.0f s" % MAX_START_SECONDS,
         large["served"] is not None and large["served"] < MAX_START_SECONDS),
        ("resident memory", "%.1f MiB" % large["rss_peak"], "< %.0f MiB" % MAX_RSS_MIB,
         large["rss_peak"] < MAX_RSS_MIB),
        ("slowest zoom", "%.1f ms" % large["zoom_max"], "< %.0f ms" % MAX_ZOOM_MS, large["zoom_max"] < MAX_ZOOM_MS),
        ("a one-reading spike in the whole run's view", "shown" if large["spike"] else "lost", "shown",
         large["spike"]),
        ("share of a core at line rate, %d pages" % PAGES, "%.2f%%" % line["share"], "< %.0f%%" % MAX_CORE_PERCENT,
         line["share"] < MAX_CORE_PERCENT),
        ("page lag, 99th percentile", "%.0f ms" % line["lag_p99"], "< %.0f ms" % MAX_LAG_P99_MS,
         line["lag_p99"] < MAX_LAG_P99_MS),
        ("every page heard every reading", str(line["every_page_complete"]), "True", line["every_page_complete"]),
    ]
    print("| target | figure | wanted | |")
    print("|---|---|---|---|")
    for name, figure, wanted, met in targets:
        print("| %s | %s | %s | %s |" % (name, figure, wanted, "PASS" if met else "MISS"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
