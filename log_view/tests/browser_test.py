"""The page in Debian's headless Chromium, served by the real log-view, with
the real monitor writing the log from board-sim: what a person watching the
board sees."""

import os
import signal
import time
import unittest

from log_view_kit import (BOARD_SIM, MONITOR, BoardAndMonitor, LogView, LogViewTestCase, close_browser, free_port,
                          log_readings, new_browser, png_pixels, reading_lines, wait_for)

# What the page shows, read in one go so that the figures belong together.
READ_PAGE = """
const text = id => document.getElementById(id).textContent;
const shown = id => !document.getElementById(id).hidden;
const chart = window.logView.chart();
return {count: text("count"), temperature: text("latest-temperature"), value: text("latest-value"),
        min: text("min"), mean: text("mean"), max: text("max"), view: text("view"),
        notice: shown("notice") ? text("notice") : null, problem: shown("problem") ? text("problem") : null,
        connectionLost: shown("connection"), readings: Array.from(chart.data[0]),
        temperatures: Array.from(chart.data[1]), values: Array.from(chart.data[2])};
"""


def count_text(count):
    return f"{count:,} reading" + ("" if count == 1 else "s")


class BrowserTest(LogViewTestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = new_browser()

    @classmethod
    def tearDownClass(cls):
        close_browser(cls.browser)

    def setUp(self):
        super().setUp()
        for name, path in (("monitor", MONITOR), ("board-sim", BOARD_SIM)):
            self.assertTrue(path and os.access(path, os.X_OK), f"{name} not given: {path!r}")
        self.browser.set_window_size(1100, 750)
        self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        self.browser.get_log("browser")  # what earlier tests left

    def tearDown(self):
        problems = [entry for entry in self.browser.get_log("browser") if entry["level"] == "SEVERE"
                    and "/events" not in entry["message"]]  # a stream cut when log-view stops is expected
        self.assertEqual(problems, [], "the page reported errors")

    def logged(self):
        # The page may be read before a slow monitor (under the sanitizers, say)
        # has even made its log: nothing logged yet is then nothing at all.
        try:
            with open(self.log) as log:
                return log_readings(log.read())
        except FileNotFoundError:
            return []

    def page(self):
        return self.browser.execute_script(READ_PAGE)

    def wait_for_page(self, condition, timeout=20):
        return wait_for("the page to show what was awaited", self.page, condition, timeout)

    def open_page(self, view):
        self.browser.get(view.address)
        # Until log-view is heard, the page says it is loading.
        return self.wait_for_page(lambda p: p["count"] not in ("0 readings", "Loading\u2026") or p["notice"])

    def test_the_page_follows_the_monitor_as_the_log_grows(self):
        view = self.start_log_view()
        waiting = self.open_page(view)
        self.assertEqual(waiting["notice"], f"Waiting for {self.log} to appear\u2026")
        total = 80
        run = BoardAndMonitor(self.dir.path, count=total, rate=25)
        self.addCleanup(run.stop)
        samples = 0
        while run.monitor.poll() is None:
            page = self.page()
            log = self.logged()
            shown = int(page["count"].split()[0].replace(",", ""))
            self.assertLessEqual(shown, len(log))
            if shown > 0:
                samples += 1
                self.assertEqual((page["temperature"], page["value"]),
                                 (log[shown - 1][0], str(log[shown - 1][1])), page)
                self.assertEqual(page["readings"][-1], shown)
            time.sleep(0.2)
        run.wait()
        self.assertGreater(samples, 3, "the page never showed the log while it grew")
        log = self.logged()
        self.assertEqual(len(log), total)
        page = self.wait_for_page(lambda p: p["count"] == count_text(total))
        self.assertEqual((page["temperature"], page["value"]), (log[-1][0], str(log[-1][1])))
        temperatures = [float(t) for t, _ in log]
        self.assertEqual((page["min"], page["max"]), (f"{min(temperatures):.2f}", f"{max(temperatures):.2f}"))
        self.assertEqual(page["readings"], list(range(1, total + 1)))
        self.assertEqual(page["temperatures"], temperatures)
        self.assertEqual(page["values"], [v for _, v in log])
        self.assertIsNone(page["problem"])

    def test_an_emptied_log_starts_a_new_run_on_the_page(self):
        first = BoardAndMonitor(self.dir.path, count=30, rate=0)
        self.addCleanup(first.stop)
        first.wait()
        view = self.start_log_view()
        self.open_page(view)
        self.wait_for_page(lambda p: p["count"] == count_text(30))
        second = BoardAndMonitor(self.dir.path, count=12, rate=40)  # the monitor empties the log as it starts
        self.addCleanup(second.stop)
        second.wait()
        page = self.wait_for_page(lambda p: p["count"] == count_text(12))
        self.assertEqual(page["notice"], "The log was emptied: a new run.")
        log = self.logged()
        self.assertEqual(page["readings"], list(range(1, 13)))
        self.assertEqual(page["temperatures"], [float(t) for t, _ in log])

    def test_a_line_that_is_no_reading_shows_its_message(self):
        self.write_log(reading_lines([(2100, 1), (2200, 2)]) + "Eroare\n" + reading_lines([(2300, 3)]))
        view = self.start_log_view()
        self.open_page(view)
        page = self.wait_for_page(lambda p: p["count"] == count_text(3))
        self.assertEqual(page["problem"], 'Line 5: not a reading line: "Eroare"')
        self.write_log(reading_lines([(2400, 4)]) + "25.0\n" + reading_lines([(2500, 5)]), mode="a")
        page = self.wait_for_page(lambda p: p["count"] == count_text(5))
        self.assertEqual(page["problem"], 'Line 10: not a reading line: "25.0" (2 such lines in this run)')
        self.assertEqual((page["temperature"], page["value"]), ("25.00", "5"))
        self.assertEqual(page["temperatures"], [21.0, 22.0, 23.0, 24.0, 25.0])

    def test_a_log_named_outside_ascii_is_shown_as_itself(self):
        folder = self.dir.file("Măsurători ș ț")
        os.mkdir(folder)
        self.log = os.path.join(folder, "température.txt")
        view = self.start_log_view()
        self.open_page(view)
        page = self.wait_for_page(lambda p: p["notice"])
        self.assertEqual(page["notice"], f"Waiting for {self.log} to appear\u2026")
        os.mkdir(self.log)
        page = self.wait_for_page(lambda p: p["notice"] and "folder" in p["notice"])
        self.assertEqual(page["notice"],
                         f"{self.log} is a folder, not a log: waiting until it is a log that can be read.")
        os.rmdir(self.log)
        self.write_log(reading_lines([(2100, 1)]))
        self.wait_for_page(lambda p: p["count"] == count_text(1))
        self.assertEqual(self.browser.execute_script('return document.getElementById("log-name").textContent;'),
                         self.log)
        self.assertEqual(self.browser.title, "log-view")

    def drag_across_chart(self, start_fraction, end_fraction):
        from selenium.webdriver.common.action_chains import ActionChains

        over = self.browser.find_element("css selector", "#chart .u-over")
        width = over.size["width"]
        start = int(width * start_fraction) - width // 2
        end = int(width * end_fraction) - width // 2
        ActionChains(self.browser).move_to_element_with_offset(over, start, 0).click_and_hold() \
            .move_by_offset(end - start, 0).release().perform()

    def test_a_zoom_shows_the_readings_of_that_range(self):
        count = 20_000
        readings = [(2000 + (i * 37) % 900, (i * 11) % 256) for i in range(count)]
        readings[15_000] = (9000, 255)  # one spike
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        self.open_page(view)
        self.wait_for_page(lambda p: p["count"] == count_text(count))
        self.browser.find_element("id", "whole").click()
        page = self.wait_for_page(lambda p: p["view"].startswith("Readings 1\u201320,000") and p["readings"][0] == 1)
        self.assertLess(len(page["readings"]), 4 * 1100)
        self.assertIn(15_001, page["readings"])  # the spike survives the columns
        self.assertEqual(max(page["temperatures"]), 90.0)
        # A narrow drag: every reading of the range, as in the log.
        self.drag_across_chart(0.40, 0.45)
        page = self.wait_for_page(lambda p: p["view"].startswith("Readings 7") or p["view"].startswith("Readings 8"))
        first, last = [int(n.replace(",", "")) for n in page["view"].split()[1].split("\u2013")]
        page = self.wait_for_page(lambda p: p["readings"] and p["readings"][0] == first)
        self.assertLess(last - first, 2000)
        self.assertEqual(page["readings"], list(range(first, last + 1)))
        self.assertEqual(page["temperatures"], [readings[n - 1][0] / 100 for n in range(first, last + 1)])
        self.assertEqual(page["values"], [readings[n - 1][1] for n in range(first, last + 1)])
        # Hovering shows one reading's number, temperature and value.
        from selenium.webdriver.common.action_chains import ActionChains
        over = self.browser.find_element("css selector", "#chart .u-over")
        ActionChains(self.browser).move_to_element_with_offset(over, 0, 0).perform()
        legend = [cell.text for cell in self.browser.find_elements("css selector", ".u-legend .u-value")]
        number = int(legend[0].replace(",", ""))
        self.assertTrue(first <= number <= last, legend)
        self.assertEqual(legend[1:], [f"{readings[number - 1][0] / 100:.2f}", str(readings[number - 1][1])])
        # Double-click: back to following the newest readings.
        ActionChains(self.browser).double_click(over).perform()
        page = self.wait_for_page(lambda p: p["view"] == "Following the newest readings")
        self.assertEqual(page["readings"][-1], count)

    def test_pause_holds_the_chart_while_the_figures_go_on(self):
        self.write_log(reading_lines([(2000, 1)]))
        view = self.start_log_view()
        self.open_page(view)
        self.wait_for_page(lambda p: p["count"] == count_text(1))
        self.browser.find_element("id", "pause").click()
        self.write_log(reading_lines([(2100, 2), (2200, 3)]), mode="a")
        page = self.wait_for_page(lambda p: p["count"] == count_text(3))
        self.assertEqual((page["view"], page["readings"]), ("Paused", [1]))
        self.browser.find_element("id", "pause").click()
        page = self.wait_for_page(lambda p: p["readings"] == [1, 2, 3])
        self.assertEqual(page["view"], "Following the newest readings")

    def test_a_lost_connection_shows_and_comes_back_by_itself(self):
        self.write_log(reading_lines([(2000, 1), (2100, 2)]))
        port = free_port()
        view = LogView(self.log, "--port", str(port))
        self.addCleanup(view.stop)
        self.open_page(view)
        self.wait_for_page(lambda p: p["count"] == count_text(2))
        view.stop()
        self.wait_for_page(lambda p: p["connectionLost"])
        self.write_log(reading_lines([(2200, 3)]), mode="a")
        again = LogView(self.log, "--port", str(port))
        self.addCleanup(again.stop)
        page = self.wait_for_page(lambda p: not p["connectionLost"] and p["count"] == count_text(3))
        self.assertEqual(page["readings"], [1, 2, 3])

    def test_a_log_view_that_stops_answering_shows_as_lost_and_is_taken_up_again(self):
        self.write_log(reading_lines([(2000, 1), (2100, 2)]))
        view = self.start_log_view()
        self.open_page(view)
        self.wait_for_page(lambda p: p["count"] == count_text(2))
        # Stopped dead, as a hung program or a network gone quiet: the
        # connection stays open and nothing comes on it, not even its end.
        view.process.send_signal(signal.SIGSTOP)
        try:
            self.wait_for_page(lambda p: p["connectionLost"], timeout=60)
            self.write_log(reading_lines([(2200, 3)]), mode="a")
        finally:
            view.process.send_signal(signal.SIGCONT)
        page = self.wait_for_page(lambda p: not p["connectionLost"] and p["count"] == count_text(3), timeout=60)
        self.assertEqual(page["readings"], [1, 2, 3])

    def chart_colours(self):
        """How many pixels of the chart are drawn in each series' colour, and the page's background."""
        png = self.browser.find_element("id", "chart").screenshot_as_png
        width, height, rows = png_pixels(png)
        colours = self.browser.execute_script("""
            const css = name => getComputedStyle(document.documentElement).getPropertyValue(name).trim();
            const rgb = hex => [1, 3, 5].map(i => parseInt(hex.slice(i, i + 2), 16));
            return [rgb(css('--temperature')), rgb(css('--value')), rgb(css('--background'))];""")

        def near(pixel, colour):
            return all(abs(a - b) < 40 for a, b in zip(pixel, colour))

        pixels = [pixel for row in rows for pixel in row]
        return {
            "temperature": sum(near(p, colours[0]) for p in pixels),
            "value": sum(near(p, colours[1]) for p in pixels),
            "background": sum(near(p, colours[2]) for p in pixels) / len(pixels),
            "background colour": colours[2],
            "size": (width, height),
        }

    def test_the_chart_is_drawn_in_light_and_dark_and_on_a_phone(self):
        self.write_log(reading_lines([(2000 + (i * 53) % 700, (i * 7) % 256) for i in range(600)]))
        view = self.start_log_view()
        cases = [("light", 1100, 750, [255, 255, 255]), ("dark", 1100, 750, None), ("phone", 390, 844, None)]
        for name, width, height, background in cases:
            with self.subTest(name):
                self.browser.set_window_size(width, height)
                scheme = "dark" if name == "dark" else "light"
                self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                             {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
                self.open_page(view)
                self.wait_for_page(lambda p: p["count"] == count_text(600) and len(p["readings"]) == 600)
                time.sleep(0.3)  # a drawn frame
                drawn = self.chart_colours()
                self.assertGreater(drawn["temperature"], 500, drawn)
                self.assertGreater(drawn["value"], 500, drawn)
                self.assertGreater(drawn["background"], 0.5, drawn)
                if background:
                    self.assertEqual(drawn["background colour"], background)
                if name == "dark":
                    self.assertLess(sum(drawn["background colour"]), 3 * 64, drawn)
                overflow = self.browser.execute_script(
                    "return document.documentElement.scrollWidth - window.innerWidth")
                self.assertLessEqual(overflow, 0, "the page is wider than the window")


if __name__ == "__main__":
    unittest.main()
