"""One log, one truth: each log of the table, as the monitor leaves it after a
whole run, a run that ended inside a reading, a killed writer, a crash or a
log emptied under it, is charted by the real log-plot and served by the real
log-view, and both count the same readings with the same minimum, mean and
maximum; log-view's CSV holds exactly those readings."""

import os
import re
import subprocess
import unittest

from log_view_kit import LogViewTestCase, STEP_TIMEOUT_S, expected_csv, reading_lines

LOG_PLOT = os.environ.get("LOG_PLOT_EXE", "")

WHOLE = [(2000, 10), (2100, 20), (2200, 30)]


def lines(readings, line_end="\n"):
    return reading_lines(readings, line_end).encode()


def nuls(count):
    return b"\0" * count


# (name, the log's bytes, the readings it holds by the rule)
CASES = [
    ("whole", lines(WHOLE), WHOLE),
    ("nothing", b"", []),
    ("a lone last temperature with its line end", lines(WHOLE) + b"23.00\n", WHOLE),
    ("a lone last temperature without it", lines(WHOLE) + b"23.00", WHOLE),
    ("a last value without its line end", lines(WHOLE) + b"23.00\n 40", WHOLE + [(2300, 40)]),
    ("a last value with only its carriage return", lines(WHOLE, "\r\n") + b"23.00\r\n 40\r", WHOLE + [(2300, 40)]),
    ("a cut last line", lines(WHOLE) + b"23.4", WHOLE),
    ("a cut last value", lines(WHOLE) + b"23.00\n 4", WHOLE),
    ("a NUL tail of 300 bytes", lines(WHOLE) + nuls(300), WHOLE),
    ("a NUL tail of 4,096 bytes", lines(WHOLE) + nuls(4096), WHOLE),
    ("a NUL hole at the start", nuls(3882) + lines(WHOLE), WHOLE),
    ("a NUL hole at the start, then the rest of a reading", nuls(3882) + b" 42\n" + lines(WHOLE), WHOLE),
    ("CR LF mixed in", b"20.00\r\n 10\n21.00\n 20\r\n22.00\r\n 30\r\n", WHOLE),
    ("a cut line followed by NULs", lines(WHOLE) + b"23.4" + nuls(4096), WHOLE),
    ("a last value followed by NULs", lines(WHOLE) + b"23.00\n 40" + nuls(300), WHOLE + [(2300, 40)]),
    ("a Windows line of NULs", lines(WHOLE[:1], "\r\n") + nuls(2) + b"\r\n" + lines(WHOLE[1:], "\r\n"), WHOLE),
    ("NULs before a carriage return", lines(WHOLE, "\r\n") + b"23.00\r\n 40" + nuls(1) + b"\r\n",
     WHOLE + [(2300, 40)]),
    ("NULs after a carriage return", lines(WHOLE, "\r\n") + b"23.00\r" + nuls(3) + b"\n 40\r" + nuls(2) + b"\n",
     WHOLE + [(2300, 40)]),
]


def figures(readings):
    """(count, min, mean, max) as both programs print them, or (0, None...)."""
    if not readings:
        return 0, None, None, None
    hundredths = [t for t, _ in readings]
    count = len(readings)
    mean = (2 * sum(hundredths) + count) // (2 * count)  # to the nearest hundredth, half up
    return count, *(f"{h // 100}.{h % 100:02d}" for h in (min(hundredths), mean, max(hundredths)))


def chart_figures(svg):
    title = re.search(r"<title>([^<]*)</title>", svg).group(1)
    if title == "Temperature log: no readings":
        return 0, None, None, None
    found = re.fullmatch(r"Temperature log: ([\d,]+) readings?, min ([\d.]+), mean ([\d.]+), max ([\d.]+)", title)
    if not found:
        raise AssertionError(f"a chart title that says no figures: {title!r}")
    return int(found.group(1).replace(",", "")), found.group(2), found.group(3), found.group(4)


def status_figures(status):
    temperature = status["temperature"]
    if temperature is None:
        return status["count"], None, None, None
    return status["count"], *(f"{temperature[key]:.2f}" for key in ("min", "mean", "max"))


def metric(text, name):
    found = re.search(rf"^{name} (\S+)$", text, re.MULTILINE)
    return float(found.group(1)) if found else None


class SameReadingsTest(LogViewTestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(LOG_PLOT and os.access(LOG_PLOT, os.X_OK), f"log-plot not given (LOG_PLOT_EXE): {LOG_PLOT!r}")

    def plot(self):
        chart = self.dir.file("chart.svg")
        done = subprocess.run([LOG_PLOT, self.log, chart], capture_output=True, text=True, timeout=STEP_TIMEOUT_S)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(chart, encoding="utf-8") as svg:
            return chart_figures(svg.read())

    def serve(self):
        view = self.start_log_view()
        status = view.wait_for_status(lambda s: s["state"] == "following")  # a small log is read in one look
        metrics = view.request("/metrics")[2].decode()
        csv = view.request("/log.csv")[2].decode()
        view.stop()
        return status, metrics, csv

    def test_log_plot_and_log_view_count_the_same_readings_in_every_log(self):
        for name, log, readings in CASES:
            with self.subTest(name):
                with open(self.log, "wb") as file:
                    file.write(log)
                expected = figures(readings)
                self.assertEqual(self.plot(), expected, "log-plot's chart title")
                status, metrics, csv = self.serve()
                self.assertEqual(status_figures(status), expected, "log-view's /api/status")
                self.assertEqual(metric(metrics, "logview_run_readings_total"), len(readings), "log-view's /metrics")
                latest = {"temperature": readings[-1][0] / 100, "value": readings[-1][1]} if readings else None
                self.assertEqual(status["latest"], latest, "the latest reading in /api/status")
                self.assertEqual(metric(metrics, "logview_temperature"), latest and latest["temperature"],
                                 "the latest reading in /metrics")
                self.assertEqual(status["problems"], 0, status["lastProblem"])
                self.assertEqual(csv, expected_csv(readings).decode(), "log-view's /log.csv")


if __name__ == "__main__":
    unittest.main()
