"""The benchmark's printed figures: one table per measurement, then the targets."""

import dataclasses

KIB_PER_MIB = 1024
MICROSECONDS_PER_SECOND = 1_000_000


@dataclasses.dataclass
class Target:
    name: str
    figure: str
    wanted: str
    met: bool


def readings_per_second(run, readings):
    return readings * MICROSECONDS_PER_SECOND / run.wall_us


def cpu_us_per_reading(run, readings):
    return run.cpu_us / readings


def rss_mib(run):
    return run.maxrss_kib / KIB_PER_MIB


def core_share_percent(run):
    return 100.0 * run.cpu_us / run.wall_us


def print_table(header, rows):
    widths = [max(len(str(cell)) for cell in column) for column in zip(header, *rows)]
    for row in (header, *rows):
        print("  ".join(str(cell).rjust(width) if index else str(cell).ljust(width)
                        for index, (cell, width) in enumerate(zip(row, widths))))


def print_flood(readings, runs_by_program, checks):
    print("Flood: %d readings, as fast as the pty takes them" % readings)
    header = ("program", "readings/s", "CPU us/reading", "user us", "sys us", "peak RSS MiB", "log")
    rows = []
    for program, run in runs_by_program.items():
        rows.append((program, "%.0f" % readings_per_second(run, readings),
                     "%.2f" % cpu_us_per_reading(run, readings), run.user_us, run.sys_us,
                     "%.2f" % rss_mib(run), checks[program]))
    print_table(header, rows)
    print()


def print_line_rate(readings_per_second_sent, seconds, runs_by_program, checks):
    print("Line rate: %d readings/s for %d s" % (readings_per_second_sent, seconds))
    header = ("program", "wall s", "CPU ms", "share of a core", "peak RSS MiB", "log")
    rows = []
    for program, run in runs_by_program.items():
        rows.append((program, "%.2f" % (run.wall_us / MICROSECONDS_PER_SECOND), "%.1f" % (run.cpu_us / 1000),
                     "%.2f%%" % core_share_percent(run), "%.2f" % rss_mib(run), checks[program]))
    print_table(header, rows)


def print_write_bound(floor_cpu_us_per_reading, readings_per_second_sent):
    """What the floor's four line writes cost at the line rate with no wake-up to pay for."""
    share = 100.0 * floor_cpu_us_per_reading * readings_per_second_sent / MICROSECONDS_PER_SECOND
    print("Floor's flood CPU per reading at %d readings/s: %.2f%% of a core (the line writes alone, "
          "no wake-ups)" % (readings_per_second_sent, share))
    print()


def print_targets(targets):
    print("Targets")
    print_table(("target", "figure", "wanted", "result"),
                [(t.name, t.figure, t.wanted, "PASS" if t.met else "MISS") for t in targets])
