"""Benchmark of log-plot: charts of long logs, with reading the log as the floor.

For each size (10 million readings, 100 million, 332 million -- a day at the
line rate -- and 2.3 billion -- a week), bench-log-writer writes a log (a
drifting temperature, one one-reading spike), and in the same run
`cat LOG > /dev/null`, `wc -l LOG` and log-plot are timed on it, in that
order, each through bench-rusage (wall time, CPU time, peak resident set).
The chart's title must count every reading and show the spike as the
maximum. Logs of a gigabyte or more are removed after their run; the week's
needs 23 GB of disk while it runs, and is larger than this machine's memory,
so all three read it from the disk.

With --reference-log-plot (a build of main, say), that log-plot charts each
log too, right after the one under test, and the two are shown side by side:
time, CPU, peak memory, the bytes each read past the log's own size once
(what it read again), and whether the charts are the same bytes.

Run it with the build's own target: cmake --build <build> --target bench-log-plot
"""

import argparse
import pathlib
import re
import subprocess
import sys
import tempfile

import measured_run
import report

SIZES = {"10M": 10_000_000, "100M": 100_000_000, "332M": 332_000_000, "2.3G": 2_300_000_000}
SPIKE_SHARE = 0.7654321
REMOVE_FROM_BYTES = 1_000_000_000
MICROSECONDS_PER_SECOND = 1_000_000

DAY_READINGS = 332_000_000
WEEK_READINGS = 2_300_000_000
MAX_RSS_MIB = 64.0
MAX_DAY_SECONDS = 10.0
# What the log-plot under test may cost over the reference's, at most.
MOST_OVER_REFERENCE = 1.10


def progress(text):
    print(text, file=sys.stderr, flush=True)


def measured(rusage_run, report_path, command, stdout=subprocess.DEVNULL):
    subprocess.run([rusage_run, str(report_path), *command], stdout=stdout, stderr=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL, check=True)
    return measured_run.read_report(report_path)


def seconds(run):
    return run["wall_us"] / MICROSECONDS_PER_SECOND


def bench_size(arguments, work_dir, name, readings):
    log = work_dir / f"log_{name}.txt"
    chart = work_dir / f"log_{name}.svg"
    spike_at = int(readings * SPIKE_SHARE)
    progress(f"{name}: writing a log of {readings:,} readings")
    with open(log, "wb") as out:
        subprocess.run([arguments.log_writer, str(readings), "--spike-at", str(spike_at)], stdout=out, check=True)
    size = log.stat().st_size
    rusage = work_dir / "rusage.txt"
    try:
        progress(f"{name}: cat, wc -l, log-plot")
        cat = measured(arguments.rusage_run, rusage, ["cat", str(log)])
        wc = measured(arguments.rusage_run, rusage, ["wc", "-l", str(log)])
        plot = measured(arguments.rusage_run, rusage, [arguments.log_plot, str(log), str(chart)])
        if arguments.reference_log_plot:
            reference_chart = work_dir / f"log_{name}_reference.svg"
            reference = measured(arguments.rusage_run, rusage,
                                 [arguments.reference_log_plot, str(log), str(reference_chart)])
    finally:
        if size >= REMOVE_FROM_BYTES:
            log.unlink()
    title = re.search(r"<title>([^<]*)</title>", chart.read_text()).group(1)
    wanted = f"Temperature log: {readings:,} readings, "
    chart_right = plot["exit_status"] == 0 and title.startswith(wanted) and title.endswith("max 99.99")
    result = {"name": name, "readings": readings, "bytes": size, "gb": size / 1e9, "cat": cat, "wc": wc,
              "plot": plot, "chart": "right" if chart_right else "wrong: " + title}
    if arguments.reference_log_plot:
        same = reference["exit_status"] == 0 and reference_chart.read_bytes() == chart.read_bytes()
        result.update(reference=reference, same_chart=same)
    return result


def print_figures(results):
    print("| log | cat > /dev/null | wc -l | log-plot | log-plot / cat / wc -l | log-plot CPU | "
          "log-plot peak RSS | chart |")
    print("|---|---|---|---|---|---|---|---|")
    for r in results:
        plot = r["plot"]
        cpu = (plot["user_us"] + plot["sys_us"]) / MICROSECONDS_PER_SECOND
        print("| %s readings (%.1f GB) | %.2f s | %.2f s | %.2f s | %.1fx / %.1fx | %.1f s | %.1f MiB | %s |" % (
            r["name"], r["gb"], seconds(r["cat"]), seconds(r["wc"]), seconds(plot),
            seconds(plot) / seconds(r["cat"]), seconds(plot) / seconds(r["wc"]), cpu,
            plot["maxrss_kib"] / report.KIB_PER_MIB, r["chart"]))


def print_side_by_side(results):
    print("| log | log-plot | wall | CPU | peak RSS | read again | chart |")
    print("|---|---|---|---|---|---|---|")
    for r in results:
        for side, run in (("reference", r["reference"]), ("under test", r["plot"])):
            cpu = (run["user_us"] + run["sys_us"]) / MICROSECONDS_PER_SECOND
            again = (run["read_bytes"] - r["bytes"]) / 1e6
            same = "same bytes" if r["same_chart"] else "DIFFERENT"
            print("| %s readings | %s | %.2f s | %.1f s | %.1f MiB | %.2f MB | %s |" % (
                r["name"], side, seconds(run), cpu, run["maxrss_kib"] / report.KIB_PER_MIB, again, same))


def reference_targets(r):
    """The log-plot under test against the reference, on one log."""
    Target = report.Target
    plot, reference = r["plot"], r["reference"]
    figures = [("wall time", seconds), ("CPU time", lambda run: run["user_us"] + run["sys_us"]),
               ("peak resident memory", lambda run: run["maxrss_kib"])]
    targets = [Target("%s: chart the same bytes as the reference's" % r["name"], "same" if r["same_chart"] else
                      "different", "same", r["same_chart"])]
    for what, figure in figures:
        ratio = figure(plot) / figure(reference)
        targets.append(Target("%s: %s / the reference's" % (r["name"], what), "%.2fx" % ratio,
                              "<= %.2fx" % MOST_OVER_REFERENCE, ratio <= MOST_OVER_REFERENCE))
    return targets


def targets_of(results):
    Target = report.Target
    targets = []
    for r in results:
        rss = r["plot"]["maxrss_kib"] / report.KIB_PER_MIB
        targets.append(Target("%s: peak resident memory" % r["name"], "%.1f MiB" % rss, "< %.0f MiB" % MAX_RSS_MIB,
                              rss < MAX_RSS_MIB))
        if r["readings"] == DAY_READINGS:
            took = seconds(r["plot"])
            targets.append(Target("a day's log charted", "%.2f s" % took, "< %.0f s" % MAX_DAY_SECONDS,
                                  took < MAX_DAY_SECONDS))
        if r["readings"] == WEEK_READINGS:
            targets.append(Target("a week's log charted", r["chart"], "right", r["chart"] == "right"))
        if "reference" in r:
            targets.extend(reference_targets(r))
    return targets


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log-plot", required=True)
    parser.add_argument("--log-writer", required=True)
    parser.add_argument("--rusage-run", required=True)
    parser.add_argument("--build-type", default="")
    parser.add_argument("--work-dir")
    parser.add_argument("--reference-log-plot", help="a log-plot to run beside, on the same logs (a build of main)")
    parser.add_argument("--sizes", default=",".join(SIZES),
                        help="which logs to chart, of " + ", ".join(SIZES) + " (the week's needs 23 GB of disk)")
    arguments = parser.parse_args()
    work_dir = pathlib.Path(arguments.work_dir or tempfile.mkdtemp(prefix="log-plot-bench-"))
    work_dir.mkdir(parents=True, exist_ok=True)

    results = [bench_size(arguments, work_dir, name, SIZES[name]) for name in arguments.sizes.split(",") if name]

    print("log-plot, build type: %s; runs in %s" % (arguments.build_type or "none (unoptimised)", work_dir))
    print()
    print_figures(results)
    print()
    if arguments.reference_log_plot:
        print_side_by_side(results)
        print()
    report.print_targets(targets_of(results))
    return 0 if all(r["chart"] == "right" for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
