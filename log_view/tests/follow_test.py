"""log-view following a log as it changes: lines arriving in pieces, the log
emptied, removed, replaced, missing at the start, and lines that are no
readings. Seen through its status and its live event stream."""

import json
import os
import subprocess
import threading
import time
import unittest

from log_view_kit import (MONITOR, STEP_TIMEOUT_S, BoardAndMonitor, EventStream, LogViewTestCase, expected_csv,
                          reading_lines)


class FollowTest(LogViewTestCase):
    def test_readings_arriving_in_pieces_count_only_once_whole(self):
        # (what the monitor has written so far, readings whole by then). A
        # whole value line counts before its line end, which can be all that
        # follows it, and the line end then adds nothing.
        cases = {
            "LF": [("23.", 0), ("50\n", 0), (" 4", 0), ("2", 1), ("\n", 1), ("19.05\n  7\n2", 2)],
            "CR LF": [("23.", 0), ("50\r", 0), ("\n", 0), (" 4", 0), ("2\r", 1), ("\n", 1),
                      ("19.05\r\n  7\r\n2", 2)],
            # A hole's NUL bytes before the carriage return, the line end
            # written after a look: the reading counts once, and nothing is
            # refused.
            "CR LF after NULs": [("23.50\r\n 42\0", 1), ("\r\n", 1), ("19.05\0\r\n  7\0\0", 2),
                                 ("\r\n2", 2)],
        }
        for name, pieces in cases.items():
            with self.subTest(name):
                self.write_log("")
                view = self.start_log_view()
                view.wait_for_status(lambda s: s["state"] == "following")
                for piece, expected in pieces:
                    self.write_log(piece, mode="a")
                    view.wait_for_status(lambda s: s["count"] >= expected)
                    time.sleep(0.15)  # past the looks that could have seen the piece
                    status = view.status()
                    self.assertEqual(status["count"], expected, repr(piece))
                    self.assertEqual(status["problems"], 0, status["lastProblem"])
                self.assertEqual(status["latest"], {"temperature": 19.05, "value": 7})
                self.assertEqual(status["temperature"], {"min": 19.05, "mean": 21.28, "max": 23.5})
                view.stop()

    def test_an_emptied_log_starts_a_new_run(self):
        self.write_log(reading_lines([(2100, 1), (2200, 2), (2300, 3)]))
        view = self.start_log_view()
        first = view.wait_for_status(lambda s: s["count"] == 3)
        self.assertEqual((first["run"], first["notice"]), (1, ""))
        self.write_log("")
        emptied = view.wait_for_status(lambda s: s["run"] == 2)
        self.assertEqual((emptied["count"], emptied["latest"]), (0, None))
        self.assertEqual(emptied["notice"], "The log was emptied: a new run.")
        self.write_log(reading_lines([(2500, 9)]), mode="a")
        again = view.wait_for_status(lambda s: s["count"] == 1)
        self.assertEqual((again["run"], again["latest"]), (2, {"temperature": 25.0, "value": 9}))
        self.assertEqual(view.request("/log.csv")[2], b"reading,temperature,value\r\n1,25.00,9\r\n")

    def test_a_log_emptied_and_rewritten_between_looks_is_a_new_run(self):
        # A monitor restarted at once writes its first lines before log-view's
        # next look; the log may then be shorter or longer than before.
        cases = {
            "shorter": [(3000, 200)],
            "longer": [(3000 + i, i) for i in range(80)],
            # A steady board, or a simulated one started again alike: the
            # first lines (its first 64 bytes and more) are as they were.
            "longer, starting alike": [(2100 + i, i) for i in range(10)] + [(3000 + i, i) for i in range(80)],
        }
        for name, rewritten in cases.items():
            with self.subTest(name):
                self.write_log(reading_lines([(2100 + i, i) for i in range(50)]))
                view = self.start_log_view()
                view.wait_for_status(lambda s: s["count"] == 50)
                self.write_log(reading_lines(rewritten))
                status = view.wait_for_status(lambda s: s["run"] == 2 and s["count"] == len(rewritten))
                self.assertEqual(status["latest"], {"temperature": rewritten[-1][0] / 100, "value": rewritten[-1][1]})
                self.assertEqual(status["notice"], "The log was emptied: a new run.")
                expected = "".join(f"{i},{t // 100}.{t % 100:02d},{v}\r\n" for i, (t, v) in enumerate(rewritten, 1))
                self.assertEqual(view.request("/log.csv")[2].decode(), "reading,temperature,value\r\n" + expected)
                view.stop()

    def test_a_second_monitor_in_the_folder_empties_the_log_and_the_running_one_starts_it_again(self):
        run = BoardAndMonitor(self.dir.path, count=300, rate=150)
        self.addCleanup(run.stop)
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] >= 30)
        second = subprocess.run([MONITOR], cwd=self.dir.path, env=dict(os.environ, COM1_DEVICE=run.link),
                                capture_output=True, timeout=STEP_TIMEOUT_S)
        self.assertEqual(second.stdout, b"Eroare la initializarea portului COM1 ! \n\n\n")
        run.wait()
        with open(self.log, "rb") as log:
            text = log.read()
        self.assertNotIn(b"\0", text)
        lines = text.decode().split("\n")
        self.assertEqual(lines[-1], "")  # the log ends with a whole line
        if lines and len(lines[0]) == 3:
            lines = lines[1:]  # the emptying came between a temperature line and its value line
        readings = [(lines[i], int(lines[i + 1])) for i in range(0, len(lines) - 1, 2)]
        self.assertGreater(len(readings), 0)
        status = view.wait_for_status(lambda s: s["count"] == len(readings))
        self.assertEqual((status["run"], status["notice"]), (2, "The log was emptied: a new run."))
        self.assertEqual((status["problems"], status["lastProblem"]), (0, None))
        rows = "".join(f"{i},{t},{v}\r\n" for i, (t, v) in enumerate(readings, 1))
        self.assertEqual(view.request("/log.csv")[2].decode(), "reading,temperature,value\r\n" + rows)

    def test_a_missing_log_is_waited_for_and_a_removed_one_noticed(self):
        view = self.start_log_view()
        waiting = view.wait_for_status(lambda s: s["state"] == "waiting")
        self.assertEqual((waiting["run"], waiting["count"], waiting["notice"]), (0, 0, ""))
        self.write_log(reading_lines([(2000, 5)]))
        found = view.wait_for_status(lambda s: s["count"] == 1)
        self.assertEqual((found["state"], found["run"], found["notice"]), ("following", 1, ""))
        os.remove(self.log)
        removed = view.wait_for_status(lambda s: s["state"] == "waiting")
        self.assertEqual(removed["notice"], "The log was removed: waiting for it to appear again.")
        self.write_log(reading_lines([(2400, 6), (2410, 7)]))
        back = view.wait_for_status(lambda s: s["state"] == "following" and s["count"] == 2)
        self.assertEqual((back["run"], back["notice"]), (2, "The log is back: a new run."))

    def test_a_log_that_cannot_be_read_is_waited_for_and_said_so(self):
        cases = {
            "a folder": (os.mkdir, os.rmdir, "is a folder, not a log"),
            "a FIFO": (os.mkfifo, os.remove, "is not a regular file"),
            "a link to itself": (lambda path: os.symlink(path, path), os.remove,
                                 "cannot be opened (Too many levels of symbolic links)"),
        }
        for number, (name, (make, remove, why)) in enumerate(cases.items()):
            with self.subTest(name):
                self.log = self.dir.file(f"log{number}.txt")
                make(self.log)
                view = self.start_log_view()
                waiting = view.wait_for_status(lambda s: s["state"] == "waiting")
                self.assertEqual((waiting["run"], waiting["count"]), (0, 0))
                self.assertEqual(waiting["notice"], f"{self.log} {why}: waiting until it is a log that can be read.")
                if name == "a FIFO":
                    self.assert_never_opened(self.log)
                remove(self.log)
                gone = view.wait_for_status(lambda s: s["notice"] != waiting["notice"])
                self.assertEqual((gone["state"], gone["notice"]), ("waiting", ""))
                self.write_log(reading_lines([(2000, 5)]))
                found = view.wait_for_status(lambda s: s["count"] == 1)
                self.assertEqual((found["state"], found["run"], found["notice"]), ("following", 1, ""))
                view.stop()

    def test_a_name_outside_ascii_reads_as_itself_in_the_status_and_its_notices(self):
        # UTF-8 comes through as it is; each byte that is no UTF-8 (a name
        # from a Windows code page) as the character of its number.
        cases = {
            "French": ("données/température.txt".encode(), "données/température.txt"),
            "Romanian": ("Măsurători ș ț/log_fac.txt".encode(), "Măsurători ș ț/log_fac.txt"),
            "ISO 8859-1": (b"donn\xe9es 8859/temp\xe9rature.txt", "données 8859/température.txt"),
        }
        for name, (relative, shown) in cases.items():
            with self.subTest(name):
                log = os.path.join(os.fsencode(self.dir.path), relative)
                shown = os.path.join(self.dir.path, shown)
                os.makedirs(log)
                view = self.start_log_view(log=log)
                waiting = view.wait_for_status(lambda s: s["notice"])
                self.assertEqual((waiting["log"], waiting["notice"]),
                                 (shown,
                                  f"{shown} is a folder, not a log: waiting until it is a log that can be read."))
                os.rmdir(log)
                with open(log, "w") as text:
                    text.write(reading_lines([(2150, 7)]))
                found = view.wait_for_status(lambda s: s["count"] == 1)
                self.assertEqual((found["log"], found["state"], found["notice"]), (shown, "following", ""))
                _, error = view.stop()
                self.assertIn(f"log-view: following {os.fsdecode(log)} (Ctrl+C stops)", error)

    def assert_never_opened(self, fifo):
        """What is no regular file must not even be opened (a serial device
        would have its DTR line raised, resetting the board). A FIFO shows it:
        a writer's open returns only once a reader opens it too."""
        opened = threading.Event()

        def open_for_writing():
            os.close(os.open(fifo, os.O_WRONLY))
            opened.set()
        writer = threading.Thread(target=open_for_writing)
        writer.start()
        # log-view looks at the log every 50 ms: 20 looks.
        self.assertFalse(opened.wait(1.0), "log-view opened the FIFO")
        os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))  # lets the writer go
        writer.join()

    def test_a_replaced_log_is_noticed(self):
        self.write_log(reading_lines([(2000, 5), (2001, 6)]))
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == 2)
        replacement = self.dir.file("new.txt")
        with open(replacement, "w") as new:
            new.write(reading_lines([(3100, 1), (3200, 2), (3300, 3)]))
        os.replace(replacement, self.log)
        status = view.wait_for_status(lambda s: s["run"] == 2 and s["count"] == 3)
        self.assertEqual(status["notice"], "The log was replaced by another file: a new run.")

    def test_lines_that_are_no_readings_are_reported_and_skipped(self):
        good = [(2000, 1), (2100, 2)]
        cases = [
            ("words", "abc\n", 'line 5: not a reading line: "abc"'),
            ("a value where a temperature belongs", " 42\n",
             'line 5: expected a temperature line, found a value: " 42"'),
            ("a binary line", "\x01\x02\x7f\n", 'line 5: not a reading line: "\\x01\\x02\\x7f"'),
            ("a line of 100 KB", "9" * 100_000 + "\n", "line 5: not a reading line: \"9999"),
            # Long lines whose starts, all that is kept of them, look like a temperature.
            ("a long line starting like a temperature", "0" * 60 + "1.50" + "x" * 40 + "\n",
             "line 5: not a reading line: \"0000"),
            ("a longer line starting like a temperature", "0" * 252 + "1.50" + "x\n",
             "line 5: not a reading line: \"0000"),
        ]
        for name, bad, message in cases:
            with self.subTest(name):
                self.write_log(reading_lines(good) + bad + reading_lines([(2200, 3)]))
                view = self.start_log_view()
                status = view.wait_for_status(lambda s: s["count"] == 3)
                self.assertEqual(status["problems"], 1)
                self.assertEqual(status["lastProblem"]["line"], 5)
                self.assertTrue(f"line 5: {status['lastProblem']['message']}".startswith(message),
                                status["lastProblem"])
                self.assertLess(len(status["lastProblem"]["message"]), 200)
                self.write_log(reading_lines([(2300, 4)]), mode="a")
                self.assertEqual(view.wait_for_status(lambda s: s["count"] == 4)["latest"],
                                 {"temperature": 23.0, "value": 4})
                view.stop()

    def test_a_page_hears_every_reading_in_order(self):
        self.write_log(reading_lines([(2000, 0)]))
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == 1)
        with EventStream(view) as events:
            heard = []
            first = events.next()
            heard += zip(first["tail"]["reading"], first["tail"]["temperature"], first["tail"]["value"])
            for step in range(1, 6):
                self.write_log(reading_lines([(2000 + step * 10 + i, step) for i in range(step)]), mode="a")
                expected = 1 + sum(range(1, step + 1))
                while len(heard) < expected:
                    update = events.next()
                    tail = update["tail"]
                    heard += zip(tail["reading"], tail["temperature"], tail["value"])
                self.assertEqual(update["status"]["count"], expected)
        self.assertEqual([number for number, _, _ in heard], list(range(1, len(heard) + 1)))
        readings = [(2000, 0)] + [(2000 + step * 10 + i, step) for step in range(1, 6) for i in range(step)]
        self.assertEqual([(round(t * 100), v) for _, t, v in heard], readings)

    def test_a_value_line_not_ended_yet_at_a_block_edge_leaves_every_reading_readable(self):
        # The 512th reading's value line is there when log-view first looks,
        # its line end only later; the readings around it are read back from
        # the log once newer ones have taken their place in memory.
        readings = [(2000 + i % 700, i % 256) for i in range(10_512)]
        self.write_log(reading_lines(readings[:512])[:-1])
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["count"] == 512)
        self.write_log("\n" + reading_lines(readings[512:]), mode="a")
        view.wait_for_status(lambda s: s["count"] == len(readings))
        status, _, body = view.request("/api/range?from=1&to=1024&columns=8192")
        self.assertEqual(status, 200, body)
        zoom = json.loads(body)
        self.assertTrue(zoom["every"])
        self.assertEqual(list(zip(zoom["temperature"], zoom["value"])), [(t / 100, v) for t, v in readings[:1024]])
        self.assertEqual(view.request("/log.csv")[2], expected_csv(readings))

    def test_a_long_log_is_read_whole_with_as_many_threads_as_can_be_had(self):
        # Long enough to be read on every core. log-view is given no thread
        # at all, then one more at a time up to three beyond those it starts
        # with (the shim refuses the rest): the read-back workers', the
        # history's and the zoom's, whose columns are read on threads of
        # their own too. Whatever it is refused, it answers the same.
        shim = os.environ.get("LOG_VIEW_THREAD_REFUSAL", "")
        self.assertTrue(os.path.isfile(shim), f"the thread refusal shim not given (LOG_VIEW_THREAD_REFUSAL): {shim!r}")
        short = self.dir.file("short.txt")
        with open(short, "w") as log:
            log.write(reading_lines([(2000, 1)]))
        view = self.start_log_view(log=short)
        view.wait_for_status(lambda s: s["count"] == 1)
        threads_at_start = len(os.listdir(f"/proc/{view.process.pid}/task")) - 1
        view.stop()
        block = [(1500 + (i * 37) % 2000, i % 256) for i in range(1000)]
        blocks = 3400
        self.write_log(reading_lines(block) * blocks)
        count = blocks * len(block)
        zoom = f"/api/range?from=1&to={count}&columns=1600"
        view = self.start_log_view()
        view.wait_for_status(lambda s: s["history"]["done"] and s["count"] == count, timeout=60)
        every_thread = view.json(zoom)
        view.stop()
        for allowed in range(threads_at_start + 4):
            with self.subTest(threads_allowed=allowed):
                # ASan, in a sanitized build, would refuse to run after a library preloaded before it.
                options = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
                view = self.start_log_view(environment=dict(os.environ, LD_PRELOAD=shim, ASAN_OPTIONS=options,
                                                            LOG_VIEW_TEST_THREADS=str(allowed)))
                view.wait_for_status(lambda s: s["history"]["done"] and s["count"] == count, timeout=60)
                self.assertEqual(view.json(zoom), every_thread)
                status, error = view.stop()
                self.assertEqual(status, 0, error)
                self.assertNotIn("terminate", error)

    def test_a_long_log_is_served_at_once_and_followed_while_its_history_is_read(self):
        # Long enough to be read on every core, ending inside a reading; the
        # monitor writes on meanwhile.
        block = [(1500 + (i * 37) % 2000, i % 256) for i in range(10_000)]
        blocks = 600
        spike_block = 345
        text = reading_lines(block)
        spiked = reading_lines([(9999, 255)] + block[1:])
        with open(self.log, "w", newline="") as log:
            for b in range(blocks):
                log.write(spiked if b == spike_block else text)
            log.write("22.22\n")
        total_bytes = os.path.getsize(self.log)
        view = self.start_log_view()
        first = view.status()
        self.assertEqual(set(first["history"]), {"bytesRead", "bytesTotal", "done"})
        more = [(2000 + i, i % 256) for i in range(3000)]
        self.write_log(" 17\n" + reading_lines(more[:1000]), mode="a")
        seen = [first]
        for start in range(1000, 3000, 1000):
            seen.append(view.status())
            self.write_log(reading_lines(more[start:start + 1000]), mode="a")
            time.sleep(0.01)
        count = blocks * len(block) + 1 + len(more)
        last = view.wait_for_status(lambda s: s["history"]["done"] and s["count"] == count)
        for status in seen:
            history = status["history"]
            if not history["done"]:
                self.assertEqual(history["bytesTotal"], total_bytes)
                self.assertLessEqual(history["bytesRead"], total_bytes)
        self.assertEqual([s["history"]["bytesRead"] for s in seen], sorted(s["history"]["bytesRead"] for s in seen))
        self.assertEqual(last["history"]["bytesRead"], os.path.getsize(self.log))
        self.assertEqual(last["latest"], {"temperature": 49.99, "value": 2999 % 256})
        self.assertEqual(last["temperature"]["max"], 99.99)
        # The reading cut at the history's end, and those written after it.
        tail = view.json(f"/api/range?from={count - 3000}&to={count}&columns=1600")
        self.assertTrue(tail["every"])
        self.assertEqual(list(zip(tail["temperature"], tail["value"])),
                         [(22.22, 17)] + [(t / 100, v) for t, v in more])
        # The spike, one reading in six million, in the whole run's view.
        whole = view.json(f"/api/range?from=1&to={count}&columns=1600")
        spike = whole["temperature"].index(99.99)
        self.assertEqual((whole["reading"][spike], whole["value"][spike]), (spike_block * len(block) + 1, 255))


if __name__ == "__main__":
    unittest.main()
