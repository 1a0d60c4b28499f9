"""One log, one chart: each log of the table is charted by the real log-plot
and served by the real log-view, and the two find the same extremes in every
column of the whole run, the first of equal extremes kept.

The rule they are compared by: log-plot draws a log 800 pixel columns wide,
column c holding readings [c * n / 800, (c + 1) * n / 800) of the n readings
(a column a reading when n < 800), and log-view's /api/range cuts
from=1&to=n&columns=800 at the same readings. In each column log-plot draws
the first lowest and the first highest temperature (one point when they are
one reading, else both in reading order), and the same of the value; log-view
answers the readings holding the column's four extremes (every reading while
n <= 1,600). The chart is what log-view's answer draws: log-view's readings,
put in log-plot's columns, give exactly log-plot's polylines, each point
placed and printed as log-plot places and prints it (to a tenth of a pixel),
whether log-plot reads the log as a file or through a pipe. A tenth of a
pixel tells equal readings apart when they are n / 8,000 readings or more
apart; the logs' equal extremes in a column lie further apart than that.
log-view's answer itself is checked to the reading against the readings the
test wrote, so the two agree on the right extremes, not on the same mistake.

log-plot refuses a log with a line that is no reading in its middle, so the
problem lines here are those both leave out: a NUL hole, a value line first,
a lone last temperature, a cut last line."""

import bisect
import math
import os
import re
import subprocess
import unittest
from array import array

from log_view_kit import LogViewTestCase, STEP_TIMEOUT_S, reading_lines

LOG_PLOT = os.environ.get("LOG_PLOT_EXE", "")

CHART_COLUMNS = 800  # log-plot's plot width in pixels
EVERY_READING_UP_TO = 2 * CHART_COLUMNS  # log-view answers every reading of so short a range
BLOCK_READINGS = 512  # log-view keeps extremes of blocks this long
HISTORY_IN_PIECES_FROM = 32 << 20  # log-view reads a log this long in pieces on threads
PLOT_LEFT, PLOT_RIGHT, PLOT_TOP, PLOT_BOTTOM = 80, 880, 70, 470
MAX_VALUE = 255


def temperature_at(i):
    """Flat runs of 700 equal readings between 8.00 and 24.50 (lines of four
    and five characters, so that pieces cut readings at every place), and
    one-reading spikes on both sides of some block edges: the same spike again
    and again, so that a column holds equal spikes in different blocks."""
    block, place = divmod(i, BLOCK_READINGS)
    edge = block if place == 0 else block + 1 if place == BLOCK_READINGS - 1 else None
    if edge is not None:
        kind = edge * 7919 % 13
        if kind == 0:
            return 2600 if place else 500  # high at a block's end, low at the next one's start
        if kind == 5 and place == 0:
            return 2600
    return 800 + 150 * (i // 700 % 12)


def value_at(i):
    block, place = divmod(i, BLOCK_READINGS)
    edge = block if place == 0 else block + 1 if place == BLOCK_READINGS - 1 else None
    if edge is not None:
        kind = edge * 104729 % 11
        if kind == 0:
            return 0 if place == 0 else MAX_VALUE
        if kind == 3 and place:
            return 0
    return 40 + 20 * (i // 300 % 9)


def generated(count):
    """`count` readings as above, and one-reading spikes on both sides of some
    column edges too, which fall inside blocks, where both programs read the
    column's part of a block again."""
    temperatures, values = array("H", map(temperature_at, range(count))), array("B", map(value_at, range(count)))
    starts = column_starts(count)
    for column, start in enumerate(starts[1:-1], start=1):
        if column % 7 == 3:
            temperatures[start - 1], temperatures[start] = 2600, 500
        elif column % 7 == 5:
            values[start - 1], values[start] = 0, MAX_VALUE
    return temperatures, values


def given(readings):
    return array("H", (t for t, _ in readings)), array("B", (v for _, v in readings))


def log_bytes(temperatures, values, line_ends, before=b"", after=b""):
    """The log the monitor writes of the readings; `line_ends` "mixed" puts
    CR LF on every third run of 2,500 readings."""
    run = 2500
    crlf = {"lf": lambda r: False, "crlf": lambda r: True, "mixed": lambda r: r % 3 == 1}[line_ends]
    log = bytearray(before)  # grown in place: a long log is held once
    for a in range(0, len(temperatures), run):
        line_end = "\r\n" if crlf(a // run) else "\n"
        log += reading_lines(zip(temperatures[a:a + run], values[a:a + run]), line_end).encode()
    log += after
    return log


def nuls(count):
    return b"\0" * count


# (name, the readings (a count of generated ones, or given), line ends, bytes
# before them, bytes after them, where the writes stop that log-view follows
# (fractions of the log: each write but the last ends inside a value
# line), how long the log must be when log-view starts on it)
CASES = [
    ("a lone reading", [(2345, 12)], "lf", b"", b"", (), 0),
    ("a flat run, then a lone last temperature", [(2000, 50)] * 7, "crlf", b"", b"23.00\r\n", (), 0),
    ("fewer readings than columns", 700, "mixed", b"", b"", (0.5,), 0),
    ("between one and two readings a column", 1500, "mixed", b"", b"23.00\n 4", (), 0),
    ("two readings a column and one more", EVERY_READING_UP_TO + 1, "lf", b"", b"", (), 0),
    ("spikes at block edges, after a NUL hole, before a cut line", 20000, "mixed", nuls(3882), b"23.4", (0.3, 0.6),
     0),
    ("a value line first, a NUL tail last", 100003, "crlf", b" 42\n", nuls(4096), (), 0),
    # Past where log-view reads its history in pieces on threads, and log-plot
    # in pieces of 16 MiB on threads; log-view then follows the rest. Its
    # columns, 17,500 readings wide, take in log-view's summaries of 16 blocks.
    ("a log read in pieces by both tools", 14_000_000, "mixed", b"", b"23.00\n 4", (0.92,), HISTORY_IN_PIECES_FROM),
]


def writes(log, before, stops):
    """The log cut where it is written in turn: (bytes, whole readings by
    then), each cut but the log's end inside a value line."""
    cuts = [0]
    for stop in stops:
        at = int(len(log) * stop)
        while True:
            start = log.index(b"\n", at) + 1
            at = log.index(b"\n", start)
            if b"." not in log[start:at]:
                cuts.append(start + 2)
                break
    cuts.append(len(log))
    whole = memoryview(log)
    return [(whole[a:b], log.count(b"\n", len(before), b) // 2) for a, b in zip(cuts, cuts[1:])]


def column_starts(count):
    """Where each of log-plot's columns starts, and the end."""
    columns = min(count, CHART_COLUMNS)
    return [c * count // columns for c in range(columns + 1)]


def first_extremes(points):
    """The first lowest and first highest of (index, number) pairs in order."""
    lowest = min(points, key=lambda p: (p[1], p[0]))
    highest = min(points, key=lambda p: (-p[1], p[0]))
    return lowest, highest


def tenths(position):
    """A position as log-plot prints it: rounded half away from zero, to a tenth."""
    scaled = position * 10.0
    whole = math.floor(scaled)
    units = whole + 1 if scaled - whole >= 0.5 else whole
    return f"{units // 10}.{units % 10}"


def reading_scale(count):
    low, high = (0.5, 1.5) if count == 1 else (1.0, float(count))
    return lambda number: PLOT_LEFT + (number - low) * float(PLOT_RIGHT - PLOT_LEFT) / (high - low)


def linear(low, high):
    return lambda number: PLOT_BOTTOM + (number - low) * float(PLOT_TOP - PLOT_BOTTOM) / (high - low)


def drawn_polylines(count, readings, temperature_axis):
    """The two polylines log-plot draws of a log of `count` readings, from the
    readings (index, hundredths, value) of each column that hold its extremes."""
    starts = column_starts(count)
    columns = [[] for _ in starts[:-1]]
    for reading in readings:
        columns[bisect.bisect_right(starts, reading[0]) - 1].append(reading)
    x = reading_scale(count)
    series = {"temperature": linear(*temperature_axis), "value": linear(0.0, float(MAX_VALUE))}
    drawn = {}
    for name, y in series.items():
        place = 1 if name == "temperature" else 2
        points = []
        for column in columns:
            if not column:
                continue
            kept = sorted(set(first_extremes([(r[0], r[place]) for r in column])))
            points += [f"{tenths(x(i + 1.0))},{tenths(y(float(n)))}" for i, n in kept]
        drawn[name] = " ".join(points)
    return drawn


def chart_polylines(svg):
    found = dict(re.findall(r'<polyline class="(temperature|value)-series" points="([^"]*)"/>', svg))
    return {name: found.get(name) for name in ("temperature", "value")}


def chart_temperature_axis(svg):
    """The chart's temperature axis, from its lowest and highest tick labels."""
    labels = [round(float(t) * 100) for t in re.findall(r'class="temperature-label"[^>]*>([^<]*)<', svg)]
    return float(min(labels)), float(max(labels))


def expected_answer(temperatures, values):
    """log-view's /api/range for the whole run at the chart's width, from the
    readings themselves: (reading numbers, hundredths, values)."""
    count = len(temperatures)
    if count <= EVERY_READING_UP_TO:
        indices = range(count)
    else:
        indices = []
        starts = column_starts(count)
        for begin, end in zip(starts, starts[1:]):
            kept = set()
            for series in (temperatures, values):
                part = series[begin:end]
                kept |= {begin + part.index(min(part)), begin + part.index(max(part))}
            indices += sorted(kept)
    return [i + 1 for i in indices], [temperatures[i] for i in indices], [values[i] for i in indices]


def first_difference(charted, from_view):
    """Where two polylines first part, for a message that says where."""
    charted, from_view = charted.split(" "), from_view.split(" ")
    at = next((i for i, (a, b) in enumerate(zip(charted, from_view)) if a != b), min(len(charted), len(from_view)))
    return (f"point {at}: log-plot {charted[at:at + 4]}, log-view {from_view[at:at + 4]} "
            f"(of {len(charted)} and {len(from_view)} points)")


class SameExtremesTest(LogViewTestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(LOG_PLOT and os.access(LOG_PLOT, os.X_OK), f"log-plot not given (LOG_PLOT_EXE): {LOG_PLOT!r}")

    def plot(self, reads):
        """log-plot's chart of the log, read as a file (in pieces, on
        threads, parts of blocks read again) or through a pipe (once, on one
        core, readings kept aside to be read again)."""
        chart = self.dir.file("chart.svg")
        if reads == "a file":
            done = subprocess.run([LOG_PLOT, self.log, chart], capture_output=True, text=True,
                                  timeout=STEP_TIMEOUT_S * 3)
        else:
            with subprocess.Popen(["cat", self.log], stdout=subprocess.PIPE) as cat:
                done = subprocess.run([LOG_PLOT, "/dev/stdin", chart], stdin=cat.stdout, capture_output=True,
                                      text=True, timeout=STEP_TIMEOUT_S * 3)
                cat.stdout.close()
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(chart, encoding="utf-8") as svg:
            return svg.read()

    def serve(self, log_writes):
        """log-view started on the first write and following the rest, each
        counted as it comes (every write but the last ends inside a value
        line: that reading waits for the next); its answer for the whole run."""
        view = None
        for part, whole in log_writes:
            with open(self.log, "ab" if view else "wb") as file:
                file.write(part)
            view = view or self.start_log_view()
            view.wait_for_status(lambda s, whole=whole: s["state"] == "following" and s["history"]["done"]
                                 and s["count"] == whole, timeout=STEP_TIMEOUT_S * 3)
        answer = view.json(f"/api/range?from=1&to={log_writes[-1][1]}&columns={CHART_COLUMNS}")
        view.stop()
        return answer

    def test_log_plot_and_log_view_find_the_same_extremes_in_every_column(self):
        for name, readings, line_ends, before, after, stops, least_bytes in CASES:
            with self.subTest(name):
                temperatures, values = generated(readings) if isinstance(readings, int) else given(readings)
                count = len(temperatures)
                log_writes = writes(log_bytes(temperatures, values, line_ends, before, after), before, stops)
                self.assertGreaterEqual(len(log_writes[0][0]), least_bytes, "the log is as long as the case says")
                self.assertEqual(log_writes[-1][1], count, "the readings the case's log holds")
                answer = self.serve(log_writes)
                del log_writes
                served = list(zip((n - 1 for n in answer["reading"]),
                                  (round(t * 100) for t in answer["temperature"]), answer["value"]))
                for reads in ("a file", "a pipe"):
                    svg = self.plot(reads)
                    charted = chart_polylines(svg)
                    from_view = drawn_polylines(count, served, chart_temperature_axis(svg))
                    for series in ("temperature", "value"):
                        self.assertIsNotNone(charted[series], f"log-plot drew no {series} series")
                        self.assertTrue(charted[series] == from_view[series],
                                        f"log-plot reading {reads}, the {series} series: "
                                        + first_difference(charted[series], from_view[series]))
                # And what they agree on is the readings' own first extremes.
                numbers, hundredths, answered_values = expected_answer(temperatures, values)
                self.assertEqual(answer["every"], count <= EVERY_READING_UP_TO)
                self.assertEqual(answer["reading"], numbers, "the readings log-view answers")
                self.assertEqual([round(t * 100) for t in answer["temperature"]], hundredths,
                                 "the temperatures log-view answers")
                self.assertEqual(answer["value"], answered_values, "the values log-view answers")


if __name__ == "__main__":
    unittest.main()
