"""What a Prometheus scrape of log-view costs, on a small log and a large one.

log-view follows a generated log of N readings; once it has read them all, the
benchmark sends GET /metrics many times over one kept-alive connection, as a
Prometheus server does, and prints the time a scrape takes (median and 99th
percentile) and the CPU time log-view spends on one, beside the same for a
request of an unknown path (404: the HTTP round trip and nothing more). A
scrape only formats a few numbers, so its figures should not grow with the
log, and stay near the 404's.

  scrape_cost.py --log-view PATH [--readings 1000,10000000] [--scrapes 5000]
"""

import argparse
import http.client
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

WAIT_S = 120
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def write_log(path, readings):
    """A monitor log of `readings` readings, written in large blocks."""
    block = []
    with open(path, "w") as log:
        for i in range(readings):
            block.append("%d.%02d\n%3d\n" % (20 + i % 10, i % 100, i % 256))
            if len(block) == 100000:
                log.write("".join(block))
                block = []
        log.write("".join(block))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime + stime


def get(connection, host, path="/metrics", status=200):
    connection.request("GET", path, headers={"Host": host})
    response = connection.getresponse()
    body = response.read()
    if response.status != status:
        raise RuntimeError("%s answered %d: %r" % (path, response.status, body))
    return body.decode()


def timed(program, connection, host, path, status, count):
    cpu_before = cpu_seconds(program.pid)
    times = []
    for _ in range(count):
        start = time.perf_counter()
        get(connection, host, path, status)
        times.append(time.perf_counter() - start)
    cpu = (cpu_seconds(program.pid) - cpu_before) / count
    times.sort()
    return {"median_us": statistics.median(times) * 1e6, "p99_us": times[int(len(times) * 0.99)] * 1e6,
            "cpu_us": cpu * 1e6}


def measure(log_view, readings, scrapes):
    with tempfile.TemporaryDirectory(prefix="scrape-cost-") as folder:
        log = os.path.join(folder, "log_fac.txt")
        write_log(log, readings)
        out_path = os.path.join(folder, "log-view.out")
        with open(out_path, "wb") as out:
            program = subprocess.Popen([log_view, "--port", "0", log], stdout=out, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + WAIT_S
            address = None
            while address is None and time.monotonic() < deadline:
                with open(out_path) as out:
                    address = re.search(r"^http://(127\.0\.0\.1):(\d+)/$", out.read(), re.MULTILINE)
                time.sleep(0.05)
            if address is None:
                raise RuntimeError("log-view gave no address")
            host = "%s:%s" % address.groups()
            connection = http.client.HTTPConnection(address.group(1), int(address.group(2)), timeout=WAIT_S)
            wanted = "\nlogview_run_readings_total %d\n" % readings
            while wanted not in get(connection, host):
                if time.monotonic() > deadline:
                    raise RuntimeError("log-view did not read the whole log in %d s" % WAIT_S)
                time.sleep(0.05)

            size = len(get(connection, host))
            figures = {"/metrics": timed(program, connection, host, "/metrics", 200, scrapes),
                       "404": timed(program, connection, host, "/no-such-page", 404, scrapes)}
            connection.close()
        finally:
            program.send_signal(signal.SIGINT)
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
    return figures, size


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log-view", required=True)
    parser.add_argument("--readings", default="1000,10000000")
    parser.add_argument("--scrapes", type=int, default=5000)
    options = parser.parse_args()

    print("| log readings | request | median | 99th percentile | log-view CPU | answer |")
    print("|---|---|---|---|---|---|")
    for readings in (int(n) for n in options.readings.split(",")):
        print("measuring %d readings..." % readings, file=sys.stderr)
        figures, size = measure(options.log_view, readings, options.scrapes)
        for request, figure in figures.items():
            print("| {:,} | {} | {:.0f} µs | {:.0f} µs | {:.1f} µs | {} |".format(
                readings, request, figure["median_us"], figure["p99_us"], figure["cpu_us"],
                "{:,} bytes".format(size) if request == "/metrics" else "404"))


if __name__ == "__main__":
    main()
