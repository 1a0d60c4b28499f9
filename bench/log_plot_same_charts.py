"""Two log-plots side by side: every output byte of one against the other's.

A change to how log-plot reads a long log (its pieces, its blocks, which
readings it reads again) must not move a single byte of a chart. This runs a
reference log-plot (a build of main) and the one under change on the same
logs with the same command lines, each in a folder of its own, and compares
what each gave: the exit status, standard output, standard error and the
chart, byte for byte. The logs are the benchmark's (bench-log-writer: 10
million readings and a day's 332 million, each with its spike) and small
awkward ones: no readings, fewer readings than columns, flat runs, extremes
that recur in every column, a cut last line, CR LF, NUL holes, bad lines
early and late, a log of several pieces, a name to escape; each given as a
file, through a pipe, by default names, after `--`. It prints one line a case
and ends with status 1 when any output differs.

  log_plot_same_charts.py --reference REF/log-plot --log-plot NEW/log-plot \
      --log-writer build/default/bench/bench-log-writer [--sizes 10M,332M] [--work-dir DIR]
"""

import argparse
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile

SIZES = {"10M": 10_000_000, "332M": 332_000_000}
SPIKE_SHARE = 0.7654321
COLUMNS = 800
# A log is cut into pieces of 16 MiB at least: logs past that are read on
# several threads, and their columns span pieces.
PIECE_BYTES = 16 << 20
CHART = "chart.svg"
# Logs up to this size are also fed through a pipe (the pipe's readings go
# to a temporary file, four bytes each).
LARGEST_PIPED_BYTES = 200 << 20


def progress(text):
    print(text, file=sys.stderr, flush=True)


def reading(hundredths, value, line_end="\n"):
    return "%d.%02d%s%3d%s" % (hundredths // 100, hundredths % 100, line_end, value, line_end)


def walk(count, seed, line_end="\n", flat_share=0.0):
    """A random walk in small steps; with `flat_share`, runs of one reading."""
    chance = random.Random(seed)
    hundredths = 2000
    parts = []
    while len(parts) < count:
        hundredths = max(0, min(9999, hundredths + chance.randint(-2, 2)))
        line = reading(hundredths, chance.randint(0, 3) * 80, line_end)
        run = chance.randint(50, 3000) if chance.random() < flat_share else 1
        parts.extend([line] * min(run, count - len(parts)))
    return "".join(parts)


def recurring_extremes(count):
    """A saw that reaches the same lowest and highest in every column, and
    values that cycle, so that of equal extremes the first has to be kept."""
    period = [reading(1000 + 2 * abs((k % 1000) - 500) * 2, (k * 7) % 256) for k in range(997)]
    text = "".join(period)
    return text * (count // len(period)) + "".join(period[:count % len(period)])


def around_piece_start(body, inserted):
    """`inserted` put amid `body` where its first piece ends, before a temperature line."""
    cut = body.index("\n", PIECE_BYTES - len(inserted) // 2) + 1
    if "." not in body[cut:body.index("\n", cut)]:
        cut = body.index("\n", cut) + 1  # that was a value line
    return body[:cut] + inserted + body[cut:]


def small_logs():
    plain = walk(3001, 1)
    windows = walk(1700, 2, "\r\n")
    two_pieces = walk(2_000_000, 3, flat_share=0.02)
    return {
        "no readings": "",
        "one reading": walk(1, 4),
        "fewer readings than columns": walk(COLUMNS - 1, 5),
        "as many readings as columns": walk(COLUMNS, 6),
        "one reading more than columns": walk(COLUMNS + 1, 7),
        "twice the columns and one": walk(2 * COLUMNS + 1, 8),
        "the same reading throughout": reading(2100, 7) * 5000,
        "thousands of readings": plain,
        "flat runs, two pieces": two_pieces,
        "recurring extremes, three pieces": recurring_extremes(4_000_000),
        "a Windows log": windows,
        "a Windows log, last value with no line end": windows + "23.00\r\n 17\r",
        "a cut last line": plain + "23.4",
        "a last value with no line end": plain + "23.00\n 17",
        "a last temperature with no value": plain + "23.00\n",
        "a value line that starts the log": " 42\n" + plain,
        "a NUL hole at the start": "\0" * 5000 + plain,
        "a NUL hole amid the log": plain + "\0" * 5000 + "23.00\n 17\n" + plain,
        "a NUL tail": plain + "\0" * 3000,
        "a line of NUL bytes alone": plain + "\0" * 70 + "\n" + plain,
        "a NUL hole where the first piece ends": around_piece_start(two_pieces, "\0" * (1 << 20)),
        "a bad line early": "23.00\nabc\n" + plain,
        "a bad line in the second piece": two_pieces + "23.00\nabc\n" + plain,
        "temperatures in a row where the first piece ends": around_piece_start(two_pieces, "23.00\n" * 50),
        "two values in a row": plain + " 42\n" + plain,
        "a line too long": plain + "7" * 300 + "\n" + plain,
        "a value out of range": plain + "23.00\n256\n" + plain,
    }


def write_log(path, text):
    with open(path, "wb") as out:
        out.write(text.encode("latin-1"))


def benchmark_log(log_writer, work_dir, name):
    readings = SIZES[name]
    path = work_dir / f"log_{name}.txt"
    if path.exists():
        return path  # the writer gives the same bytes for the same arguments; a log is renamed only once whole
    progress(f"{name}: writing a log of {readings:,} readings")
    writing = path.with_suffix(".writing")
    with open(writing, "wb") as out:
        subprocess.run([log_writer, str(readings), "--spike-at", str(int(readings * SPIKE_SHARE))], stdout=out,
                       check=True)
    writing.rename(path)
    return path


def first_difference(reference, changed):
    for what in reference:
        a, b = reference[what], changed[what]
        if a != b:
            at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            return "%s differs at byte %d (%d bytes against %d): %r against %r" % (
                what, at, len(a), len(b), a[max(0, at - 40):at + 40], b[max(0, at - 40):at + 40])
    return None


def command_lines(log):
    """The ways a user names a log to log-plot, each with the log it reads
    (for a pipe) and what to set up in the run's folder."""
    lines = [("as a file", [str(log), CHART], None, None)]
    if log.stat().st_size <= LARGEST_PIPED_BYTES:
        lines.append(("through a pipe", ["/dev/stdin", CHART], log, None))
    return lines


def extra_cases(work_dir, log):
    """The command line's other forms, on one small log."""
    odd_name = work_dir / "a&b <\u00e9> \"q\".txt"
    shutil.copyfile(log, odd_name)
    dashed = work_dir / "-dashed.txt"
    shutil.copyfile(log, dashed)
    return [
        ("default names", [], None, lambda folder: os.symlink(log, folder / "log_fac.txt"), "log_fac.svg"),
        ("a name to escape", [str(odd_name), CHART], None, None, CHART),
        ("after --", ["--", "-dashed.txt", CHART], None, lambda folder: shutil.copyfile(dashed, folder / dashed.name),
         CHART),
        ("no such log", [str(work_dir / "missing.txt"), CHART], None, None, CHART),
        ("a folder for a log", [str(work_dir), CHART], None, None, CHART),
        ("the chart is the log", [str(log), str(log)], None, None, CHART),
        ("too many arguments", [str(log), CHART, "x"], None, None, CHART),
        ("--help", ["--help"], None, None, CHART),
    ]


def run_case(arguments, work_dir, arguments_of_run, piped, prepare, chart_name):
    outcomes = []
    for side, binary in (("reference", arguments.reference), ("changed", arguments.log_plot)):
        folder = work_dir / "runs" / side
        if folder.exists():
            shutil.rmtree(folder)
        folder.mkdir(parents=True)
        if prepare is not None:
            prepare(folder)
        if piped is None:
            done = subprocess.run([binary, *arguments_of_run], cwd=folder, stdin=subprocess.DEVNULL,
                                  capture_output=True)
        else:
            with subprocess.Popen(["cat", str(piped)], stdout=subprocess.PIPE) as cat:
                done = subprocess.run([binary, *arguments_of_run], cwd=folder, stdin=cat.stdout,
                                      capture_output=True)
        chart = folder / chart_name
        outcomes.append({"exit status": str(done.returncode).encode(), "standard output": done.stdout,
                         "standard error": done.stderr,
                         "chart": chart.read_bytes() if chart.exists() else b"(none)"})
    return outcomes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reference", required=True, help="the log-plot to compare with (a build of main)")
    parser.add_argument("--log-plot", required=True, help="the log-plot under change")
    parser.add_argument("--log-writer", required=True, help="bench-log-writer, for the benchmark's logs")
    parser.add_argument("--sizes", default=",".join(SIZES),
                        help="the benchmark's logs to compare on, of " + ", ".join(SIZES) + " (none: empty)")
    parser.add_argument("--work-dir")
    arguments = parser.parse_args()
    # Each runs in a folder of its own.
    arguments.reference = os.path.abspath(arguments.reference)
    arguments.log_plot = os.path.abspath(arguments.log_plot)
    work_dir = pathlib.Path(arguments.work_dir or tempfile.mkdtemp(prefix="log-plot-same-"))
    work_dir.mkdir(parents=True, exist_ok=True)

    logs = []
    progress("writing the small logs")
    for k, (name, text) in enumerate(small_logs().items()):
        path = work_dir / f"small_{k:02d}.txt"
        write_log(path, text)
        logs.append((name, path))
    for name in filter(None, arguments.sizes.split(",")):
        logs.append((f"the benchmark's {name}", benchmark_log(arguments.log_writer, work_dir, name)))

    cases = []
    for name, log in logs:
        for how, run_arguments, piped, prepare in command_lines(log):
            cases.append((f"{name}, {how}", run_arguments, piped, prepare, CHART))
    cases.extend(extra_cases(work_dir, dict(logs)["thousands of readings"]))

    different = 0
    for name, run_arguments, piped, prepare, chart_name in cases:
        progress(f"{name}")
        reference, changed = run_case(arguments, work_dir, run_arguments, piped, prepare, chart_name)
        difference = first_difference(reference, changed)
        different += difference is not None
        print("%-70s %s" % (name, "same" if difference is None else "DIFFERENT: " + difference), flush=True)
    print()
    print("%d cases, %d with every output byte the same, %d different" % (
        len(cases), len(cases) - different, different))
    return 1 if different else 0


if __name__ == "__main__":
    sys.exit(main())
