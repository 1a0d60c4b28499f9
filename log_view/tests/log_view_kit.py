"""What the log-view tests share (the Prometheus one in prometheus/ too): the
real programs (log-view, board-sim, the monitor) started in scratch folders and
always stopped, waiting, plain HTTP requests, the readings of a log, and a
headless Chromium driven by chromium-driver."""

import base64
import hashlib
import http.client
import os
import shutil
import signal
import socket
import ssl
import subprocess
import tempfile
import time
import unittest
import urllib.parse

LOG_VIEW = os.environ.get("LOG_VIEW_EXE", "")
MONITOR = os.environ.get("MONITOR_EXE", "")
BOARD_SIM = os.environ.get("BOARD_SIM_EXE", "")
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
NGINX = "/usr/sbin/nginx"
NGINX_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "nginx", "log-view.conf")

# Long enough for any healthy step on a loaded machine, short enough that a
# hung program fails its test instead of hanging the suite.
STEP_TIMEOUT_S = 20.0


def wait_until(condition, timeout=STEP_TIMEOUT_S, interval=0.05):
    """The first true value `condition()` gives, or None after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


def stop_process(process, stop_signal, timeout=STEP_TIMEOUT_S):
    """Sends `stop_signal` to a process still running, and kills it should it
    not end within `timeout`."""
    if process.poll() is None:
        process.send_signal(stop_signal)
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_for(what, read, condition=bool, timeout=STEP_TIMEOUT_S, interval=0.05):
    """The first value of `read()` that meets `condition`; fails the test,
    naming `what` and the last value read, once `timeout` has passed."""
    last = None

    def met():
        nonlocal last
        last = read()
        return condition(last)

    if not wait_until(met, timeout, interval):
        raise AssertionError(f"gave up waiting for {what}; last: {last!r}")
    return last


def exchange(connection, path, method="GET", headers=None, body=None):
    """(status, headers, body bytes) of one request on `connection`, which it then closes."""
    try:
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    finally:
        connection.close()


def http_request(host, port, path, method="GET", headers=None, body=None, timeout=STEP_TIMEOUT_S, source=None):
    """(status, headers, body bytes) of one request on a fresh connection,
    from the address `source` when given."""
    return exchange(http.client.HTTPConnection(host, port, timeout=timeout,
                                               source_address=(source, 0) if source else None),
                    path, method, headers, body)


def reading_lines(readings, line_end="\n"):
    """The log lines of (hundredths, value) pairs, as the monitor writes them."""
    return "".join(f"{t // 100}.{t % 100:02d}{line_end}{v:3d}{line_end}" for t, v in readings)


def expected_csv(readings):
    """log-view's /log.csv of (hundredths, value) pairs, numbered from 1."""
    rows = "".join(f"{i},{t // 100}.{t % 100:02d},{v}\r\n" for i, (t, v) in enumerate(readings, start=1))
    return ("reading,temperature,value\r\n" + rows).encode()


def log_readings(text):
    """The whole readings in a log's text, as (temperature text, value) pairs."""
    lines = text.replace("\r\n", "\n").split("\n")
    complete = lines[:-1]  # the last piece has no line end yet
    return [(complete[i], int(complete[i + 1])) for i in range(0, len(complete) - 1, 2)]


class ScratchDir:
    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="log-view-test-")

    def file(self, name):
        return os.path.join(self.path, name)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class LogView:
    """The real log-view on `log`, on 127.0.0.1 and a free port unless
    `arguments` name one; `descriptors` limits how many it may hold open;
    `environment` is its environment, when not log-view's own."""

    def __init__(self, log, *arguments, cwd=None, command=None, descriptors=None, environment=None):
        argv = command or [LOG_VIEW]
        port = [] if "--port" in arguments else ["--port", "0"]  # an option given twice is wrong usage

        def limit():
            import resource
            resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))

        # A log's name is bytes, and log-view says it as they are: those that
        # are no UTF-8 come back as os.fsdecode gives them.
        self.process = subprocess.Popen(argv + [*port, *arguments, log], cwd=cwd, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=environment, text=True,
                                        errors="surrogateescape", preexec_fn=limit if descriptors else None)
        self.address = self.process.stdout.readline().strip()
        if not self.address.startswith("http://"):
            self.stop()
            raise AssertionError(f"log-view printed no address: {self.address!r} {self.process.stderr.read()!r}")
        # Where a login is asked for, the address carries a new token.
        place, _, query = self.address.partition("?")
        self.token = dict(urllib.parse.parse_qsl(query)).get("token")
        self.host, port = place[len("http://"):].rstrip("/").rsplit(":", 1)
        self.port = int(port)

    def request(self, path, method="GET", headers=None, body=None):
        """(status, headers, body bytes) of one request on a fresh connection."""
        return http_request(self.host, self.port, path, method, headers, body)

    def json(self, path):
        import json
        status, _, body = self.request(path)
        if status != 200:
            raise AssertionError(f"{path}: status {status}: {body!r}")
        return json.loads(body)

    def status(self):
        return self.json("/api/status")

    def wait_for_status(self, condition, timeout=STEP_TIMEOUT_S):
        """The first status that meets `condition`; fails the test on a timeout."""
        return wait_for("log-view's status to show what was awaited", self.status, condition, timeout)

    def stop(self):
        """Stops it as Ctrl+C does; returns (exit status, standard error)."""
        if self.process.stderr.closed:
            return self.process.returncode, self.error
        stop_process(self.process, signal.SIGINT)
        self.error = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode, self.error


class BoardAndMonitor:
    """board-sim generating readings, and the real monitor logging them in `folder`.

    The readings carry their decimal places in turn (board-sim's cycle), so
    that the page and the log are compared on every count of them, whole
    degrees too."""

    def __init__(self, folder, count, rate):
        link = os.path.join(folder, "com1")
        self.link = link
        self.board = subprocess.Popen([BOARD_SIM, "--link", link, "--count", str(count), "--rate", str(rate),
                                       "--decimals", "cycle"],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.board.stdout.readline()  # the device: the link is in place
        environment = dict(os.environ, COM1_DEVICE=link)
        self.monitor = subprocess.Popen([MONITOR], cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait(self):
        """Until the board has sent every reading and the monitor has ended."""
        self.monitor.wait(STEP_TIMEOUT_S * 3)
        self.board.wait(STEP_TIMEOUT_S)
        self.board.stdout.close()

    def stop(self):
        for process in (self.monitor, self.board):
            if process.poll() is None:
                process.kill()
                process.wait()
        if not self.board.stdout.closed:
            self.board.stdout.close()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def new_browser(width=1100, height=750, dark=False, extra_flags=()):
    """Debian's Chromium, headless, in a profile of its own, with `extra_flags` too."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    profile = tempfile.mkdtemp(prefix="log-view-chromium-")
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
             f"--window-size={width},{height}"]
    if dark:
        flags.append("--force-dark-mode")
    flags += extra_flags
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    for flag in flags:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.log_view_profile = profile
    return driver


def close_browser(driver):
    driver.quit()
    shutil.rmtree(driver.log_view_profile, ignore_errors=True)


class LogViewTestCase(unittest.TestCase):
    """A scratch folder per test, and whatever the test started stopped at its end."""

    def setUp(self):
        for name, path in (("log-view", LOG_VIEW),):
            self.assertTrue(path and os.access(path, os.X_OK), f"{name} not given (LOG_VIEW_EXE): {path!r}")
        self.dir = ScratchDir()
        self.addCleanup(self.dir.remove)
        self.log = self.dir.file("log_fac.txt")

    def start_log_view(self, *arguments, log=None, **options):
        view = LogView(log or self.log, *arguments, **options)
        self.addCleanup(view.stop)
        return view

    def write_log(self, text, mode="w"):
        with open(self.log, mode, newline="") as log:
            log.write(text)


class TlsProxy:
    """Debian's nginx with the shipped configuration (nginx/log-view.conf) in
    front of a log-view on 127.0.0.1, in `folder` as its prefix, on `address`
    and `port`, with a certificate made here for `name` (and `other_names`)."""

    def __init__(self, folder, log_view_port, address, port, name, *other_names):
        self.folder = folder
        self.address = address
        self.port = port
        self.name = name
        self.certificate = os.path.join(folder, "proxy.pem")
        key = os.path.join(folder, "proxy.key")
        names = ",".join(f"DNS:{each}" for each in (name, *other_names))
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", key, "-out", self.certificate, "-days", "2", "-subj", f"/CN={name}",
                        "-addext", f"subjectAltName={names}"], check=True, capture_output=True)
        with open(NGINX_CONFIG) as shipped:
            config = shipped.read()
        self.access_log = os.path.join(folder, "access.log")
        for shipped_text, here in [
            ("listen 443 ssl http2;", f"listen {address}:{port} ssl http2;"),
            ("listen [::]:443 ssl http2;", ""),
            ("server 127.0.0.1:8740;", f"server 127.0.0.1:{log_view_port};"),
            ("/etc/ssl/certs/log-view.pem", self.certificate),
            ("/etc/ssl/private/log-view.key", key),
            ("/var/log/nginx/log-view.access.log", self.access_log),
        ]:
            assert shipped_text in config, f"the shipped nginx configuration no longer says {shipped_text}"
            config = config.replace(shipped_text, here)
        with open(os.path.join(folder, "log-view.conf"), "w") as site:
            site.write(config)
        main = os.path.join(folder, "nginx.conf")
        with open(main, "w") as out:
            out.write(f"user root;\nworker_processes 1;\npid {folder}/nginx.pid;\nerror_log {folder}/error.log;\n"
                      "events {}\nhttp {\n"
                      f"  client_body_temp_path {folder}/body;\n  proxy_temp_path {folder}/proxy;\n"
                      f"  fastcgi_temp_path {folder}/fastcgi;\n  uwsgi_temp_path {folder}/uwsgi;\n"
                      f"  scgi_temp_path {folder}/scgi;\n  include {folder}/log-view.conf;\n}}\n")
        self.process = subprocess.Popen([NGINX, "-p", folder, "-c", main, "-g", "daemon off;"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        wait_for("nginx to listen", self.listening)

    def listening(self):
        if self.process.poll() is not None:
            raise AssertionError(f"nginx ended: {self.process.stdout.read()!r}")
        try:
            socket.create_connection((self.address, self.port), timeout=1).close()
            return True
        except OSError:
            return False

    def tls(self):
        context = ssl.create_default_context(cafile=self.certificate)
        context.set_alpn_protocols(["http/1.1"])
        return context

    def connect(self):
        """A TLS connection to it, by its name, as a browser's."""
        connection = socket.create_connection((self.address, self.port), timeout=STEP_TIMEOUT_S)
        return self.tls().wrap_socket(connection, server_hostname=self.name)

    def get(self, path, headers=None):
        """(status, headers, body) of a GET over a connection of its own."""
        connection = http.client.HTTPSConnection(self.name, self.port, timeout=STEP_TIMEOUT_S, context=self.tls())
        connection.sock = self.connect()  # to its address, whatever the name resolves to
        return exchange(connection, path, headers=headers)

    def spki_hash(self):
        """The certificate's public key as Chromium's
        --ignore-certificate-errors-spki-list names one it trusts."""
        key = subprocess.run(["openssl", "x509", "-pubkey", "-noout", "-in", self.certificate], check=True,
                             capture_output=True).stdout
        der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=key, check=True,
                             capture_output=True).stdout
        return base64.b64encode(hashlib.sha256(der).digest()).decode()

    def stop(self):
        stop_process(self.process, signal.SIGTERM)
        self.process.stdout.close()


class EventStream:
    """A page's live connection (/events), read as the page's EventSource does."""

    def __init__(self, view, connection=None, host=None, headers=""):
        """On a connection of its own to `view`, or on `connection` (a proxy's)
        asking for `host`; `headers` are lines to add, each ending in CR LF."""
        self.connection = connection or socket.create_connection((view.host, view.port), timeout=STEP_TIMEOUT_S)
        host = host or f"{view.host}:{view.port}"
        # HTTP/1.0: a proxy then passes the stream on as it is, without chunks of its own.
        self.connection.sendall(f"GET /events HTTP/1.0\r\nHost: {host}\r\n{headers}\r\n".encode())
        self.buffer = b""
        header = self._until(b"\r\n\r\n")
        if not header.startswith(b"HTTP/1.1 200 ") or b"text/event-stream" not in header:
            raise AssertionError(f"not an event stream: {header!r}")

    def _until(self, separator):
        while separator not in self.buffer:
            chunk = self.connection.recv(65536)
            if not chunk:
                raise AssertionError("the event stream ended")
            self.buffer += chunk
        piece, self.buffer = self.buffer.split(separator, 1)
        return piece

    def next(self):
        """The next update (its JSON), skipping comments, the reconnect advice and
        events of another type (the keep-alive), as the page's onmessage does."""
        import json
        while True:
            event = self._until(b"\n\n")
            lines = event.split(b"\n")
            data = [line[len(b"data: "):] for line in lines if line.startswith(b"data: ")]
            typed = any(line.startswith(b"event:") for line in lines)
            if data and not typed:
                return json.loads(b"\n".join(data))

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.connection.close()


def png_pixels(png):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG, such as Chromium's screenshots."""
    import struct
    import zlib

    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, data, width, height, channels = 8, b"", 0, 0, 0
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "an unexpected kind of PNG"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            data += body
    raw = zlib.decompress(data)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows
