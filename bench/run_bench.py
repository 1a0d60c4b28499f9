"""Benchmark of the monitor against board-sim on a pty; prints figures and targets.

Flood: a file of readings that carries every byte value, sent by board-sim as
fast as the pty takes it, to three programs in turn:
  monitor   the real monitor;
  floor     bench-floor, the four flushed line writes per reading that no
            monitor can do without;
  pyserial  pyserial_reader.py, the monitor as a pyserial script.
Each program runs the flood several times, the programs taking turns; the run
with the median CPU time stands for the program. Every log is checked byte for
byte against the readings sent, and the console must hold the same lines.

Line rate: board-sim paces generated readings at the line's own rate (115200
bit/s, 8N1, 3 bytes a reading: 3,840 readings/s) and the CPU time of the
monitor, and of the floor beside it, is set against the wall time of the run.

Run it with the build's own target: cmake --build <build> --target bench
"""

import argparse
import pathlib
import sys
import tempfile

import flood
import measured_run
import report

LINE_BITS_PER_SECOND = 115200
BITS_PER_BYTE_ON_LINE = 10  # 8N1: start bit, 8 data bits, stop bit
READING_BYTES = 3
LINE_READINGS_PER_SECOND = LINE_BITS_PER_SECOND // (BITS_PER_BYTE_ON_LINE * READING_BYTES)
LINES_PER_READING = 2

DEFAULT_READINGS = 200_000
DEFAULT_REPEATS = 5
DEFAULT_LINE_RATE_SECONDS = 10
DEFAULT_READER_PYTHON = "/usr/bin/python3"

# Against the floor measured in the same run: one wake-up and four flushed
# line writes a reading are what the monitor must do anyway, and what they
# cost depends on the machine and its load far more than on the monitor.
MAX_CPU_OVER_FLOOR = 1.25
MAX_LINE_RATE_SHARE_OVER_FLOOR = 1.25
MIN_PYSERIAL_OVER_MONITOR = 5.0
MIN_FLOOD_OVER_LINE_RATE = 40.0
MAX_RSS_MIB = 8.0

FLOOD_FILE_NAME = "flood.bin"
INTACT = "intact"


def absolute(path):
    """Programs are started in their own run folders: no path may be relative."""
    return str(pathlib.Path(path).absolute())


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--monitor", required=True, type=absolute, help="the monitor program")
    parser.add_argument("--board-sim", required=True, type=absolute, help="the board-sim program")
    parser.add_argument("--floor", required=True, type=absolute, help="the bench-floor program")
    parser.add_argument("--rusage-run", required=True, type=absolute, help="the bench-rusage program")
    parser.add_argument("--reader-python", default=DEFAULT_READER_PYTHON, type=absolute,
                        help="Python with pyserial for the reference reader (default %(default)s)")
    parser.add_argument("--readings", type=int, default=DEFAULT_READINGS,
                        help="readings in the flood (default %(default)s)")
    parser.add_argument("--repeats", type=int, default=DEFAULT_REPEATS,
                        help="flood runs per program (default %(default)s)")
    parser.add_argument("--line-rate-seconds", type=int, default=DEFAULT_LINE_RATE_SECONDS,
                        help="length of the line-rate run (default %(default)s)")
    parser.add_argument("--build-type", default="", help="the build's type, shown with the figures")
    parser.add_argument("--work-dir", help="folder for the runs (default: a new temporary folder)")
    return parser.parse_args()


def flood_programs(arguments):
    reader = pathlib.Path(__file__).with_name("pyserial_reader.py")
    return {
        "monitor": [arguments.monitor],
        "floor": [arguments.floor],
        "pyserial": [arguments.reader_python, str(reader)],
    }


def check_run(run, expected_log):
    """INTACT when the log and the console both hold exactly the expected lines."""
    if run.signal:
        return "killed by signal %d" % run.signal
    difference = flood.first_difference(run.log, expected_log)
    if difference:
        return "log differs at " + difference
    if expected_log not in run.console:
        return "console lacks the readings"
    return INTACT


def median_run(runs):
    by_cpu = sorted(runs, key=lambda run: run.cpu_us)
    return by_cpu[(len(by_cpu) - 1) // 2]


def show_progress(text):
    """A line on standard error while the runs go on; the figures come at the end."""
    print(text, file=sys.stderr, flush=True)


def run_flood(tools, programs, data_path, expected_log, repeats, work_dir):
    """The median run of each program and its check, the programs taking turns."""
    runs = {name: [] for name in programs}
    checks = {name: INTACT for name in programs}
    for repeat in range(repeats):
        for name, command in programs.items():
            show_progress("flood %d/%d: %s" % (repeat + 1, repeats, name))
            run = measured_run.run_against_board(tools, ["--file", str(data_path)], command,
                                                 work_dir / ("%s-%d" % (name, repeat)))
            runs[name].append(run)
            check = check_run(run, expected_log)
            if check != INTACT:
                checks[name] = check
    return {name: median_run(program_runs) for name, program_runs in runs.items()}, checks


def run_line_rate(tools, programs, seconds, work_dir):
    """One paced run of each program and its check (the log must hold every reading)."""
    readings = LINE_READINGS_PER_SECOND * seconds
    board_args = ["--rate", str(LINE_READINGS_PER_SECOND), "--count", str(readings)]
    runs, checks = {}, {}
    for name, command in programs.items():
        show_progress("line rate: %s" % name)
        run = measured_run.run_against_board(tools, board_args, command, work_dir / ("%s-line-rate" % name))
        lines = run.log.count(b"\n")
        wanted = LINES_PER_READING * readings
        runs[name] = run
        checks[name] = INTACT if lines == wanted else "%d log lines, expected %d" % (lines, wanted)
    return runs, checks


def targets_of(readings, flood_runs, flood_checks, line_runs, line_checks):
    monitor, floor, pyserial = (flood_runs[name] for name in ("monitor", "floor", "pyserial"))
    over_floor = monitor.cpu_us / floor.cpu_us
    pyserial_over = pyserial.cpu_us / monitor.cpu_us
    rate = report.readings_per_second(monitor, readings)
    line_run, line_check = line_runs["monitor"], line_checks["monitor"]
    peak_mib = max(report.rss_mib(monitor), report.rss_mib(line_run))
    share = report.core_share_percent(line_run)
    floor_share = report.core_share_percent(line_runs["floor"])
    share_over_floor = share / floor_share
    Target = report.Target
    return [
        Target("monitor CPU per reading / floor", "%.2fx" % over_floor, "<= %.2fx" % MAX_CPU_OVER_FLOOR,
               over_floor <= MAX_CPU_OVER_FLOOR),
        Target("pyserial CPU per reading / monitor", "%.1fx" % pyserial_over,
               ">= %.0fx" % MIN_PYSERIAL_OVER_MONITOR, pyserial_over >= MIN_PYSERIAL_OVER_MONITOR),
        Target("monitor flood rate / line rate", "%.0fx" % (rate / LINE_READINGS_PER_SECOND),
               ">= %.0fx" % MIN_FLOOD_OVER_LINE_RATE, rate >= MIN_FLOOD_OVER_LINE_RATE * LINE_READINGS_PER_SECOND),
        Target("monitor peak RSS", "%.2f MiB" % peak_mib, "< %.0f MiB" % MAX_RSS_MIB, peak_mib < MAX_RSS_MIB),
        Target("monitor share of a core at line rate / floor's (%.2f%% / %.2f%%)" % (share, floor_share),
               "%.2fx" % share_over_floor, "<= %.2fx" % MAX_LINE_RATE_SHARE_OVER_FLOOR,
               share_over_floor <= MAX_LINE_RATE_SHARE_OVER_FLOOR),
        Target("monitor log, flood and line rate", "%s, %s" % (flood_checks["monitor"], line_check),
               "every reading intact", flood_checks["monitor"] == INTACT and line_check == INTACT),
    ]


def main():
    arguments = parse_arguments()
    work_dir = pathlib.Path(arguments.work_dir or tempfile.mkdtemp(prefix="monitor-bench-"))
    work_dir.mkdir(parents=True, exist_ok=True)
    tools = measured_run.Tools(board_sim=arguments.board_sim, rusage_run=arguments.rusage_run)

    data = flood.flood_bytes(arguments.readings)
    data_path = work_dir / FLOOD_FILE_NAME
    data_path.write_bytes(data)
    programs = flood_programs(arguments)
    flood_runs, flood_checks = run_flood(tools, programs, data_path, flood.expected_log(data), arguments.repeats,
                                         work_dir)
    # The floor at the line rate too: what no monitor can go below there.
    line_programs = {name: programs[name] for name in ("monitor", "floor")}
    line_runs, line_checks = run_line_rate(tools, line_programs, arguments.line_rate_seconds, work_dir)

    print("Build type: %s" % (arguments.build_type or "none, unoptimised: give the build a type "
                              "(the default preset has one) for figures that count"))
    print("Runs in %s; median of %d flood runs per program" % (work_dir, arguments.repeats))
    print()
    report.print_flood(arguments.readings, flood_runs, flood_checks)
    report.print_line_rate(LINE_READINGS_PER_SECOND, arguments.line_rate_seconds, line_runs, line_checks)
    report.print_write_bound(report.cpu_us_per_reading(flood_runs["floor"], arguments.readings),
                             LINE_READINGS_PER_SECOND)
    report.print_targets(targets_of(arguments.readings, flood_runs, flood_checks, line_runs, line_checks))
    # Missed targets are figures to act on; a broken log is a broken program.
    checks = [*flood_checks.values(), *line_checks.values()]
    intact = all(check == INTACT for check in checks)
    return 0 if intact else 1


if __name__ == "__main__":
    sys.exit(main())
