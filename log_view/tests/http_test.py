"""log-view over plain HTTP: the CSV and the range answers against the log
they come from, the command line, and every request a hostile page or client
could send."""

import http.client
import json
import os
import random
import signal
import socket
import subprocess
import threading
import time
import unittest

from log_view_kit import (LOG_VIEW, EventStream, LogView, LogViewTestCase, STEP_TIMEOUT_S, expected_csv, free_port,
                          http_request, reading_lines, stop_process, wait_for, wait_until)

SAMPLE = [(2350, 42), (2345, 7), (0, 0), (1638300, 255), (2000, 100)]


class CsvTest(LogViewTestCase):
    def test_csv_holds_every_whole_reading_of_the_log(self):
        cases = [
            ("LF", reading_lines(SAMPLE), SAMPLE),
            ("CR LF", reading_lines(SAMPLE, "\r\n"), SAMPLE),
            ("half-written last line", reading_lines(SAMPLE) + "23.4", SAMPLE),
            ("temperature without its value yet", reading_lines(SAMPLE) + "23.40\n", SAMPLE),
            ("a line that is no reading", reading_lines(SAMPLE[:2]) + "oops\n" + reading_lines(SAMPLE[2:]), SAMPLE),
            ("empty log", "", []),
        ]
        for name, text, readings in cases:
            with self.subTest(name):
                self.write_log(text)
                view = LogView(self.log)
                try:
                    view.wait_for_status(lambda s: s["state"] == "following")
                    status, headers, body = view.request("/log.csv")
                    self.assertEqual(status, 200)
                    self.assertEqual(headers["Content-Type"], "text/csv; charset=utf-8")
                    self.assertEqual(body, expected_csv(readings))
                finally:
                    view.stop()

    def test_csv_of_a_large_log_is_whole(self):
        rng = random.Random(8)
        readings = [(rng.randrange(1500, 3500), rng.randrange(256)) for _ in range(100_000)]
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == len(readings))
        self.assertEqual(view.request("/log.csv")[2], expected_csv(readings))

    def test_a_csv_cut_short_by_a_new_run_shows_as_cut(self):
        readings = [(2000 + i % 500, i % 256) for i in range(1_000_000)]
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == len(readings))
        # Most of the CSV is still to come when the monitor starts again.
        connection = slow_connection(view)
        try:
            connection.request("GET", "/log.csv")
            response = connection.getresponse()
            self.assertEqual(response.read(1000), expected_csv(readings)[:1000])
            self.write_log("")
            view.wait_for_status(lambda s: s["run"] == 2)
            with self.assertRaises(http.client.IncompleteRead):
                response.read()
        finally:
            connection.close()

    def test_a_csv_that_cannot_be_finished_ends_as_cut(self):
        readings = [(2000 + i % 500, i % 256) for i in range(300_000)]
        other = [(3000 + i % 300, 7) for i in range(300_000)]

        def replace(log):
            with open(log + ".new", "w", newline="") as new:
                new.write(reading_lines(other))
            os.replace(log + ".new", log)

        cases = [("cut to half", lambda log: os.truncate(log, os.path.getsize(log) // 2)),
                 ("replaced by another", replace), ("removed", os.remove)]
        for name, change in cases:
            with self.subTest(name):
                self.write_log(reading_lines(readings))
                view = LogView(self.log)
                try:
                    view.wait_for_status(lambda s: s["count"] == len(readings))
                    connection = slow_connection(view)
                    connection.request("GET", "/log.csv")
                    response = connection.getresponse()
                    self.assertEqual(response.read(1000), expected_csv(readings)[:1000])
                    change(self.log)
                    with self.assertRaises(http.client.IncompleteRead):
                        response.read()
                    connection.close()
                finally:
                    view.stop()

    def test_csv_of_a_range_holds_just_its_readings(self):
        readings = [(2000 + i % 700, i % 256) for i in range(5000)]
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == len(readings))
        # (query, first and last reading sent); a "to" past the end is cut to it.
        cases = [("from=1&to=5000", 1, 5000), ("from=17&to=17", 17, 17), ("from=4990&to=99999", 4990, 5000),
                 ("from=6000&to=7000", 6000, 5999)]
        for query, first, last in cases:
            with self.subTest(query):
                status, headers, body = view.request("/log.csv?" + query)
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"], "text/csv; charset=utf-8")
                rows = "".join(f"{i},{t // 100}.{t % 100:02d},{v}\r\n" for i, (t, v) in
                               enumerate(readings[first - 1:last], start=first))
                self.assertEqual(body, ("reading,temperature,value\r\n" + rows).encode())
        for query in ["from=0&to=2", "from=3&to=2", "from=1", "to=2", "from=1&to=2&columns=3", "from=a&to=2",
                      "from=1&from=1&to=2"]:
            with self.subTest(query):
                self.assertEqual(view.request("/log.csv?" + query)[0], 400)

    def test_csv_to_an_http_1_0_client_ends_with_the_connection(self):
        self.write_log(reading_lines(SAMPLE))
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == len(SAMPLE))
        with socket.create_connection((view.host, view.port), timeout=STEP_TIMEOUT_S) as connection:
            connection.sendall(f"GET /log.csv HTTP/1.0\r\nHost: {view.host}:{view.port}\r\n\r\n".encode())
            answer = b""
            while chunk := connection.recv(65536):
                answer += chunk
        header, body = answer.split(b"\r\n\r\n", 1)
        self.assertNotIn(b"chunked", header.lower())
        self.assertEqual(body, expected_csv(SAMPLE))


class RangeTest(LogViewTestCase):
    def test_small_range_gives_every_reading(self):
        self.write_log(reading_lines(SAMPLE))
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == len(SAMPLE))
        cases = [
            ((1, 5, 800), [1, 2, 3, 4, 5]),
            ((2, 3, 800), [2, 3]),
            ((4, 99, 800), [4, 5]),  # past the end: what there is
            ((9, 12, 800), []),
        ]
        for (first, last, columns), numbers in cases:
            with self.subTest(first=first, last=last):
                answer = view.json(f"/api/range?from={first}&to={last}&columns={columns}")
                self.assertTrue(answer["every"])
                self.assertEqual(answer["reading"], numbers)
                self.assertEqual(answer["temperature"], [SAMPLE[n - 1][0] / 100 for n in numbers])
                self.assertEqual(answer["value"], [SAMPLE[n - 1][1] for n in numbers])

    def test_large_range_keeps_each_columns_extremes(self):
        count = 200_000
        rng = random.Random(3)
        readings = [(2000 + rng.randrange(100), 100 + rng.randrange(10)) for _ in range(count)]
        readings[123_456] = (9999, 250)  # a one-reading spike
        readings[7] = (1000, 3)
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == count)
        columns = 500
        answer = view.json(f"/api/range?from=1&to={count}&columns={columns}")
        self.assertFalse(answer["every"])
        self.assertLessEqual(len(answer["reading"]), 4 * columns)
        self.assertEqual(answer["reading"], sorted(set(answer["reading"])))
        for number, temperature, value in zip(answer["reading"], answer["temperature"], answer["value"]):
            self.assertEqual((round(temperature * 100), value), readings[number - 1], number)
        for column in range(columns):
            first, last = column * count // columns, (column + 1) * count // columns
            inside = [i for i, n in enumerate(answer["reading"]) if first < n <= last]
            part = readings[first:last]
            shown = [readings[answer["reading"][i] - 1] for i in inside]
            self.assertEqual(min(t for t, _ in shown), min(t for t, _ in part), column)
            self.assertEqual(max(t for t, _ in shown), max(t for t, _ in part), column)
            self.assertEqual(min(v for _, v in shown), min(v for _, v in part), column)
            self.assertEqual(max(v for _, v in shown), max(v for _, v in part), column)
        self.assertIn(123_457, answer["reading"])

    def test_bad_range_requests_are_refused(self):
        self.write_log(reading_lines(SAMPLE))
        view = self.start_log_view()
        for query in ["", "from=1&to=2", "from=0&to=2&columns=10", "from=3&to=2&columns=10",
                      "from=1&to=2&columns=0", "from=1&to=2&columns=100000", "from=-1&to=2&columns=10",
                      "from=1&to=2&columns=10&x=1", "from=1&from=1&to=2&columns=10", "from=1e3&to=2&columns=10",
                      "from=99999999999999999999&to=2&columns=10"]:
            with self.subTest(query):
                self.assertEqual(view.request("/api/range?" + query)[0], 400)


class TimesTest(LogViewTestCase):
    def test_readings_seen_arriving_have_times_and_those_there_before_have_none(self):
        self.write_log(reading_lines(SAMPLE))
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == len(SAMPLE))
        time.sleep(0.2)
        seen = []
        for i in range(3):
            before = time.time()
            self.write_log(reading_lines([(2100 + i, i)]), mode="a")
            view.wait_for_status(lambda s: s["count"] == len(SAMPLE) + i + 1)
            seen.append((before, time.time()))
            time.sleep(0.6)
        answer = view.json("/api/times?from=1&to=100&columns=10")
        times = answer["times"]
        self.assertEqual(answer["run"], 1)
        self.assertTrue(times, answer)
        self.assertEqual(times[0][0], len(SAMPLE) + 1, "a reading there before log-view started has a time")
        self.assertEqual(sum(count for _, count, _, _ in times), 3)
        # A mark's readings spread evenly from its first look's time to its last's.
        at = {}
        for first, count, first_seen, last_seen in times:
            self.assertLessEqual(first_seen, last_seen)
            for n in range(first, first + count):
                at[n] = first_seen + (last_seen - first_seen) * (n - first) / max(1, count - 1)
        for i, (before, after) in enumerate(seen):
            self.assertTrue(before * 1000 - 20 <= at[len(SAMPLE) + 1 + i] <= after * 1000 + 20, (seen, times))
        self.assertEqual(view.json("/api/times?from=1&to=5&columns=10")["times"], [])
        for query in ["", "from=1&to=2", "from=0&to=2&columns=10", "from=1&to=2&columns=0"]:
            with self.subTest(query):
                self.assertEqual(view.request("/api/times?" + query)[0], 400)

    def test_a_log_put_in_the_place_of_the_followed_one_has_no_times_a_new_run_has(self):
        self.write_log(reading_lines(SAMPLE))
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == len(SAMPLE))
        time.sleep(0.2)
        # Another log, written earlier, moved into its place: its readings were not seen arriving.
        other = self.dir.file("other.txt")
        with open(other, "w", newline="") as log:
            log.write(reading_lines([(2000 + i % 500, i % 256) for i in range(20_000)]))
        os.replace(other, self.log)
        view.wait_for_status(lambda s: s["run"] == 2 and s["count"] == 20_000)
        self.assertEqual(view.json("/api/times?from=1&to=20000&columns=100")["times"], [])
        time.sleep(0.2)
        self.write_log(reading_lines([(2222, 2)]), mode="a")
        view.wait_for_status(lambda s: s["count"] == 20_001)
        times = view.json("/api/times?from=1&to=20001&columns=100")["times"]
        self.assertEqual([(first, count) for first, count, _, _ in times], [(20_001, 1)])
        # A new run of the monitor empties the log and writes it again: seen arriving from its first reading.
        self.write_log(reading_lines([(2300, 3), (2301, 4)]))
        view.wait_for_status(lambda s: s["run"] == 3 and s["count"] == 2)
        times = view.json("/api/times?from=1&to=2&columns=100")["times"]
        self.assertEqual(sum(count for first, count, _, _ in times), 2, times)

    def test_the_status_tells_the_latest_readings_age_and_how_far_the_log_is_read(self):
        self.write_log(reading_lines(SAMPLE))
        view = self.start_log_view()
        status = view.wait_for_status(lambda s: s["count"] == len(SAMPLE))
        size = len(reading_lines(SAMPLE))
        self.assertEqual(status["history"], {"bytesRead": size, "bytesTotal": size, "done": True})
        time.sleep(0.5)
        later = view.status()
        self.assertGreaterEqual(later["latestAge"], 400)
        self.assertGreater(later["latestAge"], status["latestAge"])
        self.write_log(reading_lines([(2000, 1)]), mode="a")
        self.assertLess(view.wait_for_status(lambda s: s["count"] == len(SAMPLE) + 1)["latestAge"], 400)

    def test_the_stream_sends_a_keep_alive_the_page_can_see(self):
        self.write_log(reading_lines(SAMPLE))
        view = self.start_log_view()
        connection = socket.create_connection((view.host, view.port), timeout=STEP_TIMEOUT_S)
        self.addCleanup(connection.close)
        connection.sendall(f"GET /events HTTP/1.1\r\nHost: {view.host}:{view.port}\r\n\r\n".encode())
        received = b""
        while received.count(b"event: alive\n") < 2:
            chunk = connection.recv(65536)
            self.assertTrue(chunk, "the stream ended")
            received += chunk
        events = received.split(b"\r\n\r\n", 1)[1].split(b"\n\n")
        self.assertIn(b"event: alive\ndata: 1", events)


def slow_connection(view):
    """An HTTP connection whose client reads slowly: most of a long answer
    is still to come while the test acts."""
    client = socket.socket()
    client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    client.settimeout(STEP_TIMEOUT_S)
    client.connect((view.host, view.port))
    connection = http.client.HTTPConnection(view.host, view.port, timeout=STEP_TIMEOUT_S)
    connection.sock = client
    return connection


class SecurityTest(LogViewTestCase):
    def setUp(self):
        super().setUp()
        self.write_log(reading_lines(SAMPLE))
        self.view = self.start_log_view()

    def test_host_header_must_name_this_server(self):
        port = self.view.port
        cases = [
            (f"127.0.0.1:{port}", 200), (f"localhost:{port}", 200), (f"LocalHost:{port}", 200),
            (f"[::1]:{port}", 200),
            ("evil.example:%d" % port, 403), (f"127.0.0.1:{port + 1}", 403), ("127.0.0.1", 403),
            (f"localhost.evil.example:{port}", 403), ("", 403),
        ]
        for host, expected in cases:
            with self.subTest(host=host):
                for path in ["/", "/api/status", "/log.csv", "/events"]:
                    if path == "/events" and expected == 200:
                        continue  # a stream that stays open; its refusal is what matters here
                    status, _, body = self.view.request(path, headers={"Host": host})
                    self.assertEqual(status, expected, path)
                    if expected == 403:
                        self.assertNotIn(b"23.50", body)

    def test_a_request_naming_two_hosts_is_refused(self):
        this = f"127.0.0.1:{self.view.port}"
        for hosts in [(this, "evil.example"), ("evil.example", this), (this, this)]:
            with self.subTest(hosts=hosts):
                lines = "".join(f"Host: {host}\r\n" for host in hosts)
                answer = self.raw_exchange(f"GET /api/status HTTP/1.1\r\n{lines}Connection: close\r\n\r\n".encode())
                self.assertTrue(answer.startswith(b"HTTP/1.1 400 "), answer[:200])
                self.assertNotIn(b"following", answer)

    def test_only_get_and_head_are_answered(self):
        for method in ["POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "CONNECT"]:
            with self.subTest(method):
                status, headers, _ = self.view.request("/", method=method)
                self.assertEqual(status, 405)
                self.assertEqual(headers["Allow"], "GET, HEAD")
        status, headers, body = self.view.request("/", method="HEAD")
        self.assertEqual((status, body), (200, b""))
        self.assertGreater(int(headers["Content-Length"]), 0)

    def test_a_request_with_a_small_body_is_answered_at_once(self):
        # The body is read and set aside, whether it came with the header or
        # after it, and the next request on the connection is answered too.
        host = f"Host: 127.0.0.1:{self.view.port}\r\n"
        close = f"GET /nothing-here HTTP/1.1\r\n{host}Connection: close\r\n\r\n"
        cases = [
            ("POST with a form", f"POST / HTTP/1.1\r\n{host}Content-Length: 3\r\n\r\nx=1", b" 405 "),
            ("PUT with a body", f"PUT /api/status HTTP/1.1\r\n{host}Content-Length: 7\r\n\r\nignored", b" 405 "),
        ]
        for name, request, expected in cases:
            with self.subTest(name):
                answer = self.raw_exchange((request + close).encode())
                self.assertTrue(answer.startswith(b"HTTP/1.1" + expected), answer[:200])
                self.assertEqual(answer.count(b"HTTP/1.1 "), 2, answer)
                self.assertIn(b"HTTP/1.1 404 ", answer)

    def test_a_get_or_head_with_a_body_is_refused_as_soon_as_its_header_is_read(self):
        # Only the header is sent: the answer comes without waiting for a body,
        # and the connection ends with it.
        host = f"Host: 127.0.0.1:{self.view.port}\r\n"
        no_body = b"A GET or HEAD request carries no body."
        cases = [
            ("GET with a length", f"GET /api/status HTTP/1.1\r\n{host}Content-Length: 7\r\n\r\n", b" 400 ", no_body),
            ("HEAD with a length", f"HEAD / HTTP/1.1\r\n{host}Content-Length: 1\r\n\r\n", b" 400 ", no_body),
            ("GET chunked", f"GET /api/status HTTP/1.1\r\n{host}Transfer-Encoding: chunked\r\n\r\n", b" 400 ",
             no_body),
            ("GET chunked, all sent", f"GET /api/status HTTP/1.1\r\n{host}Transfer-Encoding: chunked\r\n\r\n"
                                      "5\r\nhello\r\n0\r\n\r\n", b" 400 ", no_body),
            ("GET with a length past the limit", f"GET / HTTP/1.1\r\n{host}Content-Length: 1000000\r\n\r\n",
             b" 413 ", b"The request's body is too large."),
        ]
        for name, request, expected, why in cases:
            with self.subTest(name):
                with socket.create_connection(("127.0.0.1", self.view.port), timeout=STEP_TIMEOUT_S) as connection:
                    connection.sendall(request.encode())
                    answer = read_to_end(connection)
                self.assertTrue(answer.startswith(b"HTTP/1.1" + expected), answer[:200])
                self.assertIn(b"Connection: close\r\n", answer)
                self.assertEqual(answer.count(b"HTTP/1.1 "), 1, answer)
                self.assertIn(why, answer)
        self.assertEqual(self.view.request("/api/status")[0], 200)

    def test_a_chunked_body_is_never_parsed(self):
        # Other methods are answered from their header alone and the connection
        # closed: a Host in the trailer never counts, and the body's last bytes
        # arriving one at a time (which trips Beast's parser) reach no parser.
        port = self.view.port
        host = f"Host: 127.0.0.1:{port}\r\n"
        cases = [
            ("Host only in the trailer", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
             f"0\r\nHost: 127.0.0.1:{port}\r\n\r\n", b" 403 "),
            ("a foreign Host in the trailer", f"POST / HTTP/1.1\r\n{host}Transfer-Encoding: chunked\r\n\r\n",
             "0\r\nHost: evil.example\r\n\r\n", b" 405 "),
            ("the last bytes one at a time", f"PUT / HTTP/1.1\r\n{host}Transfer-Encoding: chunked\r\n\r\n",
             "3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n", b" 405 "),
        ]
        for name, header, body, expected in cases:
            with self.subTest(name):
                with socket.create_connection(("127.0.0.1", port), timeout=STEP_TIMEOUT_S) as connection:
                    connection.sendall(header.encode())
                    try:
                        for byte in body.encode():
                            connection.sendall(bytes([byte]))
                            time.sleep(0.005)
                    except (BrokenPipeError, ConnectionResetError):
                        pass  # answered and closed before the body was all sent
                    answer = read_to_end(connection)
                self.assertTrue(answer.startswith(b"HTTP/1.1" + expected), answer[:200])
                self.assertEqual(answer.count(b"HTTP/1.1 "), 1, answer)
        self.assertEqual(self.view.request("/api/status")[0], 200)

    def test_a_query_on_a_route_that_takes_none_is_ignored(self):
        for path in ["/", "/app.js", "/style.css", "/licenses", "/api/status", "/metrics", "/log.csv"]:
            for query in ["?x=1", "?", "?utm_source=mail&utm_medium=link", "?file=log_fac.txt"]:
                with self.subTest(path + query):
                    plain_status, plain_headers, plain_body = self.view.request(path)
                    status, headers, body = self.view.request(path + query)
                    self.assertEqual((status, headers["Content-Type"]), (plain_status, plain_headers["Content-Type"]))
                    if path not in ("/api/status", "/metrics"):  # those hold times that move
                        self.assertEqual(body, plain_body)
        self.assertEqual(self.view.request("/nothing-here?x=1")[0], 404)

    def test_an_absolute_target_is_answered_and_its_host_checked(self):
        port = self.view.port
        this = f"127.0.0.1:{port}"
        cases = [
            (f"http://{this}/api/status", this, 200),
            (f"HTTP://LocalHost:{port}/api/status", this, 200),
            (f"http://{this}", this, 200),
            (f"http://{this}?x=1", this, 200),
            (f"http://{this}/log.csv?x=1", this, 200),
            (f"http://{this}/api/status", "evil.example", 200),  # the target's host counts, not the header's
            (f"http://evil.example:{port}/api/status", this, 403),
            (f"http://127.0.0.1:{port + 1}/api/status", this, 403),
            (f"http://user@{this}/api/status", this, 403),
            ("http:///api/status", this, 403),
            (f"http://{this}/nothing-here", this, 404),
            (f"https://{this}/api/status", this, 404),
        ]
        for target, host, expected in cases:
            with self.subTest(target=target, host=host):
                answer = self.raw_exchange(f"GET {target} HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n\r\n"
                                           .encode())
                self.assertTrue(answer.startswith(f"HTTP/1.1 {expected} ".encode()), answer[:200])
                if expected == 403:
                    self.assertNotIn(b"following", answer)

    def test_unknown_paths_are_404_and_never_reach_the_file_system(self):
        paths = ["/log_fac.txt", "/../log_fac.txt", "/%2e%2e/log_fac.txt", "/app.js/../log_fac.txt",
                 "//etc/passwd", "/etc/passwd", "/index.html", "/api", "/api/status/", "/nothing?file=log_fac.txt",
                 "/" + "a" * 2000, "*"]
        for path in paths:
            with self.subTest(path):
                status, _, body = self.view.request(path)
                self.assertIn(status, (400, 404))
                self.assertNotIn(b"23.50", body)

    def test_every_answer_keeps_the_page_to_this_host(self):
        for path in ["/", "/app.js", "/api/status", "/licenses", "/nothing-here"]:
            with self.subTest(path):
                _, headers, _ = self.view.request(path)
                self.assertIn("default-src 'self'", headers["Content-Security-Policy"])
                self.assertEqual(headers["X-Content-Type-Options"], "nosniff")

    def test_page_is_served_with_the_chart_library_and_its_licence(self):
        status, headers, page = self.view.request("/")
        self.assertEqual((status, headers["Content-Type"]), (200, "text/html; charset=utf-8"))
        for asset in [b"/uPlot.iife.min.js", b"/uPlot.min.css", b"/app.js", b"/style.css", b"/licenses"]:
            self.assertIn(asset, page)
            self.assertEqual(self.view.request(asset.decode())[0], 200, asset)
        self.assertNotIn(b"http://", page.replace(b"http://www.w3.org", b""))
        self.assertNotIn(b"https://", page)
        licence = self.view.request("/licenses")[2]
        self.assertIn(b"MIT License", licence)
        self.assertIn(b"Leon Sorokin", licence)

    def raw_exchange(self, data, read_timeout=STEP_TIMEOUT_S):
        with socket.create_connection(("127.0.0.1", self.view.port), timeout=read_timeout) as connection:
            try:
                connection.sendall(data)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return read_to_end(connection)

    def test_oversized_requests_are_refused(self):
        host = f"Host: 127.0.0.1:{self.view.port}\r\n".encode()
        cases = [
            ("huge header", b"GET / HTTP/1.1\r\n" + host + b"X-Padding: " + b"a" * 100_000 + b"\r\n\r\n", b" 431 "),
            ("many headers", b"GET / HTTP/1.1\r\n" + host + b"X-A: b\r\n" * 5000 + b"\r\n", b" 431 "),
            ("large body", b"GET / HTTP/1.1\r\n" + host + b"Content-Length: 1000000\r\n\r\n" + b"x" * 100_000,
             b" 413 "),
            ("not HTTP", b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03" + b"\r\n\r\n", b" 400 "),
        ]
        for name, request, expected in cases:
            with self.subTest(name):
                answer = self.raw_exchange(request)
                self.assertTrue(answer.startswith(b"HTTP/1.1" + expected), answer[:200])
                self.assertNotIn(b"23.50", answer)
        self.assertEqual(self.view.request("/api/status")[0], 200)

    def test_open_pages_that_read_nothing_lock_no_request_out_and_their_count_is_bounded(self):
        host = f"127.0.0.1:{self.view.port}"
        stalled = []

        def stall(count):
            """Pages that ask for the live stream and then read nothing."""
            for _ in range(count):
                connection = socket.create_connection(("127.0.0.1", self.view.port))
                connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                connection.sendall(f"GET /events HTTP/1.1\r\nHost: {host}\r\n\r\n".encode())
                stalled.append(connection)

        try:
            stall(40)
            more = [(2000 + i % 500, i % 256) for i in range(20_000)]
            self.write_log(reading_lines(more), mode="a")
            total = len(SAMPLE) + len(more)
            with EventStream(self.view) as events:
                self.assertTrue(wait_until(lambda: events.next()["status"]["count"] == total))
            self.assertEqual(self.view.status()["count"], total)
            # More such pages than a request has places: requests are still
            # answered, every one, and only a live stream past the streams'
            # bound is turned away.
            stall(260)
            self.assertTrue(wait_for_busy(self.view.port, host, "/events"),
                            "log-view took in more live streams than it serves")
            for path in ["/api/status", "/", "/log.csv", "/api/range?from=1&to=5&columns=5"]:
                with self.subTest(path):
                    self.assertEqual(http_request("127.0.0.1", self.view.port, path, timeout=5)[0], 200)
        finally:
            for connection in stalled:
                connection.close()
        # Once they have gone, everyone is served again.
        self.assertTrue(wait_until(lambda: self.view.request("/api/status")[0] == 200))
        with EventStream(self.view) as events:
            self.assertEqual(events.next()["status"]["count"], total)

    def test_ten_pages_opened_at_once_from_one_address_all_load_whole(self):
        # Each as a browser loads it: its connections opened at once, the page
        # asked on one, its assets on all of them, each kept alive for the
        # next question (its first look at the readings), then its live stream.
        assets = ["/uPlot.min.css", "/style.css", "/uPlot.iife.min.js", "/axis_ticks.js", "/stream_worker.js",
                  "/app.js", "/api/status"]
        then = "/api/range?from=1&to=5&columns=5"
        expected = {path: self.view.request(path)[2] for path in ["/", then] + assets if path != "/api/status"}
        opened = threading.Barrier(10)
        failures = []
        streams = []

        def fetch(connection, path):
            connection.request("GET", path)
            answer = connection.getresponse()
            body = answer.read()
            if answer.status != 200 or body != expected.get(path, body):
                failures.append((path, answer.status, len(body)))

        def load(connection, path):
            try:
                fetch(connection, path)
                fetch(connection, then)
            except (OSError, http.client.HTTPException) as error:
                failures.append((path, repr(error)))

        def load_page():
            connections = [http.client.HTTPConnection("127.0.0.1", self.view.port, timeout=STEP_TIMEOUT_S)
                           for _ in assets]
            try:
                for connection in connections:
                    connection.connect()
                opened.wait()
                fetch(connections[0], "/")
                loaders = [threading.Thread(target=load, args=pair) for pair in zip(connections, assets)]
                for loader in loaders:
                    loader.start()
                for loader in loaders:
                    loader.join()
                streams.append(EventStream(self.view))
            except (OSError, http.client.HTTPException) as error:
                failures.append(("/", repr(error)))
            finally:
                for connection in connections:
                    connection.close()

        pages = [threading.Thread(target=load_page) for _ in range(10)]
        for page in pages:
            page.start()
        for page in pages:
            page.join()
        for stream in streams:
            stream.connection.close()
        self.assertEqual(failures, [])
        self.assertEqual(len(streams), 10)

    def test_clients_sending_their_request_a_byte_at_a_time_starve_no_one(self):
        for count in [64, 500]:
            with self.subTest(trickling=count):
                with TricklingClients(self.view.port, count) as trickling:
                    self.assertTrue(wait_until(lambda: trickling.rounds >= 2), "the clients never got going")
                    for _ in range(3):
                        status, _, body = http_request("127.0.0.1", self.view.port, "/api/status", timeout=5)
                        self.assertEqual(status, 200, body)
                        time.sleep(0.5)
        self.assertEqual(self.view.request("/api/status")[0], 200)

    def test_one_machine_trickling_closes_no_other_machines_connection(self):
        # A page's connection, idle between two requests, from 127.0.0.1; the
        # trickle from another address on the loopback network.
        kept = http.client.HTTPConnection("127.0.0.1", self.view.port, timeout=5)
        self.addCleanup(kept.close)
        for _ in range(2):
            kept.request("GET", "/api/status")
            answer = kept.getresponse()
            self.assertEqual((answer.status, answer.read()[:1]), (200, b"{"))
            with TricklingClients(self.view.port, 500, source="127.0.0.2") as trickling:
                self.assertTrue(wait_until(lambda: trickling.rounds >= 2), "the clients never got going")

    def test_a_connection_just_answered_is_not_closed_for_a_trickle_from_its_own_address(self):
        # A page's connection, kept alive and about to be asked on again, as
        # a browser does while it loads a page; the trickle, from the same
        # address, takes more places than there are meanwhile.
        kept = http.client.HTTPConnection("127.0.0.1", self.view.port, timeout=5)
        self.addCleanup(kept.close)
        kept.request("GET", "/api/status")
        answer = kept.getresponse()
        self.assertEqual((answer.status, answer.read()[:1]), (200, b"{"))
        with TricklingClients(self.view.port, 200):
            time.sleep(1)
            kept.request("GET", "/style.css")
            answer = kept.getresponse()
            self.assertEqual(answer.status, 200)
            self.assertEqual(answer.read(), self.view.request("/style.css")[2])


class TricklingClients:
    """`count` connections that each send a request head a byte every 2 s, as
    a hostile client does to hold a server's places; one that is closed on
    them connects again."""

    HEAD = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"a" * 200

    def __init__(self, port, count, source="127.0.0.1"):
        self.port = port
        self.count = count
        self.source = source
        self.rounds = 0
        self.stopping = threading.Event()
        self.connections = []
        self.thread = threading.Thread(target=self.run)

    def connect(self):
        connection = socket.create_connection(("127.0.0.1", self.port), timeout=STEP_TIMEOUT_S,
                                              source_address=(self.source, 0))
        connection.setblocking(False)
        return [connection, 0]

    def run(self):
        self.connections = [self.connect() for _ in range(self.count)]
        while not self.stopping.is_set():
            for entry in self.connections:
                connection, sent = entry
                try:
                    if connection.send(self.HEAD[sent % len(self.HEAD):][:1]) != 1:
                        raise ConnectionResetError
                    entry[1] = sent + 1
                except (BlockingIOError, InterruptedError):
                    pass
                except OSError:
                    connection.close()
                    entry[:] = self.connect()
            self.rounds += 1
            self.stopping.wait(2)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exception):
        self.stopping.set()
        self.thread.join()
        for connection, _ in self.connections:
            connection.close()


def read_to_end(connection):
    answer = b""
    try:
        while chunk := connection.recv(65536):
            answer += chunk
    except ConnectionResetError:
        pass
    return answer


def answers(port):
    try:
        return http_request("127.0.0.1", port, "/api/status", timeout=2)[0] == 200
    except OSError:
        return False


def wait_for_busy(port, host, path="/api/status"):
    """True once a further client asking for `path` is turned away with 503."""
    def refused():
        with socket.create_connection(("127.0.0.1", port), timeout=STEP_TIMEOUT_S) as connection:
            connection.sendall(f"GET {path} HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n\r\n".encode())
            answer = b""
            while b"\r\n\r\n" not in answer and (chunk := connection.recv(65536)):
                answer += chunk
            return answer.startswith(b"HTTP/1.1 503 ")

    return wait_until(refused, timeout=5)


class DescriptorsExhaustedTest(LogViewTestCase):
    def test_with_no_descriptor_left_it_waits_calmly_and_the_run_goes_on(self):
        self.write_log(reading_lines(SAMPLE))
        view = self.start_log_view(descriptors=24)
        view.wait_for_status(lambda s: s["count"] == len(SAMPLE))
        # A connection taken before the descriptors run out, to ask on meanwhile.
        kept = http.client.HTTPConnection(view.host, view.port, timeout=STEP_TIMEOUT_S)
        self.addCleanup(kept.close)

        def status_on_kept():
            kept.request("GET", "/api/status")
            return json.loads(kept.getresponse().read())

        self.assertEqual(status_on_kept()["run"], 1)
        pages = []
        try:
            for _ in range(30):  # more than it has descriptors for: the last wait to be accepted
                page = socket.create_connection((view.host, view.port), timeout=STEP_TIMEOUT_S)
                page.sendall(f"GET /events HTTP/1.1\r\nHost: {view.host}:{view.port}\r\n\r\n".encode())
                pages.append(page)
            short = wait_for("the log to be unreadable for want of descriptors", status_on_kept,
                             lambda s: "Too many open files" in s["notice"])
            self.assertEqual(short["state"], "waiting")
            used_before, started = cpu_seconds(view.process.pid), time.monotonic()
            time.sleep(2)
            used, elapsed = cpu_seconds(view.process.pid) - used_before, time.monotonic() - started
            self.assertLess(used, elapsed / 4, "log-view kept a core busy trying to accept")
        finally:
            for page in pages:
                page.close()
        back = view.wait_for_status(lambda s: s["state"] == "following")
        self.assertEqual((back["run"], back["count"], back["notice"]), (1, len(SAMPLE), ""))


def cpu_seconds(pid):
    """The processor time a process has used so far, user and system."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class CommandLineTest(LogViewTestCase):
    def run_log_view(self, *arguments):
        return subprocess.run([LOG_VIEW, *arguments], capture_output=True, text=True, timeout=STEP_TIMEOUT_S,
                              cwd=self.dir.path, stdin=subprocess.DEVNULL)

    def test_help(self):
        for flag in ["-h", "--help"]:
            with self.subTest(flag):
                result = self.run_log_view(flag)
                self.assertEqual(result.returncode, 0)
                self.assertTrue(result.stdout.startswith("Usage: log-view [options] [LOG]\n"))
                self.assertEqual(result.stderr, "")

    def test_version(self):
        result = self.run_log_view("--version")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"^log-view \d+\.\d+(\.\d+)*\n$")

    def test_wrong_usage(self):
        cases = [["--port"], ["--port", "http"], ["--port", "65536"], ["--port", "-1"], ["--bind"],
                 ["--bind", "localhost.example"], ["--frobnicate"], ["a.txt", "b.txt"]]
        said = {
            ("--port", "0", "--port", "0"): "log-view: --port is given twice\n",
            ("--port", "0", "a.txt", "--port", "1"): "log-view: --port is given twice\n",
            ("--bind", "127.0.0.1", "--bind", "127.0.0.1"): "log-view: --bind is given twice\n",
            ("--bind", "127.0.0.1", "--bind", "::1"): "log-view: --bind is given twice\n",
            ("",): "log-view: the log's name is empty\n",
            ("--", ""): "log-view: the log's name is empty\n",
        }
        for arguments in cases + [list(given) for given in said]:
            with self.subTest(arguments):
                result = self.run_log_view(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertTrue(result.stderr.startswith("log-view: "), result.stderr)
                self.assertIn("Usage: log-view", result.stderr)
                if tuple(arguments) in said:
                    self.assertTrue(result.stderr.startswith(said[tuple(arguments)] + "\n"), result.stderr)

    def test_an_ipv4_loopback_written_as_ipv6_is_this_machine_only(self):
        view = self.start_log_view("--bind", "::ffff:127.0.0.1")
        self.assertEqual(view.address, f"http://[::ffff:127.0.0.1]:{view.port}/")
        for host in ["::ffff:127.0.0.1", "127.0.0.1"]:
            self.assertEqual(http_request(host, view.port, "/api/status")[0], 200, host)
        status, error = view.stop()
        self.assertEqual(status, 0)
        self.assertNotIn("warning", error)

    def test_it_starts_with_its_standard_descriptors_open(self):
        # Started with some closed, as a shell's `>&-` starts it: its sockets
        # must not take their numbers and get its messages.
        for closed in [(0,), (1,), (2,), (1, 2), (0, 1, 2)]:
            with self.subTest(closed=closed):
                port = free_port()
                process = subprocess.Popen([LOG_VIEW, "--port", str(port), self.log], cwd=self.dir.path,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL,
                                           preexec_fn=lambda closed=closed: [os.close(fd) for fd in closed])
                try:
                    wait_for("log-view to answer", lambda: answers(port))
                    for fd in closed:
                        self.assertEqual(os.readlink(f"/proc/{process.pid}/fd/{fd}"), "/dev/null", fd)
                finally:
                    stop_process(process, signal.SIGINT)
                self.assertEqual(process.returncode, 0)

    def test_a_port_taken_is_a_clear_failure_and_never_shared(self):
        first = self.start_log_view()
        port = str(first.port)
        for taker in ["a second log-view", "a plain listener"]:
            with self.subTest(taker):
                holder = None
                if taker == "a plain listener":
                    holder = socket.socket()
                    holder.bind(("127.0.0.1", 0))
                    holder.listen()
                    port = str(holder.getsockname()[1])
                try:
                    result = self.run_log_view("--port", port, self.log)
                finally:
                    if holder:
                        holder.close()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertIn(f"log-view: port {port} on 127.0.0.1 is taken", result.stderr)
        self.assertEqual(first.request("/api/status")[0], 200)

    def test_address_is_the_first_line_and_ctrl_c_stops(self):
        port = free_port()
        view = LogView(self.log, "--port", str(port))
        self.assertEqual(view.address, f"http://127.0.0.1:{port}/")
        self.assertEqual(view.request("/")[0], 200)
        status, error = view.stop()
        self.assertEqual(status, 0)
        self.assertNotIn("warning", error)

    def test_an_address_beyond_this_machine_is_said_out_loud(self):
        # 192.0.2.1 is reserved for documentation: it is no address of this
        # machine, so the bind fails, after the warning and before any traffic.
        result = self.run_log_view("--bind", "192.0.2.1", "--port", "0", self.log)
        self.assertIn("log-view: warning: serving on 192.0.2.1, which other machines may reach", result.stderr)
        self.assertIn("log-view: cannot serve on 192.0.2.1", result.stderr)
        self.assertEqual(result.returncode, 1)


if __name__ == "__main__":
    unittest.main()
