"""log-view over plain HTTP: the CSV and the range answers against the log
they come from, the command line, and every request a hostile page or client
could send."""

import http.client
import json
import random
import socket
import subprocess
import unittest

from log_view_kit import (LOG_VIEW, EventStream, LogView, LogViewTestCase, STEP_TIMEOUT_S, free_port, reading_lines,
                          wait_until)

SAMPLE = [(2350, 42), (2345, 7), (0, 0), (1638300, 255), (2000, 100)]


def expected_csv(readings):
    rows = "".join(f"{i},{t // 100}.{t % 100:02d},{v}\r\n" for i, (t, v) in enumerate(readings, start=1))
    return ("reading,temperature,value\r\n" + rows).encode()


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
        # A client that reads slowly: most of the CSV is still to come when the monitor starts again.
        client = socket.socket()
        client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        client.settimeout(STEP_TIMEOUT_S)
        client.connect((view.host, view.port))
        connection = http.client.HTTPConnection(view.host, view.port, timeout=STEP_TIMEOUT_S)
        connection.sock = client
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
            ("GET with a body", f"GET /api/status HTTP/1.1\r\n{host}Content-Length: 7\r\n\r\nignored", b" 200 "),
            ("GET with a chunked body",
             f"GET /api/status HTTP/1.1\r\n{host}Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
             b" 200 "),
        ]
        for name, request, expected in cases:
            with self.subTest(name):
                answer = self.raw_exchange((request + close).encode())
                self.assertTrue(answer.startswith(b"HTTP/1.1" + expected), answer[:200])
                self.assertEqual(answer.count(b"HTTP/1.1 "), 2, answer)
                self.assertIn(b"HTTP/1.1 404 ", answer)

    def test_unknown_paths_are_404_and_never_reach_the_file_system(self):
        paths = ["/log_fac.txt", "/../log_fac.txt", "/%2e%2e/log_fac.txt", "/app.js/../log_fac.txt",
                 "//etc/passwd", "/etc/passwd", "/index.html", "/api", "/api/status/", "/log.csv?x=1",
                 "/?file=log_fac.txt", "/" + "a" * 2000, "*"]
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
            answer = b""
            try:
                while chunk := connection.recv(65536):
                    answer += chunk
            except ConnectionResetError:
                pass
            return answer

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

    def test_a_stalled_client_holds_no_one_up_and_the_client_count_is_bounded(self):
        host = f"127.0.0.1:{self.view.port}"
        stalled = []
        try:
            # Pages that asked for the live stream and then read nothing.
            for _ in range(40):
                connection = socket.create_connection(("127.0.0.1", self.view.port))
                connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                connection.sendall(f"GET /events HTTP/1.1\r\nHost: {host}\r\n\r\n".encode())
                stalled.append(connection)
            more = [(2000 + i % 500, i % 256) for i in range(20_000)]
            self.write_log(reading_lines(more), mode="a")
            total = len(SAMPLE) + len(more)
            with EventStream(self.view) as events:
                self.assertTrue(wait_until(lambda: events.next()["status"]["count"] == total))
            self.assertEqual(self.view.status()["count"], total)
            # Then connections that never finish their request, up to the bound.
            for _ in range(24):
                connection = socket.create_connection(("127.0.0.1", self.view.port))
                connection.sendall(b"GET / HTTP/1.1\r\n")
                stalled.append(connection)
            self.assertTrue(wait_for_busy(self.view.port, host), "log-view took in more clients than it serves")
        finally:
            for connection in stalled:
                connection.close()
        # Once they have gone, everyone is served again.
        self.assertTrue(wait_until(lambda: self.view.request("/api/status")[0] == 200))


def wait_for_busy(port, host):
    """True once a further client is turned away with 503."""
    def refused():
        with socket.create_connection(("127.0.0.1", port), timeout=STEP_TIMEOUT_S) as connection:
            connection.sendall(f"GET /api/status HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n\r\n".encode())
            answer = b""
            while chunk := connection.recv(65536):
                answer += chunk
            return answer.startswith(b"HTTP/1.1 503 ")

    return wait_until(refused, timeout=5)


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
        for arguments in cases:
            with self.subTest(arguments):
                result = self.run_log_view(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertTrue(result.stderr.startswith("log-view: "), result.stderr)
                self.assertIn("Usage: log-view", result.stderr)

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
