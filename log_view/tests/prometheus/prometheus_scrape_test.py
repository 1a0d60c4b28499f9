"""A real Prometheus server scraping real log-views.

board-sim plays a board, the real monitor writes the log, log-view follows
it, and Debian's prometheus scrapes log-view every second with the alerts of
prometheus/logview-alerts.yml; the test asks Prometheus's HTTP API what it
has seen and compares it with the log. Every
program runs in a throwaway folder on loopback ports it picked itself, and is
stopped at the end, pass or fail.

Run by ctest (label prometheus) with the programs' paths:
  prometheus_scrape_test.py --log-view PATH --monitor PATH --board-sim PATH
                            --prometheus PATH --promtool PATH --rules PATH
"""

import argparse
import ctypes
import decimal
import functools
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

# The kit of the log-view tests, one folder up.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import log_view_kit  # noqa: E402, found through the path set just above
from log_view_kit import http_request, log_readings  # noqa: E402

PROGRAMS = None  # the paths given on the command line

# Long enough for any healthy step on a loaded machine, short enough that a
# hung one fails its test instead of the suite.
WAIT_S = 30
# How long a board is silent before BoardSilent fires (logview-alerts.yml).
SILENT_S = 30
POLL_S = 0.1
BOARDS = ("sim-1", "sim-2", "sim-3")  # sim-1 gets the monitor's log
# sim-3's log-view is bound to another address, as a PC's on a lab network
# would be, and is scraped by that address (a loopback one, so that the test
# stays on this machine).
BIND_ADDRESSES = {"sim-1": "127.0.0.1", "sim-2": "127.0.0.1", "sim-3": "127.0.0.2"}


wait_for = functools.partial(log_view_kit.wait_for, timeout=WAIT_S, interval=POLL_S)


# Linux's prctl(PR_SET_PDEATHSIG): a program of the test gets SIGTERM should
# the test itself be killed (by ctest's time-out), so none outlives it.
PR_SET_PDEATHSIG = 1
LIBC = ctypes.CDLL(None, use_errno=True)


def stop_with_the_test():
    LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Program:
    """A program of the test, its output in a file of the scratch folder."""

    def __init__(self, argv, folder, name, cwd=None, env=None, stop_signal=signal.SIGTERM):
        self.name = name
        self.output_path = os.path.join(folder, name + ".out")
        self.stop_signal = stop_signal
        with open(self.output_path, "wb") as output:
            self.process = subprocess.Popen(argv, cwd=cwd or folder, stdin=subprocess.DEVNULL, stdout=output,
                                            stderr=subprocess.STDOUT, env=dict(os.environ, **(env or {})),
                                            preexec_fn=stop_with_the_test)

    def output(self):
        with open(self.output_path, encoding="utf-8", errors="replace") as output:
            return output.read()

    def wait_for_output(self, pattern):
        def found():
            if self.process.poll() is not None:
                raise AssertionError("%s ended early (status %s):\n%s" % (self.name, self.process.returncode,
                                                                          self.output()))
            return re.search(pattern, self.output(), re.MULTILINE)
        return wait_for("%s to print %s" % (self.name, pattern), found)

    def wait_for_end(self):
        try:
            return self.process.wait(WAIT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("%s did not end:\n%s" % (self.name, self.output()))

    def stop(self):
        log_view_kit.stop_process(self.process, self.stop_signal, WAIT_S)


def http_get(port, path, method="GET", host=None, address="127.0.0.1"):
    return http_request(address, port, path, method, headers={"Host": host or "%s:%d" % (address, port)},
                        timeout=WAIT_S)


class PrometheusScrapesLogView(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        scratch = tempfile.TemporaryDirectory(prefix="prometheus-scrape-")
        cls.addClassCleanup(scratch.cleanup)
        cls.folder = scratch.name
        cls.log_view_ports = {}
        for board in BOARDS:
            board_folder = os.path.join(cls.folder, board)
            os.mkdir(board_folder)
            # Ctrl+C is how a user stops log-view.
            address = BIND_ADDRESSES[board]
            log_view = cls.start([PROGRAMS.log_view, "--bind", address, "--port", "0",
                                  os.path.join(board_folder, "log_fac.txt")],
                                 "log-view-" + board, stop_signal=signal.SIGINT)
            address = log_view.wait_for_output(r"^http://%s:(\d+)/$" % re.escape(address))
            cls.log_view_ports[board] = int(address.group(1))
        cls.start_prometheus()

    @classmethod
    def start(cls, argv, name, **options):
        program = Program(argv, cls.folder, name, **options)
        cls.addClassCleanup(program.stop)
        return program

    @classmethod
    def start_prometheus(cls):
        targets = "\n".join("      - targets: ['%s:%d']\n        labels: {board: %s}" %
                            (BIND_ADDRESSES[board], cls.log_view_ports[board], board) for board in BOARDS)
        config = os.path.join(cls.folder, "prometheus.yml")
        with open(config, "w") as out:
            out.write("global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                      "rule_files: ['%s']\n" % os.path.abspath(PROGRAMS.rules) +
                      "scrape_configs:\n  - job_name: log-view\n    static_configs:\n" + targets + "\n")
        # Port 0: the server takes a free port and says which in its log.
        prometheus = cls.start([PROGRAMS.prometheus, "--config.file=" + config,
                                "--storage.tsdb.path=" + os.path.join(cls.folder, "data"),
                                "--web.listen-address=127.0.0.1:0"], "prometheus")
        listening = prometheus.wait_for_output(r'msg="Listening on" address=127\.0\.0\.1:(\d+)')
        cls.prometheus_port = int(listening.group(1))
        wait_for("Prometheus to be ready", lambda: http_get(cls.prometheus_port, "/-/ready")[0],
                 lambda status: status == 200)

    def query(self, expression):
        """The instant vector of `expression`, as {board: value as text}."""
        status, _, body = http_get(self.prometheus_port, "/api/v1/query?" +
                                   urllib.parse.urlencode({"query": expression}))
        self.assertEqual(status, 200, body)
        answer = json.loads(body)
        self.assertEqual(answer["status"], "success", answer)
        return {sample["metric"].get("board"): sample["value"][1] for sample in answer["data"]["result"]}

    def wait_for_sample(self, expression, board, wanted):
        """Waits until Prometheus gives `wanted` (a number, compared exactly)
        for `board`; the numbers come back as Go prints them ("23.5")."""
        wanted = decimal.Decimal(wanted)

        wait_for("%s == %s on %s" % (expression, wanted, board), lambda: self.query(expression).get(board),
                 lambda value: value is not None and decimal.Decimal(value) == wanted)

    def run_monitor(self, readings, rate):
        """A run of the real monitor in sim-1's folder against board-sim,
        until the board hangs up; returns the log it wrote."""
        folder = os.path.join(self.folder, BOARDS[0])
        link = os.path.join(folder, "com1")
        board = self.start([PROGRAMS.board_sim, "--link", link, "--count", str(readings), "--rate", str(rate)],
                           "board-sim")
        board.wait_for_output(r"^/dev/")
        monitor = self.start([PROGRAMS.monitor], "monitor", cwd=folder, env={"COM1_DEVICE": link})
        monitor.process.wait(WAIT_S)
        self.assertEqual(board.wait_for_end(), 0, board.output())
        with open(os.path.join(folder, "log_fac.txt")) as log:
            return log.read()

    def test_prometheus_sees_the_runs_the_monitor_logs(self):
        board = BOARDS[0]
        first_run = log_readings(self.run_monitor(readings=40, rate=20))
        self.assertEqual(len(first_run), 40)

        self.wait_for_sample("logview_run_readings_total", board, len(first_run))
        self.wait_for_sample("logview_temperature", board, first_run[-1][0])
        self.wait_for_sample("logview_value", board, first_run[-1][1])
        self.wait_for_sample("logview_runs_total", board, 1)
        self.wait_for_sample("logview_following", board, 1)
        # The board is silent now: the age of its latest reading grows.
        wait_for("the latest reading's age to grow past 1 s",
                 lambda: self.query("logview_latest_reading_age_seconds > 1"), lambda samples: board in samples)

        # The next run of the monitor empties the log: a new run for
        # log-view, and for Prometheus a reset of the readings counter.
        second_run = log_readings(self.run_monitor(readings=10, rate=20))
        self.assertEqual(len(second_run), 10)
        self.wait_for_sample("logview_run_readings_total", board, len(second_run))
        silent = 'ALERTS{alertname="BoardSilent",alertstate="firing"}'
        self.assertNotIn(board, self.query(silent), "silent straight after a reading")
        self.wait_for_sample("logview_temperature", board, second_run[-1][0])
        self.wait_for_sample("logview_runs_total", board, 2)
        self.wait_for_sample("resets(logview_run_readings_total[5m])", board, 1)

        # The board has stopped: 30 s on, the alert for a silent board fires,
        # and no other (every target is up, no board is hot).
        wait_for("BoardSilent to fire for " + board, lambda: self.query(silent), lambda samples: board in samples,
                 timeout=SILENT_S + WAIT_S)
        self.assertEqual(self.query('ALERTS{alertname!="BoardSilent"}'), {})
        # sim-3's log never had a reading: its log-view has been watching for
        # more than 30 s by now, so its board counts as silent too.
        self.assertIn(BOARDS[2], self.query(silent))

    def test_a_line_that_is_no_reading_is_counted(self):
        board = BOARDS[1]
        with open(os.path.join(self.folder, board, "log_fac.txt"), "w") as log:
            log.write("21.25\n 17\nnot a reading\n")
        self.wait_for_sample("logview_malformed_lines_total", board, 1)
        self.wait_for_sample("logview_run_readings_total", board, 1)
        self.wait_for_sample("logview_temperature", board, "21.25")
        self.wait_for_sample("logview_following", board, 1)

    def test_three_log_views_are_three_targets_up(self):
        def targets_up():
            status, _, body = http_get(self.prometheus_port, "/api/v1/targets?state=active")
            self.assertEqual(status, 200, body)
            targets = json.loads(body)["data"]["activeTargets"]
            return sorted((target["labels"]["board"], target["health"]) for target in targets)
        wait_for("three targets up", targets_up, lambda targets: targets == [(board, "up") for board in BOARDS])
        self.assertEqual(self.query('sum(up{job="log-view"})'), {None: "3"})

    def test_a_scrape_passes_promtool(self):
        port = self.log_view_ports[BOARDS[1]]
        status, headers, body = http_get(port, "/metrics")
        self.assertEqual(status, 200, body)
        self.assertEqual(headers["Content-Type"], "text/plain; version=0.0.4; charset=utf-8")
        self.assertIn(b"\n# TYPE logview_run_readings_total counter\n", body)
        check = subprocess.run([PROGRAMS.promtool, "check", "metrics"], input=body, capture_output=True,
                               timeout=WAIT_S)
        self.assertEqual((check.returncode, check.stdout, check.stderr), (0, b"", b""), body)

        # HEAD: the same header, no body.
        status, headers, body = http_get(port, "/metrics", method="HEAD")
        self.assertEqual((status, headers["Content-Type"], body),
                         (200, "text/plain; version=0.0.4; charset=utf-8", b""))

    def test_metrics_answer_only_the_bound_address_and_loopback_names(self):
        board = BOARDS[2]
        port = self.log_view_ports[board]
        address = BIND_ADDRESSES[board]
        for host in ("evil.example", "evil.example:%d" % port, "%s.evil.example:%d" % (address, port),
                     "lab-pc-3:%d" % port, "%s:%d" % (address, port + 1)):
            status, _, body = http_get(port, "/metrics", host=host, address=address)
            self.assertEqual(status, 403, host)
            self.assertNotIn(b"logview_", body, host)
        for host in ("%s:%d" % (address, port), "localhost:%d" % port, "127.0.0.1:%d" % port):
            status, _, body = http_get(port, "/metrics", host=host, address=address)
            self.assertEqual(status, 200, host)
            self.assertIn(b"\nlogview_following 0\n", body, host)


def main():
    global PROGRAMS
    parser = argparse.ArgumentParser()
    for program in ("log-view", "monitor", "board-sim", "prometheus", "promtool", "rules"):
        parser.add_argument("--" + program, required=True)
    PROGRAMS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
