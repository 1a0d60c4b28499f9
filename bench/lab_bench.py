"""Benchmark of log-view on a lab network: many live viewers of one board, and
many boards scraped by one Prometheus. Prints figures and targets.

Viewers: board-sim sends readings at the line's own rate (3,840 a second)
to the real monitor, which writes the log; log-view follows it with its
login on (a token file, 127.0.0.1 its trusted proxy) and VIEWERS pages'
event streams open to it directly, and VIEWERS more through Debian's nginx
with the shipped configuration (nginx/log-view.conf: TLS, the stream
unbuffered). Taken: log-view's share of a core over the run (nginx's
beside it), and for every page whether every update reached it: each
update's readings start where the last one's ended, and the last ends with
the run.

Lab: BOARDS log-views on loopback, each with the lab's token, each following
a log of its own that gets a reading every READING_INTERVAL_S, scraped every
second by one Prometheus (Debian's) with prometheus/logview-alerts.yml and
the token (credentials_file). After a minute, one board stops: the time
until BoardSilent fires for it (30 s is its threshold), and which boards it
fires for. Taken: Prometheus's share of a core and resident memory, and
log-view's share of a core (the mean of all).

  lab_bench.py --log-view PATH --monitor PATH --board-sim PATH
               [--viewers 100] [--boards 200] [--prometheus PATH]
Run it with the build's own target: cmake --build <build> --target bench-lab
"""

import argparse
import json
import os
import pathlib
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "log_view" / "tests"))
import log_view_kit  # noqa: E402, found through the path set just above
from log_view_bench import Process  # noqa: E402

LINE_READINGS_PER_SECOND = 3840
LINE_RATE_SECONDS = 10
MAX_CORE_PERCENT = 10.0
READING_INTERVAL_S = 0.1
LAB_WARM_UP_S = 60
SILENT_S = 30
MAX_SILENT_FIRES_S = SILENT_S + 2
TOKEN = "lab-bench-token-0123456789abcdef"


def progress(text):
    print(text, file=sys.stderr, flush=True)


def token_file(folder):
    path = folder / "token"
    path.write_text(TOKEN + "\n")
    path.chmod(0o600)
    return str(path)


def start_log_view(log_view, log, *arguments):
    """log-view on `log` with the lab's token; (process, port)."""
    process = subprocess.Popen([log_view, "--port", "0", *arguments, str(log)], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True)
    address = process.stdout.readline().strip()
    return process, int(address.rstrip("/").rsplit(":", 1)[1])


class Viewer(threading.Thread):
    """One page's event stream, read as the page's EventSource does; notes
    whether each update's readings start where the last one's ended."""

    def __init__(self, connect, host, readings):
        super().__init__(daemon=True)
        self.connect, self.host, self.readings = connect, host, readings
        self.updates = 0
        self.last = 0
        self.gaps = 0
        self.failure = None

    def run(self):
        try:
            with log_view_kit.EventStream(None, self.connect(), self.host, f"Authorization: Bearer {TOKEN}\r\n") \
                    as events:
                while self.last < self.readings:
                    tail = events.next()["tail"]["reading"]
                    self.updates += 1
                    if tail:
                        self.gaps += tail[0] != self.last + 1
                        self.last = tail[-1]
        except (AssertionError, OSError) as error:
            self.failure = error


def bench_viewers(arguments, work_dir, through_proxy):
    """One run at the line rate with `arguments.viewers` pages open, direct
    or through nginx."""
    run_dir = work_dir / ("viewers-proxy" if through_proxy else "viewers-direct")
    run_dir.mkdir(exist_ok=True)
    log = run_dir / "log_fac.txt"
    if log.exists():
        log.unlink()
    readings = LINE_READINGS_PER_SECOND * LINE_RATE_SECONDS
    process, port = start_log_view(arguments.log_view, log, "--token-file", token_file(run_dir), "--trusted-proxy",
                                   "127.0.0.1")
    proxy = log_view_kit.TlsProxy(str(run_dir), port, "127.0.0.1", log_view_kit.free_port(), "localhost")
    try:
        if through_proxy:
            viewers = [Viewer(proxy.connect, "localhost", readings) for _ in range(arguments.viewers)]
        else:
            def direct():
                return socket.create_connection(("127.0.0.1", port), timeout=30)
            viewers = [Viewer(direct, f"127.0.0.1:{port}", readings) for _ in range(arguments.viewers)]
        for viewer in viewers:
            viewer.start()
        progress(f"viewers: {readings} readings at {LINE_READINGS_PER_SECOND} a second, {arguments.viewers} pages "
                 + ("through nginx" if through_proxy else "direct"))
        link = run_dir / "com1"
        board = subprocess.Popen([arguments.board_sim, "--link", str(link), "--rate", str(LINE_READINGS_PER_SECOND),
                                  "--count", str(readings)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        board.stdout.readline()
        figures, nginx = Process(process.pid), [Process(pid) for pid in nginx_pids(proxy.process.pid)]
        cpu_before, nginx_before, wall_before = figures.cpu_seconds(), sum(p.cpu_seconds() for p in nginx), \
            time.monotonic()
        subprocess.run([arguments.monitor], cwd=run_dir, env=dict(os.environ, COM1_DEVICE=str(link)),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        board.wait(30)
        board.stdout.close()
        wall = time.monotonic() - wall_before
        cpu, nginx_cpu = figures.cpu_seconds() - cpu_before, sum(p.cpu_seconds() for p in nginx) - nginx_before
        for viewer in viewers:
            viewer.join(30)
    finally:
        proxy.stop()
        log_view_kit.stop_process(process, signal.SIGINT)
        process.stdout.close()
    return {"share": 100 * cpu / wall, "nginx_share": 100 * nginx_cpu / wall, "readings": readings,
            "whole": sum(v.failure is None and v.last == readings and v.gaps == 0 for v in viewers),
            "updates": sum(v.updates for v in viewers) / max(1, len(viewers)),
            "failures": sorted({str(v.failure).split("\\r\\n")[0] for v in viewers if v.failure})}


def nginx_pids(master):
    """nginx's master and its workers."""
    children = subprocess.run(["ps", "-o", "pid=", "--ppid", str(master)], capture_output=True, text=True).stdout
    return [master, *map(int, children.split())]


def bench_lab(arguments, work_dir):
    run_dir = work_dir / "lab"
    run_dir.mkdir(exist_ok=True)
    token = token_file(run_dir)
    boards = [f"board-{i:03d}" for i in range(1, arguments.boards + 1)]
    logs = {board: run_dir / f"{board}.txt" for board in boards}
    for log in logs.values():
        log.write_text("")
    progress(f"lab: {len(boards)} log-views, one Prometheus scraping each every second")
    views = {board: start_log_view(arguments.log_view, logs[board], "--token-file", token) for board in boards}
    stopped, written = boards[0], {}
    writing = threading.Event()
    writing.set()
    silent_from = []

    def write_readings():
        i = 0
        while writing.is_set():
            for board, log in logs.items():
                if board == stopped and silent_from:
                    continue
                with open(log, "a") as out:
                    out.write("%d.%02d\n%3d\n" % (20 + i % 10, i % 100, i % 256))
            written["last"] = time.monotonic()
            i += 1
            time.sleep(READING_INTERVAL_S)
    writer = threading.Thread(target=write_readings, daemon=True)
    writer.start()
    targets = "\n".join(f"      - targets: ['localhost:{port}']\n        labels: {{board: {board}}}"
                        for board, (_, port) in views.items())
    rules = pathlib.Path(__file__).resolve().parent.parent / "prometheus" / "logview-alerts.yml"
    (run_dir / "log-view.token").write_text(TOKEN + "\n")
    (run_dir / "log-view.token").chmod(0o600)
    (run_dir / "prometheus.yml").write_text(
        "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
        f"rule_files: ['{rules}']\nscrape_configs:\n  - job_name: log-view\n"
        "    authorization:\n      type: Bearer\n      credentials_file: log-view.token\n"
        f"    static_configs:\n{targets}\n")
    prometheus_port = log_view_kit.free_port()
    with open(run_dir / "prometheus.out", "w") as output:
        prometheus = subprocess.Popen([arguments.prometheus, f"--config.file={run_dir / 'prometheus.yml'}",
                                       f"--storage.tsdb.path={run_dir / 'data'}",
                                       f"--web.listen-address=127.0.0.1:{prometheus_port}"],
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=output)

    def query(expression):
        """The samples of `expression`; None while Prometheus does not answer yet."""
        try:
            status, _, body = log_view_kit.http_request("127.0.0.1", prometheus_port, "/api/v1/query?" +
                                                        urllib.parse.urlencode({"query": expression}))
        except OSError:
            return None
        return json.loads(body)["data"]["result"] if status == 200 else None
    try:
        log_view_kit.wait_for("Prometheus to answer", lambda: query("up") is not None, timeout=60)
        time.sleep(5)  # the first scrapes
        figures = Process(prometheus.pid)
        views_cpu = [Process(process.pid) for process, _ in views.values()]
        cpu_before, views_before, wall_before = figures.cpu_seconds(), sum(p.cpu_seconds() for p in views_cpu), \
            time.monotonic()
        time.sleep(LAB_WARM_UP_S)
        wall = time.monotonic() - wall_before
        cpu = figures.cpu_seconds() - cpu_before
        views_share = 100 * (sum(p.cpu_seconds() for p in views_cpu) - views_before) / wall / len(views)
        rss = figures.status("VmRSS")
        up = sum(float(sample["value"][1]) for sample in query('up{job="log-view"}') or [])
        silent_from.append(written["last"])
        progress(f"lab: {stopped} stops; waiting for BoardSilent")
        firing = 'ALERTS{alertname="BoardSilent",alertstate="firing"}'
        fired = log_view_kit.wait_for("BoardSilent to fire", lambda: query(firing), timeout=SILENT_S * 3,
                                      interval=0.1)
        fired_after = time.monotonic() - silent_from[0]
        fired_for = sorted(sample["metric"]["board"] for sample in fired)
    finally:
        writing.clear()
        log_view_kit.stop_process(prometheus, signal.SIGTERM)
        for process, _ in views.values():
            log_view_kit.stop_process(process, signal.SIGINT)
            process.stdout.close()
    return {"boards": len(boards), "up": up, "share": 100 * cpu / wall, "rss": rss, "views_share": views_share,
            "fired_after": fired_after, "fired_for": fired_for, "stopped": stopped}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--log-view", required=True)
    parser.add_argument("--monitor", required=True)
    parser.add_argument("--board-sim", required=True)
    parser.add_argument("--prometheus", default="/usr/bin/prometheus")
    parser.add_argument("--viewers", type=int, default=100)
    parser.add_argument("--boards", type=int, default=200)
    parser.add_argument("--work-dir")
    arguments = parser.parse_args()
    for program in ("log_view", "monitor", "board_sim"):
        setattr(arguments, program, os.path.abspath(getattr(arguments, program)))
    work_dir = pathlib.Path(arguments.work_dir or tempfile.mkdtemp(prefix="lab-bench-"))
    work_dir.mkdir(parents=True, exist_ok=True)

    for through_proxy in (False, True):
        viewers = bench_viewers(arguments, work_dir, through_proxy)
        print(f"Viewers {'through nginx (TLS)' if through_proxy else 'direct'}: {arguments.viewers} pages, "
              f"{viewers['readings']} readings at the line rate")
        print(f"  log-view: {viewers['share']:.1f}% of a core (target < {MAX_CORE_PERCENT:.0f}%)" +
              (f", nginx: {viewers['nginx_share']:.1f}%" if through_proxy else ""))
        failures = "; " + ", ".join(viewers["failures"]) if viewers["failures"] else ""
        print(f"  {viewers['whole']} of {arguments.viewers} pages got every update "
              f"(target: all; {viewers['updates']:.0f} updates each){failures}")

    if arguments.boards:
        lab = bench_lab(arguments, work_dir)
        print(f"Lab: {lab['boards']} log-views scraped every second by one Prometheus ({lab['up']:.0f} up)")
        print(f"  Prometheus: {lab['share']:.1f}% of a core, {lab['rss']:.0f} MiB; "
              f"each log-view: {lab['views_share']:.2f}% of a core")
        print(f"  BoardSilent fired {lab['fired_after']:.1f} s after {lab['stopped']} stopped "
              f"(threshold {SILENT_S} s, target < {MAX_SILENT_FIRES_S} s), for: {', '.join(lab['fired_for'])}")


if __name__ == "__main__":
    main()
