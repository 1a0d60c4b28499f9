"""log-view on a lab network: reached by its PC's names, with a login, and
behind Debian's nginx with TLS and HTTP/2, in Debian's Chromium too.

The test runs in network, host-name and mount namespaces of its own
(unshare), where the PC is called labpc (labpc.lab.example in its own
/etc/hosts) and has the addresses 10.200.0.1 and 10.200.0.2 on the
namespace's own loopback device: no traffic leaves it. It starts itself in
them when run by hand (as root, as ctest runs it)."""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

LAB_ENVIRONMENT = "LOG_VIEW_LAB_NAMESPACE"
if __name__ == "__main__" and os.environ.get(LAB_ENVIRONMENT) != "inside":
    os.execvpe("unshare", ["unshare", "--net", "--uts", "--mount", "--", sys.executable, *sys.argv],
               dict(os.environ, **{LAB_ENVIRONMENT: "inside"}))

from log_view_kit import (CHROMIUM, LOG_VIEW, EventStream, LogViewTestCase, STEP_TIMEOUT_S,  # noqa: E402
                          TlsProxy, close_browser, http_request, new_browser, reading_lines, stop_process, wait_for,
                          wait_until)

NAME = "labpc"
QUALIFIED_NAME = "labpc.lab.example"
ADDRESS = "10.200.0.1"
OTHER_ADDRESS = "10.200.0.2"  # also this PC's
ALIAS = "lab-3.example.org"
PROMETHEUS = "/usr/bin/prometheus"
TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PROMETHEUS_CONFIG = os.path.join(TOP, "prometheus")
SAMPLE = [(2350, 42), (2345, 7), (0, 0), (1638300, 255), (2000, 100)]


def set_up_the_lab():
    """The namespace's loopback up with the PC's addresses, its host name,
    and an /etc/hosts of its own (bound over the real one in this mount
    namespace only) that qualifies the name."""
    assert os.environ.get(LAB_ENVIRONMENT) == "inside", "run only in the lab's own namespaces"
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    for address in (ADDRESS, OTHER_ADDRESS):
        subprocess.run(["ip", "address", "add", address + "/24", "dev", "lo"], check=True)
    socket.sethostname(NAME)
    hosts = tempfile.NamedTemporaryFile("w", prefix="log-view-lab-hosts-", delete=False)
    hosts.write(f"127.0.0.1 localhost\n::1 localhost\n{ADDRESS} {QUALIFIED_NAME} {NAME}\n{OTHER_ADDRESS} {ALIAS}\n")
    hosts.close()
    subprocess.run(["mount", "--bind", hosts.name, "/etc/hosts"], check=True)
    os.unlink(hosts.name)


def bearer(token):
    return {"Authorization": f"Bearer {token}"}


def token_file(folder, text, mode=0o600, name="token"):
    """A token file `name` in `folder` (a ScratchDir) holding `text`, with `mode`."""
    path = folder.file(name)
    with open(path, "w") as file:
        file.write(text)
    os.chmod(path, mode)
    return path


def get(address, port, path, headers=None, source=None):
    return http_request(address, port, path, headers=headers, source=source)


class NamesTest(LogViewTestCase):
    def test_a_request_names_this_pc_an_alias_or_the_address_bound(self):
        # Every address (IPv4 and IPv6 alike) or one: this PC's names and the
        # names added; its other address only when bound to every one.
        for bind in ["0.0.0.0", "::", ADDRESS]:
            with self.subTest(bind=bind):
                view = self.start_log_view("--bind", bind, "--allow-host", ALIAS, "--allow-host", "Bench.Example.org")
                port = view.port
                every = bind != ADDRESS
                printed = QUALIFIED_NAME if every else ADDRESS
                self.assertRegex(view.address, rf"^http://{printed}:{port}/\?token=[0-9a-f]{{48}}$")
                cases = [
                    (f"{NAME}:{port}", 200), (f"{QUALIFIED_NAME}:{port}", 200), (f"LabPC.Lab.Example:{port}", 200),
                    (f"{ADDRESS}:{port}", 200), (f"{ALIAS}:{port}", 200), (f"bench.example.org:{port}", 200),
                    (f"127.0.0.1:{port}", 200), (f"localhost:{port}", 200),
                    (f"{OTHER_ADDRESS}:{port}", 200 if every else 403),
                    (f"evil.example:{port}", 403), (f"{NAME}:{port + 1}", 403), (NAME, 403),
                    (f"{QUALIFIED_NAME}.evil.example:{port}", 403), (f"{NAME}.lab:{port}", 403),
                    (f"0.0.0.0:{port}", 403), (f"[::]:{port}", 403),
                ]
                for host, expected in cases:
                    status, _, body = get(ADDRESS, port, "/api/status", {"Host": host, **bearer(view.token)})
                    self.assertEqual(status, expected, host)
                    if expected == 403:
                        self.assertNotIn(b"following", body, host)
                view.stop()


class LoginTest(LogViewTestCase):
    def setUp(self):
        super().setUp()
        self.write_log(reading_lines(SAMPLE))

    def check_login(self, view, token):
        """What every route answers without the token, with a wrong one, and
        with it; and that log-view says it nowhere."""
        address = view.host
        host = {"Host": f"{address}:{view.port}"}
        wrong = token[:-1] + ("0" if token[-1] != "0" else "1")
        cookie = f"log_view_token_{view.port}"
        refused = [{}, bearer(wrong), bearer(token[:-1]), {"Authorization": f"Basic {token}"},
                   {"Cookie": f"{cookie}={wrong}"}, {"Cookie": f"log_view_token_{view.port + 1}={token}"}]
        for path in ["/", "/app.js", "/api/status", "/metrics", "/log.csv", "/events",
                     "/api/range?from=1&to=5&columns=5", f"/api/status?token={token}", f"/metrics?token={token}",
                     f"/?token={wrong}"]:
            for headers in refused:
                with self.subTest(path=path, headers=headers):
                    status, answer, body = get(address, view.port, path, {**host, **headers})
                    self.assertEqual(status, 401)
                    self.assertEqual(answer["WWW-Authenticate"], 'Bearer realm="log-view"')
                    self.assertIn(b"This log-view asks for a token.", body)
                    self.assertNotIn(token.encode(), body)
                    self.assertNotIn("Set-Cookie", answer)
        admitted = [bearer(token), {"Authorization": f"bearer  {token}"}, {"Cookie": f"a=1; {cookie}={token}; b=2"}]
        for path in ["/", "/api/status", "/metrics", "/log.csv"]:
            for headers in admitted:
                with self.subTest(path=path, headers=headers):
                    status, answer, body = get(address, view.port, path, {**host, **headers})
                    self.assertEqual(status, 200)
                    self.assertNotIn("Set-Cookie", answer)
        # The page's address with the token: the page, and the cookie that keeps it.
        status, answer, body = get(address, view.port, f"/?token={token}", host)
        self.assertEqual(status, 200)
        self.assertIn(b"<title>log-view</title>", body)
        self.assertEqual(answer["Set-Cookie"], f"{cookie}={token}; Path=/; HttpOnly; SameSite=Strict")
        self.assertEqual(get(address, view.port, "/log.csv", {**host, **bearer(token)})[2].count(b"\r\n"), 6)
        status, error = view.stop()
        self.assertEqual(status, 0)
        self.assertNotIn(token, error)

    def test_beyond_loopback_a_new_random_token_is_asked_for(self):
        tokens = set()
        for _ in range(2):
            view = self.start_log_view("--bind", ADDRESS)
            self.assertRegex(view.token, r"^[0-9a-f]{48}$")  # 192 bits
            tokens.add(view.token)
            self.check_login(view, view.token)
        self.assertEqual(len(tokens), 2)

    def test_a_token_file_keeps_the_token_across_restarts_and_asks_on_loopback_too(self):
        token = "Lab-token_1.of~the.bench"
        path = token_file(self.dir, f"  {token}\nignored second line\n")
        for bind in [ADDRESS, "127.0.0.1", ADDRESS]:
            with self.subTest(bind=bind):
                view = self.start_log_view("--bind", bind, "--token-file", path)
                self.assertEqual(view.address, f"http://{bind}:{view.port}/")  # the user knows it
                self.assertIsNone(view.token)
                self.check_login(view, token)

    def test_on_loopback_no_token_is_asked_for_unless_asked(self):
        view = self.start_log_view("--bind", "127.0.0.1")
        self.assertEqual(view.address, f"http://127.0.0.1:{view.port}/")
        self.assertEqual(view.request("/metrics")[0], 200)

    def test_a_token_file_others_may_read_or_no_token_in_it_is_refused(self):
        good = "0123456789abcdef"
        cases = [
            (good, 0o640, "others may read it (permissions 0640); chmod 600 it"),
            (good, 0o604, "others may read it (permissions 0604); chmod 600 it"),
            (good, 0o620, "others may read it (permissions 0620); chmod 600 it"),
            ("", 0o600, "cannot be read, or holds nothing"),
            ("\n" + good, 0o600, "its first line is no token"),
            (good[:-1], 0o600, "its first line is no token"),
            ("0123456789abcdef%", 0o600, "its first line is no token"),
            ("0123456789 abcdef", 0o600, "its first line is no token"),
        ]
        for text, mode, said in cases:
            with self.subTest(text=text, mode=oct(mode)):
                path = token_file(self.dir, text, mode)
                result = subprocess.run([LOG_VIEW, "--bind", ADDRESS, "--token-file", path, self.log],
                                        capture_output=True, text=True, timeout=STEP_TIMEOUT_S)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertIn(f"log-view: {path}: {said}", result.stderr)
                if text:
                    self.assertNotIn(text.strip(), result.stderr)
        missing = self.dir.file("no-such-token")
        result = subprocess.run([LOG_VIEW, "--token-file", missing, self.log], capture_output=True, text=True,
                                timeout=STEP_TIMEOUT_S)
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertIn(f"log-view: {missing}: No such file or directory", result.stderr)


def free_lab_port():
    with socket.socket() as probe:
        probe.bind((ADDRESS, 0))
        return probe.getsockname()[1]


class ProxyTest(LogViewTestCase):
    def setUp(self):
        super().setUp()
        self.write_log(reading_lines(SAMPLE))
        self.token = "lab-proxy-token-0123456789"
        path = token_file(self.dir, self.token + "\n")
        self.view = self.start_log_view("--trusted-proxy", "127.0.0.1", "--token-file", path)
        self.proxy = TlsProxy(self.dir.path, self.view.port, ADDRESS, free_lab_port(), QUALIFIED_NAME, NAME)
        self.addCleanup(self.proxy.stop)

    def test_browsers_get_http2_over_tls_and_a_secure_cookie(self):
        result = subprocess.run(["curl", "--silent", "--show-error", "--http2", "--cacert", self.proxy.certificate,
                                 "--output", "/dev/null", "--dump-header", "-", "--write-out", "%{http_version}",
                                 f"https://{QUALIFIED_NAME}:{self.proxy.port}/?token={self.token}"],
                                capture_output=True, text=True, timeout=STEP_TIMEOUT_S)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith("HTTP/2 200"), result.stdout)
        self.assertIn(f"set-cookie: log_view_token_{self.view.port}={self.token}; Path=/; HttpOnly; SameSite=Strict; "
                      "Secure\n", result.stdout)
        self.assertTrue(result.stdout.endswith("\n\n2"), result.stdout)
        # Neither log-view nor the proxy's log keeps the token.
        self.assertEqual(self.proxy.get("/metrics", bearer(self.token))[0], 200)
        self.assertEqual(self.proxy.get("/metrics")[0], 401)
        with open(self.proxy.access_log) as log:
            logged = log.read()
        self.assertIn('"GET / HTTP/2.0" 200', logged)
        self.assertNotIn(self.token, logged)
        self.assertNotIn(self.token, self.view.stop()[1])

    def test_the_name_the_browser_asked_for_is_checked_behind_the_proxy(self):
        cases = [(QUALIFIED_NAME, 200), (NAME, 200), ("evil.example", 403), (f"{QUALIFIED_NAME}.evil.example", 403)]
        for host, expected in cases:
            with self.subTest(host=host):
                status, _, _ = self.proxy.get("/api/status", {"Host": host, **bearer(self.token)})
                self.assertEqual(status, expected)

    def test_only_the_trusted_proxy_is_believed(self):
        # log-view on every address, the proxy's 127.0.0.1 trusted: a client
        # that sends the headers itself is held to its own Host.
        view = self.start_log_view("--bind", "0.0.0.0", "--trusted-proxy", "127.0.0.1")
        forged = {"Host": f"evil.example:{view.port}", "X-Forwarded-Host": QUALIFIED_NAME, **bearer(view.token)}
        self.assertEqual(get("127.0.0.1", view.port, "/api/status", forged)[0], 200)
        self.assertEqual(get(ADDRESS, view.port, "/api/status", forged, source=ADDRESS)[0], 403)
        self.assertEqual(get(ADDRESS, view.port, "/api/status", forged, source=OTHER_ADDRESS)[0], 403)
        # Two names from the proxy: which one counts is no one's guess.
        with socket.create_connection(("127.0.0.1", view.port), timeout=STEP_TIMEOUT_S) as connection:
            connection.sendall(f"GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:{view.port}\r\n"
                               f"X-Forwarded-Host: {NAME}\r\nX-Forwarded-Host: evil.example\r\n"
                               f"Authorization: Bearer {view.token}\r\nConnection: close\r\n\r\n".encode())
            answer = b"".join(iter(lambda: connection.recv(65536), b""))
        self.assertTrue(answer.startswith(b"HTTP/1.1 400 "), answer[:200])

    def test_the_proxys_connections_are_never_the_ones_closed_for_room(self):
        # log-view on every address, its trusted proxy 127.0.0.1. With every
        # place for a request taken by connections still sending theirs, a new
        # one makes room by closing one of the address that holds the most:
        # never the proxy's, which every client behind it shares, and which
        # passes a request on only once it has it whole.
        view = self.start_log_view("--bind", "0.0.0.0", "--trusted-proxy", "127.0.0.1")
        head = f"GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:{view.port}\r\nAuthorization: Bearer {view.token}\r\n"

        def connections(count, address, source):
            opened = [socket.create_connection((address, view.port), timeout=STEP_TIMEOUT_S,
                                               source_address=(source, 0)) for _ in range(count)]
            for connection in opened:
                self.addCleanup(connection.close)
                connection.sendall(head.encode())
            return opened

        def answer(connection):
            """The status line of the answer on `connection`; b"" when log-view closed it unanswered."""
            received = b""
            try:
                while b"\r\n" not in received:
                    piece = connection.recv(65536)
                    if not piece:
                        return b""
                    received += piece
            except ConnectionResetError:
                return b""
            return received.split(b"\r\n", 1)[0]

        requests = 128  # the places for a request (ClientPool::kMaxRequests)
        proxied = connections(100, "127.0.0.1", "127.0.0.1")
        others = connections(requests - len(proxied), ADDRESS, OTHER_ADDRESS)
        login = {"Host": f"{NAME}:{view.port}", **bearer(view.token)}
        self.assertEqual(get(ADDRESS, view.port, "/api/status", login, source=OTHER_ADDRESS)[0], 200)
        for connection in proxied + others:
            try:
                connection.sendall(b"X-Forwarded-For: 192.0.2.7\r\nConnection: close\r\n\r\n")
            except OSError:
                pass  # closed for room: its answer says so
        self.assertEqual([answer(connection) for connection in proxied], [b"HTTP/1.1 200 OK"] * len(proxied))
        self.assertEqual([answer(connection) for connection in others],
                         [b""] + [b"HTTP/1.1 200 OK"] * (len(others) - 1))

    def test_the_live_stream_comes_through_as_it_is_sent(self):
        # Each update reaches the browser while the stream is open: a proxy
        # that held them back to fill a buffer would pass on none of these.
        login = f"Authorization: Bearer {self.token}\r\n"
        with EventStream(None, self.proxy.connect(), QUALIFIED_NAME, login) as events:
            self.assertEqual(events.next()["status"]["count"], len(SAMPLE))
            for more in range(1, 4):
                self.write_log(reading_lines([(2100 + more, more)]), "a")
                self.assertTrue(wait_until(lambda: events.next()["status"]["count"] == len(SAMPLE) + more))

    def test_twenty_browsers_opening_the_page_at_once_all_load_it_whole(self):
        expected = self.proxy.get("/", bearer(self.token))[2]
        answers = [None] * 20

        def load(i):
            try:
                answers[i] = self.proxy.get("/", bearer(self.token))[::2]
            except OSError as error:
                answers[i] = error
        threads = [threading.Thread(target=load, args=(i,)) for i in range(len(answers))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(STEP_TIMEOUT_S * 2)
        self.assertEqual(answers, [(200, expected)] * len(answers))


class PrometheusTest(LogViewTestCase):
    def test_the_shipped_configuration_scrapes_by_host_name_with_the_token(self):
        token = "prometheus-lab-token-0123456789"
        # The name the shipped configuration's credentials_file gives, beside it.
        path = token_file(self.dir, token + "\n", name="log-view.token")
        self.write_log(reading_lines(SAMPLE))
        view = self.start_log_view("--bind", "0.0.0.0", "--token-file", path)
        # The shipped configuration with its lab lines taken out of their
        # comments, its targets this PC by its two names and by an alias it
        # was not told of, and one more job without the token.
        with open(os.path.join(PROMETHEUS_CONFIG, "prometheus.yml")) as shipped:
            config = shipped.read()
        commented = "".join(f"      # {line}\n" for line in ("- targets: [\"{}:8740\"]", "  labels:", "    board: {}"))
        for shipped_text, here in [
            ("scrape_interval: 5s", "scrape_interval: 1s"),
            ("    # authorization:\n    #   type: Bearer\n    #   credentials_file: log-view.token\n",
             "    authorization:\n      type: Bearer\n      credentials_file: log-view.token\n"),
            (commented.format("bench-1", "bench-1"), commented.format(NAME, "bench-1").replace("# ", "")
             .replace(":8740", f":{view.port}")),
            (commented.format("bench-2.lab.example.org", "bench-2"),
             commented.format(QUALIFIED_NAME, "bench-2").replace("# ", "").replace(":8740", f":{view.port}")),
            ('["127.0.0.1:8740"]', f'["{ALIAS}:{view.port}"]'),
        ]:
            self.assertIn(shipped_text, config)
            config = config.replace(shipped_text, here)
        config += f"  - job_name: no-token\n    static_configs:\n      - targets: ['{NAME}:{view.port}']\n"
        with open(self.dir.file("prometheus.yml"), "w") as out:
            out.write(config)
        shutil.copy(os.path.join(PROMETHEUS_CONFIG, "logview-alerts.yml"), self.dir.path)
        with open(self.dir.file("prometheus.out"), "w") as output:
            prometheus = subprocess.Popen([PROMETHEUS, "--config.file=" + self.dir.file("prometheus.yml"),
                                           "--storage.tsdb.path=" + self.dir.file("data"),
                                           f"--web.listen-address=127.0.0.1:{free_lab_port()}"],
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=output)
        self.addCleanup(stop_process, prometheus, signal.SIGTERM)

        def said():
            with open(self.dir.file("prometheus.out")) as output:
                return re.search(r'msg="Listening on" address=([\d.:]+)', output.read())
        listening = wait_for("Prometheus to listen", said)
        host, port = listening.group(1).rsplit(":", 1)

        def health():
            status, _, body = get(host, int(port), "/api/v1/targets?state=active")
            targets = json.loads(body)["data"]["activeTargets"] if status == 200 else []
            return sorted((target["labels"]["job"], target["labels"].get("board", ""), target["health"],
                           target["lastError"]) for target in targets)
        # The alias is no name of this PC's yet: refused (403) until log-view is told of it.
        wait_for("every target scraped once", health, lambda targets: len(targets) == 4 and all(
            target[2] != "unknown" for target in targets), timeout=STEP_TIMEOUT_S * 2)
        self.assertEqual(health(), [
            ("log-view", "bench-1", "up", ""), ("log-view", "bench-2", "up", ""),
            ("log-view", "desk", "down", "server returned HTTP status 403 Forbidden"),
            ("no-token", "", "down", "server returned HTTP status 401 Unauthorized")])


class BrowserLoginTest(LogViewTestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(os.access(CHROMIUM, os.X_OK), CHROMIUM)
        self.write_log(reading_lines(SAMPLE))

    def check_page(self, address, expected_url, cookie_name, secure, flags=()):
        driver = new_browser(extra_flags=flags)
        self.addCleanup(close_browser, driver)
        entries = driver.execute_script("return window.history.length")
        driver.get(address)
        wait_for("the page to show the log's readings", lambda: driver.find_element("id", "count").text,
                 lambda text: text == "5 readings")
        self.assertEqual(driver.current_url, expected_url)
        self.assertEqual(driver.execute_script("return document.cookie"), "")
        [cookie] = driver.get_cookies()
        self.assertEqual((cookie["name"], cookie["httpOnly"], cookie["sameSite"], cookie["secure"]),
                         (cookie_name, True, "Strict", secure))
        # One entry more, the page's: the address with the token was replaced, not followed by another.
        self.assertEqual(driver.execute_script("return window.history.length"), entries + 1)
        driver.refresh()
        wait_for("the page to show the log's readings again", lambda: driver.find_element("id", "count").text,
                 lambda text: text == "5 readings")
        return driver

    def test_the_page_takes_the_token_once_and_keeps_it_in_a_cookie(self):
        view = self.start_log_view("--bind", "0.0.0.0")
        page = f"http://{NAME}:{view.port}/"
        self.check_page(f"{page}?token={view.token}", page, f"log_view_token_{view.port}", False)
        # A browser without the token is told how to get in.
        driver = new_browser()
        self.addCleanup(close_browser, driver)
        driver.get(page)
        self.assertIn("This log-view asks for a token.", driver.find_element("tag name", "body").text)

    def test_an_open_page_that_a_new_token_shuts_out_says_how_to_get_in(self):
        view = self.start_log_view("--bind", "0.0.0.0")
        page = f"http://{NAME}:{view.port}/"
        driver = self.check_page(f"{page}?token={view.token}", page, f"log_view_token_{view.port}", False)
        view.stop()
        # Started again on its port with a new token: the page's cookie holds the last one.
        again = self.start_log_view("--bind", "0.0.0.0", "--port", str(view.port))
        self.assertNotEqual(again.token, view.token)
        wait_for("the page to say how to get in", lambda: driver.find_element("id", "connection"),
                 lambda element: element.is_displayed() and "asks for its token again" in element.text)

    def test_through_the_proxy_the_page_comes_over_http2(self):
        folder = self.dir.path
        path = token_file(self.dir, "browser-proxy-token-0123\n")
        view = self.start_log_view("--trusted-proxy", "127.0.0.1", "--token-file", path)
        proxy = TlsProxy(folder, view.port, ADDRESS, free_lab_port(), QUALIFIED_NAME, NAME)
        self.addCleanup(proxy.stop)
        page = f"https://{QUALIFIED_NAME}:{proxy.port}/"
        driver = self.check_page(f"{page}?token=browser-proxy-token-0123&x=1#top", f"{page}?x=1#top",
                                 f"log_view_token_{view.port}", True,
                                 flags=[f"--ignore-certificate-errors-spki-list={proxy.spki_hash()}"])
        protocol = driver.execute_script("return performance.getEntriesByType('navigation')[0].nextHopProtocol")
        self.assertEqual(protocol, "h2")


# What a browser's page shows once loaded: every script and style sheet it
# asked for, as the server sent it, the chart drawn, the count, and whether
# the page itself says it did not load whole.
READ_LOADED_PAGE = """
const drawn = () => {
  const chart = window.logView.chart();
  const canvas = chart.ctx.canvas;
  const box = chart.bbox;
  const pixels = chart.ctx.getImageData(box.left, box.top, box.width, box.height).data;
  const hex = getComputedStyle(document.documentElement).getPropertyValue("--temperature").trim();
  const rgb = [1, 3, 5].map(i => parseInt(hex.slice(i, i + 2), 16));
  let count = 0;
  for (let i = 0; i < pixels.length; i += 4) {
    if (rgb.every((c, k) => Math.abs(pixels[i + k] - c) < 40)) count++;
  }
  return count;
};
const path = name => new URL(name).pathname;
return {count: document.getElementById("count").textContent,
        failed: document.getElementById("page-failed") !== null,
        sheets: Array.from(document.styleSheets, sheet => [path(sheet.href), sheet.cssRules.length > 0]),
        assets: performance.getEntriesByType("resource").filter(entry => /[.](js|css)$/.test(path(entry.name)))
          .map(entry => [path(entry.name), entry.responseStatus, entry.decodedBodySize]).sort(),
        temperaturePixels: window.logView ? drawn() : 0};
"""


class ManyBrowsersTest(LogViewTestCase):
    """Browsers opening the page all at once, each in a thread of its own:
    every one loads it whole, through the proxy and straight from one
    address alike."""

    def setUp(self):
        super().setUp()
        self.assertTrue(os.access(CHROMIUM, os.X_OK), CHROMIUM)
        self.write_log(reading_lines(SAMPLE))

    def served(self, get_asset, names):
        """Each asset's size as the server sends it to one client alone."""
        sizes = {}
        for name in names:
            status, _, body = get_asset(name)
            self.assertEqual(status, 200, name)
            sizes[name] = len(body)
        return sizes

    def open_at_once(self, count, address, flags=()):
        """What `count` browsers, started and sent to `address` at once, each
        found on its page once it showed the log's readings (or the error
        that stopped it), and what each wrote to its console."""
        found = [None] * count
        drivers = [None] * count
        closing = threading.Lock()  # guards drivers against cleanup while threads still start them

        def open_one(i):
            try:
                driver = new_browser(extra_flags=flags)
                with closing:
                    drivers[i] = driver
                driver.get(address)
                wait_for("the page to show the log's readings", lambda: driver.find_element("id", "count").text,
                         lambda text: text == "5 readings", timeout=STEP_TIMEOUT_S * 3)
                page = driver.execute_script(READ_LOADED_PAGE)
                page["errors"] = [entry["message"] for entry in driver.get_log("browser")
                                  if entry["level"] == "SEVERE"]
                found[i] = page
            except Exception as error:  # whatever stopped it is this browser's answer
                found[i] = f"{type(error).__name__}: {error}"

        def close_all():
            with closing:
                for driver in drivers:
                    if driver is not None:
                        close_browser(driver)
        threads = [threading.Thread(target=open_one, args=(i,)) for i in range(count)]
        self.addCleanup(close_all)
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        return found

    def check_all_whole(self, found, sizes):
        whole = {"count": "5 readings", "failed": False,
                 "sheets": [["/uPlot.min.css", True], ["/style.css", True]],
                 "assets": sorted([name, 200, size] for name, size in sizes.items()), "errors": []}
        for i, page in enumerate(found):
            with self.subTest(browser=i):
                self.assertIsInstance(page, dict, page)
                self.assertGreater(page.pop("temperaturePixels"), 0, "the chart is not drawn")
                self.assertEqual(page, whole)

    # Every script and style sheet the page loads (the live stream's worker
    # is fetched by the browser's worker, not the page).
    ASSETS = ["/uPlot.min.css", "/style.css", "/uPlot.iife.min.js", "/app.js", "/axis_ticks.js", "/chart.js",
              "/figures.js", "/live_stream.js", "/page_state.js", "/picture.js", "/time_marks.js", "/zoom_input.js"]

    def test_twenty_browsers_at_once_through_the_proxy_all_load_the_page_whole(self):
        token = "many-browsers-token-0123456789"
        path = token_file(self.dir, token + "\n")
        view = self.start_log_view("--trusted-proxy", "127.0.0.1", "--token-file", path)
        proxy = TlsProxy(self.dir.path, view.port, ADDRESS, free_lab_port(), QUALIFIED_NAME, NAME)
        self.addCleanup(proxy.stop)
        sizes = self.served(lambda name: proxy.get(name, bearer(token)), self.ASSETS)
        found = self.open_at_once(20, f"https://{QUALIFIED_NAME}:{proxy.port}/?token={token}",
                                  [f"--ignore-certificate-errors-spki-list={proxy.spki_hash()}"])
        self.check_all_whole(found, sizes)

    def test_ten_browsers_at_once_from_one_address_all_load_the_page_whole(self):
        view = self.start_log_view("--bind", ADDRESS)
        login = {"Host": f"{NAME}:{view.port}", **bearer(view.token)}
        sizes = self.served(lambda name: get(ADDRESS, view.port, name, login), self.ASSETS)
        found = self.open_at_once(10, f"http://{NAME}:{view.port}/?token={view.token}")
        self.check_all_whole(found, sizes)


def setUpModule():
    set_up_the_lab()


if __name__ == "__main__":
    unittest.main()
