"""Benchmark of log-view: long logs opened, zooms answered, and the line rate
followed with three pages open. Prints figures and targets.

Long logs: for each size (10 million readings, 100 million, 332 million -- a
day at the line rate -- and 2.3 billion -- a week), bench-log-writer writes
a log as for log-plot's benchmark (a drifting temperature, one one-reading
spike) and,
for the reading floor, `cat LOG > /dev/null` and `wc -l LOG` are timed on
it in the same run. log-view is started on it: the time until the page is
served, and until its status counts every reading with the history read,
are taken, as is its resident memory (peak) then and after the zooms, and
whether the run's last readings come back from the CSV and a zoom numbered
as the log counts them. On request, a log of 4.3 billion readings (43 GB;
`--sizes 4.3G`) numbers them past 2^32, as 13 days at the line rate do.
Logs of a gigabyte or more are removed after their run, unless --keep-logs
is given (a later run with it then opens the same logs again).

Zooms: the whole run and ranges of every size, from a few readings to the
whole run, asked for at 1,600 and at 6,400 columns; the time of each answer.
Then zooms at 6,400 columns with the log dropped from the page cache before
each, as on a machine whose memory holds little of a week's log: every
block read back comes from the disk. On a day's log, then, ten clients zoom
so at once while another asks for the status every few milliseconds: how
long the status takes while the disk serves the zooms.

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
import math
import multiprocessing
import os
import pathlib
import random
import socket
import subprocess
import sys
import tempfile
import threading
import time

import report

SIZES = {"10M": 10_000_000, "100M": 100_000_000, "332M": 332_000_000, "2.3G": 2_300_000_000,
         "4.3G": 4_300_000_000}
DEFAULT_SIZES = ("10M", "100M", "332M", "2.3G")
SPIKE_SHARE = 0.7654321
CSV_MOST_READINGS = 10_000_000
LINE_READINGS_PER_SECOND = 3840
LINE_RATE_SECONDS = 10
PAGES = 3
ZOOMS = 100
COLD_ZOOMS = 100
BUSY_CLIENTS = 10
BUSY_ZOOMS_EACH = 20
STATUS_EVERY_S = 0.005
MAX_STATUS_P99_MS = 10.0
TAIL_READINGS = 5
WHOLE_RUN_VIEWS = 5
COLUMN_CHOICES = (1600, 6400)
REMOVE_FROM_BYTES = 1_000_000_000

DAY_READINGS = 332_000_000
WEEK_READINGS = 2_300_000_000
MAX_DAY_READY_SECONDS = 5.0
MAX_DAY_RSS_MIB = 128.0
MAX_WEEK_RSS_MIB = 256.0
MAX_ZOOM_MS = 50.0
MAX_CORE_PERCENT = 1.0
# log-view looks at the log every 50 ms, so a reading waits up to that long
# by design; the log's watcher and the pages' clients here time it to about
# a millisecond, so that a p99 of 50.0-50.4 ms is the look itself.
LOOK_MS = 50.0
MEASURED_TO_MS = 1.0
MAX_LAG_P99_MS = LOOK_MS + MEASURED_TO_MS

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def progress(text):
    print(text, file=sys.stderr, flush=True)


def write_large_log(log_writer, path, readings, spike_at):
    """`readings` readings drifting between 15 and 35 degrees, reading `spike_at` a spike, as log-plot's
    benchmark writes them."""
    with open(path, "wb") as log:
        subprocess.run([log_writer, str(readings), "--spike-at", str(spike_at)], stdout=log, check=True)


def timed(command):
    began = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.monotonic() - began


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


def wait_until_ready(port, readings, started):
    """Seconds until the page is served, and until every reading is counted."""
    served = ready = None
    while time.monotonic() - started < 600 and ready is None:
        if served is None and get(port, "/")[0] == 200:
            served = time.monotonic() - started
        status, body = get(port, "/api/status")
        if status == 200:
            answer = json.loads(body)
            if answer["count"] == readings and answer.get("history", {"done": True})["done"]:
                ready = time.monotonic() - started
        time.sleep(0.005)
    return served, ready


def drop_from_page_cache(log):
    """The log's pages leave the page cache (those not written back yet stay)."""
    descriptor = os.open(log, os.O_RDONLY)
    try:
        os.posix_fadvise(descriptor, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(descriptor)


def zoom_times(port, readings, columns, rng, zooms=ZOOMS, before_each=lambda: None):
    """Milliseconds of each answer: ranges of every width from 10 readings to the whole run."""
    times = []
    for _ in range(zooms):
        width = min(readings, int(10 ** rng.uniform(1, math.log10(readings))))
        first = rng.randrange(1, readings - width + 2)
        before_each()
        began = time.monotonic()
        status, _ = get(port, f"/api/range?from={first}&to={first + width - 1}&columns={columns}")
        times.append((time.monotonic() - began) * 1000)
        assert status == 200, status
    return times


def probe_status(port, stop, results):
    """Asks for the status every few milliseconds until `stop` is set; sends the milliseconds of each. A
    process of its own, so that the zooming clients' threads never hold it up."""
    times = []
    while not stop.is_set():
        began = time.monotonic()
        status, _ = get(port, "/api/status")
        times.append((time.monotonic() - began) * 1000)
        assert status == 200, status
        time.sleep(STATUS_EVERY_S)
    results.send(times)


def status_under_cold_zooms(port, readings, log, seed):
    """Milliseconds of each status asked while BUSY_CLIENTS clients zoom at once, each zoom from the disk,
    and of those zooms."""
    zooms = []

    def client(number):
        zooms.extend(zoom_times(port, readings, max(COLUMN_CHOICES), random.Random(seed + number), BUSY_ZOOMS_EACH,
                                lambda: drop_from_page_cache(log)))

    stop = multiprocessing.Event()
    receiving, sending = multiprocessing.Pipe(duplex=False)
    prober = multiprocessing.Process(target=probe_status, args=(port, stop, sending))
    prober.start()
    clients = [threading.Thread(target=client, args=(n,)) for n in range(BUSY_CLIENTS)]
    for thread in clients:
        thread.start()
    for thread in clients:
        thread.join()
    stop.set()
    statuses = receiving.recv()
    prober.join()
    return statuses, zooms


def kept_alive_views(port, readings):
    """Milliseconds of each whole-run view at 6,400 columns asked right after one at 1,600 on the same
    kept-alive connection, as a page widened on a wall screen asks."""
    times = []
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        for _ in range(WHOLE_RUN_VIEWS):
            for columns in COLUMN_CHOICES:
                began = time.monotonic()
                connection.request("GET", f"/api/range?from=1&to={readings}&columns={columns}")
                response = connection.getresponse()
                response.read()
                assert response.status == 200, response.status
            times.append((time.monotonic() - began) * 1000)
    finally:
        connection.close()
    return times


def whole_run_views(port, readings, columns, spike_at):
    """Milliseconds of each view of the whole run, and whether the spike showed in each."""
    times, spike_seen = [], True
    for _ in range(WHOLE_RUN_VIEWS):
        began = time.monotonic()
        status, body = get(port, f"/api/range?from=1&to={readings}&columns={columns}")
        times.append((time.monotonic() - began) * 1000)
        answer = json.loads(body)
        shown = [n for n, t in zip(answer["reading"], answer["temperature"]) if t == 99.99]
        spike_seen = spike_seen and shown == [spike_at]
    return times, spike_seen


def tail_numbered_right(port, log, readings):
    """Whether the run's last readings come back numbered as the log counts them, and with its values
    (counts past 2^32 after 13 days at the line rate)."""
    with open(log, "rb") as opened:
        opened.seek(-TAIL_READINGS * 20, os.SEEK_END)
        lines = opened.read().split(b"\n")[:-1][-2 * TAIL_READINGS:]
    wanted = ["%d,%s,%d" % (readings - TAIL_READINGS + 1 + i, lines[2 * i].decode(), int(lines[2 * i + 1]))
              for i in range(TAIL_READINGS)]
    status, body = get(port, "/log.csv?from=%d&to=%d" % (readings - TAIL_READINGS + 1, readings))
    rows = body.decode().split("\r\n")[1:-1]
    status_answer = json.loads(get(port, "/api/status")[1])
    first = readings - TAIL_READINGS + 1
    zoomed = json.loads(get(port, "/api/range?from=%d&to=%d&columns=%d" % (first, readings, TAIL_READINGS))[1])
    return (status == 200 and rows == wanted and status_answer["count"] == readings and
            zoomed["reading"] == list(range(first, readings + 1)))


def bench_large_log(arguments, work_dir, name, readings):
    log_view, keep_logs = arguments.log_view, arguments.keep_logs
    log = work_dir / f"log_{name}.txt"
    spike_at = int(readings * SPIKE_SHARE) + 1
    if keep_logs and log.exists():
        progress(f"{name}: reusing the log of {readings:,} readings kept by an earlier run")
        # Into the page cache as far as it holds it, as writing it leaves it.
        subprocess.run(["cat", str(log)], stdout=subprocess.DEVNULL, check=True)
    else:
        progress(f"{name}: writing a log of {readings:,} readings")
        write_large_log(arguments.log_writer, log, readings, spike_at)
    size = log.stat().st_size
    figures = {"name": name, "readings": readings, "log_gb": size / 1e9}
    figures["cat"] = timed(["cat", str(log)])
    figures["wc"] = timed(["wc", "-l", str(log)])
    progress(f"{name}: cat {figures['cat']:.2f} s, wc -l {figures['wc']:.2f} s; starting log-view on it")
    started = time.monotonic()
    process, port = start_log_view(log_view, str(log))
    figures["served"], figures["ready"] = wait_until_ready(port, readings, started)
    watched = Process(process.pid)
    figures["rss_ready"] = watched.status("VmHWM")
    progress(f"{name}: ready after {figures['ready']:.2f} s; zooming")
    rng = random.Random(5)
    figures["spike"] = True
    for columns in COLUMN_CHOICES:
        whole, spike_seen = whole_run_views(port, readings, columns, spike_at)
        zooms = zoom_times(port, readings, columns, rng)
        figures["spike"] = figures["spike"] and spike_seen
        figures[columns] = {"whole_p50": percentile(whole, 0.5), "whole_max": max(whole),
                            "zoom_p50": percentile(zooms, 0.5), "zoom_p99": percentile(zooms, 0.99),
                            "zoom_max": max(zooms)}
    kept = kept_alive_views(port, readings)
    figures["kept_alive"] = {"p50": percentile(kept, 0.5), "max": max(kept)}
    # A log far larger than the page cache: every zoom reads from the disk.
    cold = zoom_times(port, readings, max(COLUMN_CHOICES), rng, COLD_ZOOMS, lambda: drop_from_page_cache(log))
    figures["cold"] = {"zoom_p50": percentile(cold, 0.5), "zoom_p99": percentile(cold, 0.99), "zoom_max": max(cold)}
    if readings == DAY_READINGS:
        progress(f"{name}: {BUSY_CLIENTS} clients zooming from the disk at once, the status asked meanwhile")
        statuses, busy = status_under_cold_zooms(port, readings, log, 11)
        figures["busy"] = {"status_p50": percentile(statuses, 0.5), "status_p99": percentile(statuses, 0.99),
                           "status_max": max(statuses), "statuses": len(statuses),
                           "zoom_p50": percentile(busy, 0.5), "zoom_p99": percentile(busy, 0.99),
                           "zoom_max": max(busy)}
    figures["tail"] = tail_numbered_right(port, log, readings)
    if readings <= CSV_MOST_READINGS:
        progress(f"{name}: downloading the CSV")
        began = time.monotonic()
        _, body = get(port, "/log.csv")
        figures["csv_seconds"] = time.monotonic() - began
        figures["csv_rows"] = body.count(b"\n") - 1
        del body
    figures["rss_peak"] = watched.status("VmHWM")
    stop(process)
    if size >= REMOVE_FROM_BYTES and not keep_logs:
        log.unlink()
    return figures


class LogWatcher(threading.Thread):
    """Notes, every millisecond, when the log first held each count of readings, by the clock given
    (monotonic unless a time must be compared with another process's wall clock)."""

    def __init__(self, log, clock=time.monotonic):
        super().__init__(daemon=True)
        self.log = log
        self.clock = clock
        self.first_seen = {}  # readings -> the clock's time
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
            now = self.clock()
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


def print_large_logs(large):
    print("| log | page served | history read | read as cat / wc -l | memory, peak | "
          "whole run at 1,600 / 6,400 columns (slowest) | zoom p99 at 1,600 / 6,400 (slowest) |")
    print("|---|---|---|---|---|---|---|")
    for f in large:
        ready = f["ready"] or float("nan")
        print("| %s readings (%.1f GB) | %.2f s | %.2f s | %.2fx / %.2fx (%.2f s / %.2f s) | %.0f MiB | "
              "%.1f / %.1f ms (%.1f / %.1f) | %.1f / %.1f ms (%.1f / %.1f) |" % (
                  f["name"], f["log_gb"], f["served"] or float("nan"), ready, ready / f["cat"], ready / f["wc"],
                  f["cat"], f["wc"], f["rss_peak"], f[1600]["whole_p50"], f[6400]["whole_p50"],
                  f[1600]["whole_max"], f[6400]["whole_max"], f[1600]["zoom_p99"], f[6400]["zoom_p99"],
                  f[1600]["zoom_max"], f[6400]["zoom_max"]))
    print()
    print("Zooms at %d columns with the log dropped from the page cache before each (%d of them), median / "
          "99th percentile / slowest: %s" % (max(COLUMN_CHOICES), COLD_ZOOMS, "; ".join(
              "%s %.1f / %.1f / %.1f ms" % (f["name"], *(f["cold"][k] for k in ("zoom_p50", "zoom_p99", "zoom_max")))
              for f in large)))
    print()
    print("The whole run at %d columns right after %d on one kept-alive connection, median / slowest: %s" % (
        max(COLUMN_CHOICES), min(COLUMN_CHOICES), "; ".join(
            "%s %.1f / %.1f ms" % (f["name"], f["kept_alive"]["p50"], f["kept_alive"]["max"]) for f in large)))
    for f in large:
        if "busy" in f:
            b = f["busy"]
            print()
            print("%s, %d clients zooming so at once: the status (%d asked) median / 99th percentile / slowest "
                  "%.1f / %.1f / %.1f ms; their zooms %.1f / %.1f / %.1f ms" % (
                      f["name"], BUSY_CLIENTS, b["statuses"], b["status_p50"], b["status_p99"], b["status_max"],
                      b["zoom_p50"], b["zoom_p99"], b["zoom_max"]))
    for f in large:
        if "csv_seconds" in f:
            print()
            rows = f"{f['csv_rows']:,}"
            print("The whole run's CSV at %s readings (%s rows): %.1f s" % (f["name"], rows, f["csv_seconds"]))


def large_log_targets(large):
    Target = report.Target
    targets = []
    for f in large:
        slowest = max(max(f[c]["whole_max"], f[c]["zoom_max"]) for c in COLUMN_CHOICES)
        targets.append(Target("%s: the whole run and every zoom, slowest" % f["name"], "%.1f ms" % slowest,
                              "< %.0f ms" % MAX_ZOOM_MS, slowest < MAX_ZOOM_MS))
        targets.append(Target("%s: a one-reading spike in every whole-run view" % f["name"],
                              "shown" if f["spike"] else "lost", "shown", f["spike"]))
        targets.append(Target("%s: the last readings' numbers and values in the CSV" % f["name"],
                              "right" if f["tail"] else "wrong", "right", f["tail"]))
        if f["readings"] == DAY_READINGS:
            targets.append(Target("a day: zoom at %d columns from the disk, 99th percentile" % max(COLUMN_CHOICES),
                                  "%.1f ms" % f["cold"]["zoom_p99"], "< %.0f ms" % MAX_ZOOM_MS,
                                  f["cold"]["zoom_p99"] < MAX_ZOOM_MS))
            targets.append(Target("a day: the status while %d clients zoom from the disk, 99th percentile" %
                                  BUSY_CLIENTS, "%.1f ms" % f["busy"]["status_p99"],
                                  "< %.0f ms" % MAX_STATUS_P99_MS, f["busy"]["status_p99"] < MAX_STATUS_P99_MS))
            targets.append(Target("a day: history read", "%.2f s" % (f["ready"] or float("nan")),
                                  "< %.0f s" % MAX_DAY_READY_SECONDS,
                                  f["ready"] is not None and f["ready"] < MAX_DAY_READY_SECONDS))
            targets.append(Target("a day: resident memory, peak", "%.0f MiB" % f["rss_peak"],
                                  "< %.0f MiB" % MAX_DAY_RSS_MIB, f["rss_peak"] < MAX_DAY_RSS_MIB))
        if f["readings"] == WEEK_READINGS:
            targets.append(Target("a week: resident memory, peak", "%.0f MiB" % f["rss_peak"],
                                  "< %.0f MiB" % MAX_WEEK_RSS_MIB, f["rss_peak"] < MAX_WEEK_RSS_MIB))
    return targets


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log-view", required=True)
    parser.add_argument("--monitor", required=True)
    parser.add_argument("--board-sim", required=True)
    parser.add_argument("--log-writer", required=True)
    parser.add_argument("--build-type", default="")
    parser.add_argument("--work-dir")
    parser.add_argument("--sizes", default=",".join(DEFAULT_SIZES),
                        help="which logs to open, of " + ", ".join(SIZES) + " (the week's needs 25 GB of disk; "
                        "4.3G, readings counted past 2^32, 43 GB)")
    parser.add_argument("--no-line-rate", action="store_true", help="only the long logs")
    parser.add_argument("--keep-logs", action="store_true",
                        help="keep the long logs for the next run, and use those an earlier run kept")
    arguments = parser.parse_args()
    # The monitor runs in a folder of its own: the programs are named from anywhere.
    for program in ("log_view", "monitor", "board_sim", "log_writer"):
        setattr(arguments, program, os.path.abspath(getattr(arguments, program)))
    work_dir = pathlib.Path(arguments.work_dir or tempfile.mkdtemp(prefix="log-view-bench-"))
    work_dir.mkdir(parents=True, exist_ok=True)

    large = [bench_large_log(arguments, work_dir, name, SIZES[name])
             for name in arguments.sizes.split(",") if name]
    line = None
    if not arguments.no_line_rate:
        line = bench_line_rate(arguments.log_view, arguments.monitor, arguments.board_sim, work_dir)

    print("log-view, build type: %s; runs in %s" % (arguments.build_type or "none (unoptimised)", work_dir))
    print()
    print_large_logs(large)
    print()
    targets = large_log_targets(large)
    if line:
        print("| line rate, %d pages | figure |" % PAGES)
        print("|---|---|")
        print("| share of a core | %.2f%% |" % line["share"])
        print("| a reading from the log to each page, median / 99th percentile / most | "
              "%.1f / %.1f / %.1f ms |" % (line["lag_p50"], line["lag_p99"], line["lag_max"]))
        print()
        Target = report.Target
        targets += [
            # No more than before the log was the store: 1% of a core, and
            # log-view's own 50 ms look at the log.
            Target("share of a core at line rate, %d pages" % PAGES, "%.2f%%" % line["share"],
                   "<= %.0f%%" % MAX_CORE_PERCENT, line["share"] <= MAX_CORE_PERCENT),
            Target("page lag, 99th percentile", "%.1f ms" % line["lag_p99"],
                   "<= %.0f ms (the look, timed to %.0f ms)" % (LOOK_MS, MEASURED_TO_MS),
                   line["lag_p99"] <= MAX_LAG_P99_MS),
            Target("every page heard every reading", str(line["every_page_complete"]), "True",
                   line["every_page_complete"]),
        ]
    report.print_targets(targets)
    return 0


if __name__ == "__main__":
    sys.exit(main())
