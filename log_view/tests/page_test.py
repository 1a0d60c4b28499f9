"""The page in Debian's headless Chromium, served by the real log-view: what a
person watching a board relies on beyond the live figures (browser_test.py):
exact axis labels, a quiet board named, many tabs at once, a zoom that fails,
the buttons' pressed states, touch, times of day, and what the page saves."""

import os
import re
import time
import unittest

from log_view_kit import (LOG_VIEW, BoardAndMonitor, LogViewTestCase, close_browser, new_browser, png_pixels,
                          reading_lines, wait_for)

READ_PAGE = """
const text = id => document.getElementById(id).textContent;
const shown = id => !document.getElementById(id).hidden;
const chart = window.logView.chart();
return {count: text("count"), view: text("view"), quiet: shown("quiet") ? text("quiet") : null,
        zoomFailed: shown("zoom-failed") ? text("zoom-failed") : null, connectionLost: shown("connection"),
        history: shown("history") ? text("history-text") : null,
        historyShare: document.getElementById("history-bar").value,
        cursorTime: text("cursor-time"), timesNote: shown("times-note") ? text("times-note") : null,
        readings: Array.from(chart.data[0]), temperatures: Array.from(chart.data[1]),
        follow: document.getElementById("follow").getAttribute("aria-pressed"),
        pause: document.getElementById("pause").getAttribute("aria-pressed"),
        whole: document.getElementById("whole").getAttribute("aria-pressed"),
        clock: document.getElementById("clock").getAttribute("aria-pressed"),
        latest: text("latest-temperature") + " " + text("latest-value")};
"""

# What the temperature axis draws: each grid line's value and its label.
READ_TEMPERATURE_AXIS = """
const chart = window.logView.chart();
const axis = chart.axes[1];
return {splits: Array.from(axis._splits), labels: Array.from(axis._values),
        min: chart.scales.temperature.min, max: chart.scales.temperature.max,
        plotHeight: chart.bbox.height / devicePixelRatio};
"""


def count_text(count):
    return f"{count:,} reading" + ("" if count == 1 else "s")


class PageTest(LogViewTestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = new_browser()

    @classmethod
    def tearDownClass(cls):
        close_browser(cls.browser)

    def setUp(self):
        super().setUp()
        self.browser.set_window_size(1100, 750)
        self.browser.get_log("browser")

    def tearDown(self):
        problems = [entry for entry in self.browser.get_log("browser") if entry["level"] == "SEVERE"
                    and "/events" not in entry["message"]]
        self.assertEqual(problems, [], "the page reported errors")

    def page(self):
        return self.browser.execute_script(READ_PAGE)

    def wait_for_page(self, condition, timeout=20):
        return wait_for("the page to show what was awaited", self.page, condition, timeout)

    def open_page(self, view, count):
        self.browser.get(view.address)
        return self.wait_for_page(lambda p: p["count"] == count_text(count) and len(p["readings"]) > 0
                                  if count else p["count"] == "0 readings")

    def over(self):
        return self.browser.find_element("css selector", "#chart .u-over")

    def drag_across_chart(self, start_fraction, end_fraction):
        from selenium.webdriver.common.action_chains import ActionChains

        over = self.over()
        width = over.size["width"]
        start = int(width * start_fraction) - width // 2
        end = int(width * end_fraction) - width // 2
        ActionChains(self.browser).move_to_element_with_offset(over, start, 0).click_and_hold() \
            .move_by_offset(end - start, 0).release().perform()

    def test_every_temperature_label_is_its_grid_lines_value(self):
        # (lowest, highest temperature in hundredths, window height)
        cases = [(2424, 2440, 750), (2424, 2440, 450), (2325, 2475, 750), (2000, 3000, 1000), (2000, 3000, 450),
                 (2500, 2500, 750), (1907, 2538, 600), (1, 16383 * 100, 750), (2501, 2503, 1000)]
        for low, high, height in cases:
            with self.subTest(low=low, high=high, height=height):
                count = 200
                readings = [(low + (high - low) * i // (count - 1), i % 256) for i in range(count)]
                self.write_log(reading_lines(readings))
                view = self.start_log_view()
                self.browser.set_window_size(1100, height)
                self.open_page(view, count)
                axis = wait_for("the temperature axis", lambda: self.browser.execute_script(READ_TEMPERATURE_AXIS),
                                lambda a: len(a["labels"]) > 0)
                self.assertLessEqual(axis["min"] * 100, low + 1e-6, axis)
                self.assertGreaterEqual(axis["max"] * 100, high - 1e-6, axis)
                self.assertEqual(len(axis["splits"]), len(axis["labels"]), axis)
                self.assertEqual(len(set(axis["labels"])), len(axis["labels"]), f"labels repeat: {axis}")
                self.assertGreaterEqual(len(axis["labels"]), 2, axis)
                # Lines no closer than the labels need: at most one a 30 pixels.
                self.assertLessEqual(len(axis["labels"]) - 1, axis["plotHeight"] / 30, axis)
                decimals = {len(label.partition(".")[2]) for label in axis["labels"]}
                self.assertEqual(len(decimals), 1, f"labels of one axis have one number of decimals: {axis}")
                for split, label in zip(axis["splits"], axis["labels"]):
                    self.assertRegex(label, r"^\d+(\.\d{1,2})?$")
                    self.assertEqual(round(float(label) * 100), round(split * 100), axis)
                    self.assertAlmostEqual(float(label), split, places=9)
                view.stop()

    def test_a_zoomed_temperature_axis_stays_on_its_grid_through_colour_scheme_switches(self):
        count = 3000
        self.write_log(reading_lines([(2424 + (i * 7) % 17, i % 256) for i in range(count)]))
        view = self.start_log_view()
        self.open_page(view, count)
        self.drag_across_chart(0.3, 0.6)
        self.wait_for_page(lambda p: p["view"].startswith("Readings ") and p["readings"][0] > 1)
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.setEmulatedMedia", {"features": []})
        for switch in range(16):
            scheme = "dark" if switch % 2 == 0 else "light"
            self.browser.execute_script("window.chartBefore = window.logView.chart()")
            self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                         {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
            with self.subTest(switch=switch, scheme=scheme):
                wait_for("the chart made anew in its colours", lambda: self.browser.execute_script(
                    "return window.logView.chart() !== window.chartBefore"))
                axis = wait_for("the temperature axis", lambda: self.browser.execute_script(READ_TEMPERATURE_AXIS),
                                lambda a: len(a["labels"]) > 1)
                self.assertEqual(len(axis["splits"]), len(axis["labels"]), axis)
                for split, label in zip(axis["splits"], axis["labels"]):
                    self.assertEqual(round(float(label) * 100), round(split * 100), axis)
                self.assertLessEqual(axis["min"] * 100, 2424 + 1e-6, axis)

    def test_a_quiet_board_is_named_with_a_growing_age_until_the_next_reading(self):
        self.write_log(reading_lines([(2000, 1), (2100, 2)]))
        view = self.start_log_view()
        started = time.monotonic()
        self.open_page(view, 2)
        page = self.page()
        if time.monotonic() - started < 4:
            self.assertIsNone(page["quiet"], "named quiet before 5 s had passed")
        first = self.wait_for_page(lambda p: p["quiet"], timeout=15)["quiet"]
        self.assertGreaterEqual(time.monotonic() - started, 5)
        age = re.fullmatch(r"No new reading for (\d+) s", first)
        self.assertTrue(age, first)
        self.assertGreaterEqual(int(age.group(1)), 5)
        later = self.wait_for_page(lambda p: p["quiet"] and p["quiet"] != first, timeout=5)["quiet"]
        self.assertGreater(int(re.fullmatch(r"No new reading for (\d+) s", later).group(1)), int(age.group(1)))
        # Told apart by more than colour: a thick edge, bold text and a sign before it.
        look = self.browser.execute_script("""
            const quiet = document.getElementById("quiet");
            const style = getComputedStyle(quiet);
            return {edge: parseFloat(style.borderLeftWidth), weight: Number(style.fontWeight),
                    sign: getComputedStyle(quiet, "::before").content,
                    notice: parseFloat(getComputedStyle(document.getElementById("notice")).borderLeftWidth)};""")
        self.assertGreaterEqual(look["edge"], 4, look)
        self.assertGreaterEqual(look["weight"], 600, look)
        self.assertNotIn(look["sign"], ("none", "normal", '""'), look)
        self.write_log(reading_lines([(2200, 3)]), mode="a")
        self.wait_for_page(lambda p: p["count"] == count_text(3) and p["quiet"] is None, timeout=5)

    def test_ten_tabs_of_the_page_zoom_download_and_stay_connected(self):
        count = 5000
        readings = [(2000 + (i * 37) % 900, (i * 11) % 256) for i in range(count)]
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        first_tab = self.browser.current_window_handle
        tabs = [first_tab]
        self.open_page(view, count)
        for _ in range(9):
            self.browser.switch_to.new_window("tab")
            tabs.append(self.browser.current_window_handle)
            self.open_page(view, count)

        def closing():
            for tab in tabs[1:]:
                self.browser.switch_to.window(tab)
                self.browser.close()
            self.browser.switch_to.window(first_tab)
        self.addCleanup(closing)

        def zoom_and_download(tab):
            self.browser.switch_to.window(tab)
            began = time.monotonic()
            self.browser.find_element("id", "whole").click()
            self.wait_for_page(lambda p: p["view"].startswith("Readings 1\u20135,000") and p["readings"][0] == 1)
            self.assertLess(time.monotonic() - began, 1.0, "a zoom took more than a second")
            csv = self.browser.execute_async_script("""
                const done = arguments[arguments.length - 1];
                const began = performance.now();
                fetch(document.getElementById("csv").href, {signal: AbortSignal.timeout(5000)})
                  .then(r => r.text()).then(text => done({rows: text.split("\\r\\n").length - 2,
                                                          ms: performance.now() - began}))
                  .catch(error => done({error: String(error)}));""")
            self.assertEqual(csv.get("rows"), count, csv)
            self.browser.find_element("id", "follow").click()

        zoom_and_download(tabs[-1])
        zoom_and_download(tabs[3])
        # A quiet board for a minute: no tab takes it for a lost connection.
        began = time.monotonic()
        while time.monotonic() - began < 62:
            for tab in tabs:
                self.browser.switch_to.window(tab)
                page = self.page()
                self.assertFalse(page["connectionLost"], f"a tab showed the connection lost after "
                                                         f"{time.monotonic() - began:.0f} s")
                self.assertEqual(page["count"], count_text(count))
            time.sleep(2)
        zoom_and_download(tabs[0])
        # And the live updates still reach every tab.
        self.write_log(reading_lines([(2500, 7)]), mode="a")
        for tab in tabs:
            self.browser.switch_to.window(tab)
            self.wait_for_page(lambda p: p["count"] == count_text(count + 1))

    def test_the_chart_is_drawn_a_few_times_a_second_and_never_while_hidden(self):
        view = self.start_log_view()
        self.open_page(view, 0)
        run = BoardAndMonitor(self.dir.path, count=1000, rate=200)
        self.addCleanup(run.stop)
        self.wait_for_page(lambda p: len(p["readings"]) > 100)
        time.sleep(1.5)
        page_tab = self.browser.current_window_handle
        self.browser.switch_to.new_window("tab")
        hidden_at = time.time()
        time.sleep(2)
        shown_at = time.time()
        self.browser.close()
        self.browser.switch_to.window(page_tab)
        run.wait()
        self.wait_for_page(lambda p: p["readings"] and p["readings"][-1] == 1000)
        frames = self.browser.execute_script("return window.logView.frames.slice()")
        # When each frame began: the pacing counts from there, and a frame
        # drawn slowly on a busy machine ends nearer the next one's start.
        times = [begun_at / 1000 for _, _, begun_at in frames]
        gaps = [b - a for a, b in zip(times, times[1:])]
        self.assertGreater(len(frames), 5, frames)
        self.assertGreaterEqual(min(gaps), 0.15, "frames closer than a few a second")
        self.assertEqual([t for t in times if hidden_at + 0.2 < t < shown_at], [], "frames drawn while hidden")
        self.assertEqual([n for n, _, _ in frames], sorted(n for n, _, _ in frames))

    def test_a_tab_hidden_for_long_takes_up_the_stream_again_when_shown(self):
        self.write_log(reading_lines([(2000 + i, i) for i in range(20)]))
        view = self.start_log_view()
        self.open_page(view, 20)
        page_tab = self.browser.current_window_handle
        self.browser.switch_to.new_window("tab")  # in front: the page's tab is hidden
        other_tab = self.browser.current_window_handle
        self.addCleanup(self.browser.switch_to.window, page_tab)
        self.assertTrue(self.browser.execute_script("return document.visibilityState") == "visible")
        time.sleep(13)  # past the time after which no tab in view lets the stream go
        self.write_log(reading_lines([(2100 + i, i) for i in range(5)]), mode="a")
        time.sleep(0.5)
        self.browser.close()
        self.browser.switch_to.window(page_tab)
        self.assertNotEqual(page_tab, other_tab)
        page = self.wait_for_page(lambda p: p["count"] == count_text(25) and len(p["readings"]) == 25, timeout=5)
        self.assertEqual(page["readings"], list(range(1, 26)))
        self.assertFalse(page["connectionLost"])
        self.write_log(reading_lines([(2200, 1)]), mode="a")
        self.wait_for_page(lambda p: p["count"] == count_text(26) and p["readings"][-1] == 26, timeout=5)

    def test_a_browser_without_shared_workers_runs_the_stream_in_the_page(self):
        # As some phone browsers: no SharedWorker at all.
        script = self.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                              {"source": "delete window.SharedWorker;"})
        self.addCleanup(self.browser.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument", script)
        self.write_log(reading_lines([(2000 + i, i) for i in range(50)]))
        view = self.start_log_view()
        self.open_page(view, 50)
        self.assertFalse(self.browser.execute_script("return 'SharedWorker' in window"))
        self.write_log(reading_lines([(2100, 7)]), mode="a")
        page = self.wait_for_page(lambda p: p["count"] == count_text(51) and len(p["readings"]) == 51)
        self.assertEqual(page["temperatures"][-1], 21.0)
        self.browser.find_element("id", "whole").click()
        self.wait_for_page(lambda p: p["view"] == "Readings 1\u201351 of 51")

    def test_a_zoom_that_fails_is_said_and_the_view_before_it_comes_back(self):
        count = 3000
        readings = [(2000 + (i * 37) % 900, (i * 11) % 256) for i in range(count)]
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        self.open_page(view, count)
        self.browser.execute_cdp_cmd("Network.enable", {})
        self.addCleanup(self.browser.execute_cdp_cmd, "Network.setBlockedURLs", {"urls": []})
        cases = [("following", None), ("zoomed", (1, count))]
        for name, before in cases:
            with self.subTest(name):
                self.browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
                self.browser.find_element("id", "follow").click()
                if before:
                    self.browser.find_element("id", "whole").click()
                    self.wait_for_page(lambda p: p["view"].startswith("Readings 1\u20133,000") and
                                       p["readings"][0] == 1)
                shown = self.page()
                self.browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*/api/range*"]})
                self.drag_across_chart(0.3, 0.5)
                page = self.wait_for_page(lambda p: p["zoomFailed"])
                self.assertRegex(page["zoomFailed"], r"^The zoom to readings [\d,]+\u2013[\d,]+ failed \(.+\); back "
                                                     r"to (the newest readings|readings 1\u20133,000)\.$")
                if before:
                    self.assertEqual(page["view"], "Readings 1\u20133,000 of 3,000")
                else:
                    self.assertEqual(page["view"], "Following the newest readings")
                    self.assertEqual(page["follow"], "true")
                self.assertEqual((page["readings"], page["temperatures"]), (shown["readings"], shown["temperatures"]))
                self.browser.get_log("browser")  # the blocked request's own error
        self.browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        self.drag_across_chart(0.3, 0.5)
        page = self.wait_for_page(lambda p: p["view"].startswith("Readings ") and p["zoomFailed"] is None)
        self.assertNotEqual(page["view"], "Readings 1\u20133,000 of 3,000")

    def test_follow_and_pause_are_pressed_only_in_their_own_state(self):
        self.write_log(reading_lines([(2000 + i, i) for i in range(100)]))
        view = self.start_log_view()
        self.open_page(view, 100)
        # (button clicked, Follow pressed, Pause pressed, Whole run pressed, the view's words)
        steps = [(None, "true", "false", "false", "Following the newest readings"),
                 ("pause", "false", "true", "false", "Paused"),
                 ("pause", "true", "false", "false", "Following the newest readings"),
                 ("pause", "false", "true", "false", "Paused"),
                 ("follow", "true", "false", "false", "Following the newest readings"),
                 ("whole", "false", "false", "true", "Readings 1\u2013100 of 100"),
                 ("follow", "true", "false", "false", "Following the newest readings")]
        for button, follow, pause, whole, words in steps:
            with self.subTest(button=button, view=words):
                if button:
                    self.browser.find_element("id", button).click()
                page = self.wait_for_page(lambda p: p["view"] == words)
                self.assertEqual((page["follow"], page["pause"], page["whole"]), (follow, pause, whole))
        styles = self.browser.execute_script("""
            const look = id => { const s = getComputedStyle(document.getElementById(id));
                                 return [s.backgroundColor, s.boxShadow, s.fontWeight].join(" "); };
            return [look("follow"), look("pause")];""")
        self.assertNotEqual(styles[0], styles[1], "a pressed button looks like one that is not")

    def test_exactly_the_buttons_naming_the_state_shown_are_pressed(self):
        self.write_log(reading_lines([(2000 + i, i) for i in range(100)]))
        view = self.start_log_view()
        self.open_page(view, 100)
        # Readings seen arriving, so that the clock axis has some to show.
        for i in range(100, 120):
            self.write_log(reading_lines([(2000 + i, i % 256)]), mode="a")
            time.sleep(0.05)
        self.wait_for_page(lambda p: p["count"] == count_text(120) and p["readings"][-1:] == [120])
        zoomed = r"Readings [\d,]+\u2013[\d,]+ of 120"
        # (what is done from following, the view's words, Follow, Pause, Whole run pressed); "+" is the key
        # on the chart, which zooms into what it shows.
        states = [([], "Following the newest readings", "true", "false", "false"),
                  (["pause"], "Paused", "false", "true", "false"),
                  (["whole"], "Readings 1\u2013120 of 120", "false", "false", "true"),
                  (["+"], zoomed, "false", "false", "false"),
                  (["pause", "whole"], "Readings 1\u2013120 of 120", "false", "false", "true"),
                  (["pause", "+"], zoomed, "false", "false", "false"),
                  (["whole", "pause"], "Paused", "false", "true", "false"),
                  (["+", "pause"], "Paused", "false", "true", "false")]
        for clock in ("false", "true"):
            for steps, words, follow, pause, whole in states:
                with self.subTest(steps=steps, clock=clock):
                    self.browser.find_element("id", "follow").click()
                    if self.page()["clock"] != clock:
                        self.browser.find_element("id", "clock").click()
                    for step in steps:
                        if step == "+":
                            self.browser.find_element("id", "chart").send_keys("+")
                        else:
                            self.browser.find_element("id", step).click()
                    page = self.wait_for_page(lambda p: re.fullmatch(words, p["view"]))
                    self.assertEqual((page["follow"], page["pause"], page["whole"], page["clock"]),
                                     (follow, pause, whole, clock))
        # A paused view reached from a zoom holds the newest readings.
        self.assertEqual(self.browser.execute_script("return window.logView.state.shown.series[0].at(-1)"), 120)

    def test_bands_coming_at_once_move_neither_the_buttons_nor_the_chart(self):
        self.write_log(reading_lines([(2000 + i, i) for i in range(100)]))
        view = self.start_log_view()
        self.open_page(view, 100)
        # Where the buttons and the chart are, at a desktop's width and a phone's.
        widths = (1100, 390)
        where = """
            return ["follow", "pause", "whole", "clock", "save", "chart"].map(id => {
              const box = document.getElementById(id).getBoundingClientRect();
              return [id, box.left, box.top, box.width, box.height]; });"""

        def layouts():
            found = {}
            for width in widths:
                self.browser.set_window_size(width, 750)
                found[width] = wait_for(f"the layout at {width} px", lambda: self.browser.execute_script(where),
                                        lambda boxes: boxes[-1][3] <= width)
            self.browser.set_window_size(1100, 750)
            return found

        before = layouts()
        # A new run with a line that is not a reading, and then a board gone quiet: three bands at once.
        self.write_log(reading_lines([(2000, 1)]) + "not a reading\n" + reading_lines([(2001, 2)]))
        wait_for("the three bands", lambda: self.browser.execute_script(
            "return ['quiet', 'notice-band', 'problem'].filter(id => !document.getElementById(id).hidden)"),
            lambda shown: len(shown) == 3, timeout=15)
        self.assertEqual(layouts(), before)
        # Each band is there to read: on the line, and titled with its whole text.
        titles = self.browser.execute_script("""
            const line = document.getElementById("bands").getBoundingClientRect();
            return ["quiet", "notice-band", "problem"].map(id => {
              const band = document.getElementById(id);
              const box = band.getBoundingClientRect();
              return box.width > 0 && box.left >= line.left && box.right <= line.right ? band.title : null; });""")
        self.assertRegex(titles[0], r"^No new reading for \d+ s$")
        self.assertRegex(titles[1], r"^The log was emptied: a new run\. \(at \d\d:\d\d:\d\d\.\d\)$")
        self.assertRegex(titles[2], r"^Line \d+: not a reading line")
        # On a phone each band is whole, on a line swiped across.
        self.browser.set_window_size(390, 750)
        wait_for("each band whole at a phone's width", lambda: self.browser.execute_script("""
            return ["quiet", "notice-band", "problem"].filter(id => {
              const band = document.getElementById(id);
              return band.scrollWidth > band.clientWidth; });"""), lambda cut: cut == [])

    def touch(self, kind, points):
        self.browser.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]})

    def chart_box(self):
        return self.browser.execute_script("""
            const box = document.querySelector("#chart .u-over").getBoundingClientRect();
            return {left: box.left, top: box.top, width: box.width, height: box.height};""")

    def test_touch_a_tap_shows_the_values_and_a_drag_or_a_pinch_zooms(self):
        count = 1000
        readings = [(2000 + (i * 37) % 900, (i * 11) % 256) for i in range(count)]
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        self.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.open_page(view, count)
        footer = self.browser.find_element("css selector", "footer").text
        self.assertIn("touch screen", footer)
        box = self.chart_box()
        y = box["top"] + box["height"] / 2
        # A tap: the legend shows the reading under the finger.
        x = box["left"] + box["width"] * 0.5
        self.touch("touchStart", [(x, y)])
        self.touch("touchEnd", [])
        legend = wait_for("the legend to show a reading",
                          lambda: [c.text for c in self.browser.find_elements("css selector", ".u-legend .u-value")],
                          lambda cells: cells and cells[0] not in ("", "\u2013"))
        number = int(legend[0].replace(",", ""))
        self.assertTrue(400 < number < 600, legend)
        self.assertEqual(legend[1:], [f"{readings[number - 1][0] / 100:.2f}", str(readings[number - 1][1])])
        # A drag across a fifth of the chart: a zoom into that fifth.
        start, end = box["left"] + box["width"] * 0.2, box["left"] + box["width"] * 0.4
        self.touch("touchStart", [(start, y)])
        for step in range(1, 6):
            self.touch("touchMove", [(start + (end - start) * step / 5, y)])
        self.touch("touchEnd", [])
        page = self.wait_for_page(lambda p: p["view"].startswith("Readings ") and p["readings"]
                                  and p["readings"][0] > 100)
        first, last = [int(n.replace(",", "")) for n in page["view"].split()[1].split("\u2013")]
        self.assertTrue(150 < first < 250 and 350 < last < 450, page["view"])
        # A pinch, fingers moving apart: a narrower range inside that one.
        middle = box["left"] + box["width"] / 2
        self.touch("touchStart", [(middle - 40, y), (middle + 40, y)])
        for step in range(1, 6):
            self.touch("touchMove", [(middle - 40 - 30 * step, y), (middle + 40 + 30 * step, y)])
        self.touch("touchEnd", [])
        page = self.wait_for_page(lambda p: p["view"].startswith("Readings ") and not p["view"].startswith(
            f"Readings {first:,}\u2013{last:,}"))
        pinched = [int(n.replace(",", "")) for n in page["view"].split()[1].split("\u2013")]
        self.assertTrue(first < pinched[0] < pinched[1] < last, (page["view"], first, last))
        self.assertLess(pinched[1] - pinched[0], (last - first) / 2)

    def hover_reading(self, reading):
        from selenium.webdriver.common.action_chains import ActionChains

        over = self.over()
        x = self.browser.execute_script("return window.logView.chart().valToPos(arguments[0], 'x')", reading)
        x = min(max(x, 1), over.size["width"] - 2)  # the last reading sits on the edge: just inside it
        ActionChains(self.browser).move_to_element_with_offset(over, int(x - over.size["width"] / 2), 0).perform()
        return wait_for(f"the time of reading {reading}", lambda: self.page()["cursorTime"],
                        lambda text: text.startswith(f"Reading {reading:,}:"))

    def test_a_reading_seen_live_shows_its_time_of_day_and_an_old_one_has_none(self):
        self.write_log(reading_lines([(2000 + i, i) for i in range(5)]))
        view = self.start_log_view()
        self.open_page(view, 5)
        self.assertEqual(self.page()["timesNote"],
                         "These readings were in the log before log-view started: they have no time of day.")
        self.assertFalse(self.browser.find_element("id", "clock").is_enabled(), "a clock axis with no time on it")
        time.sleep(0.3)
        seen = []
        for i in range(5, 10):
            before = time.time()
            self.write_log(reading_lines([(2000 + i, i)]), mode="a")
            self.wait_for_page(lambda p: p["count"] == count_text(i + 1))
            seen.append((before, time.time()))
            time.sleep(0.4)
        self.wait_for_page(lambda p: len(p["readings"]) == 10)
        self.assertIn("before log-view started", self.hover_reading(2))
        for reading in (6, 10):
            text = self.hover_reading(reading)
            clock = re.fullmatch(r"Reading [\d,]+: seen at (\d\d):(\d\d):(\d\d)\.(\d)", text)
            self.assertTrue(clock, text)
            shown = self.browser.execute_script(
                "const d = new Date(arguments[0] * 1000); return [d.getHours(), d.getMinutes(), d.getSeconds()];",
                seen[reading - 6][1])
            earliest, latest = seen[reading - 6]
            at = self.browser.execute_script("return window.logView.timeOf(arguments[0], "
                                             "window.logView.state.tail.times)", reading) / 1000
            self.assertTrue(earliest - 0.02 <= at <= latest + 0.02, (earliest, at, latest))
            self.assertEqual([int(clock.group(n)) for n in (1, 2, 3)][0], shown[0])
        note = self.page()["timesNote"]
        self.assertEqual(note, "Readings up to 5 were in the log before log-view started: they have no time of day.")
        # The x axis in clock time: the readings with a time, at their times.
        self.browser.find_element("id", "clock").click()
        xs = wait_for("the clock axis", lambda: self.browser.execute_script(
            "const c = window.logView.chart(); return {time: c.scales.x.time, x: Array.from(c.data[0])};"),
            lambda d: d["time"] and len(d["x"]) == 5)
        self.assertTrue(all(seen[0][0] - 0.02 <= x <= seen[-1][1] + 0.02 for x in xs["x"]), (xs, seen))
        self.assertEqual(xs["x"], sorted(xs["x"]))
        self.assertIn("left out of this axis", self.page()["timesNote"])

    def test_a_paused_view_keeps_the_times_of_its_readings(self):
        self.write_log(reading_lines([(2000 + i, i) for i in range(5)]))
        view = self.start_log_view()
        self.open_page(view, 5)
        for i in range(5, 10):
            self.write_log(reading_lines([(2000 + i, i)]), mode="a")
            self.wait_for_page(lambda p: p["count"] == count_text(i + 1))
            time.sleep(0.1)
        self.wait_for_page(lambda p: len(p["readings"]) == 10)
        self.browser.find_element("id", "pause").click()
        self.wait_for_page(lambda p: p["view"] == "Paused")
        # More readings than the live tail holds, so that its times move past the paused ones.
        for start in (10, 810, 1610):
            self.write_log(reading_lines([(2000 + i % 500, i % 256) for i in range(start, start + 800)]), mode="a")
            time.sleep(0.3)
        page = self.wait_for_page(lambda p: p["count"] == count_text(2410))
        self.assertEqual(page["readings"], list(range(1, 11)))
        self.assertRegex(self.hover_reading(8), r"^Reading 8: seen at \d\d:\d\d:\d\d\.\d$")
        self.assertIn("before log-view started", self.hover_reading(3))
        # Clock time while paused: the paused readings with a time, at their times.
        self.browser.find_element("id", "clock").click()
        xs = wait_for("the clock axis", lambda: self.browser.execute_script(
            "const c = window.logView.chart(); return {time: c.scales.x.time, x: Array.from(c.data[0]),"
            " labels: Array.from(c.axes[0]._values || [])};"), lambda d: d["time"] and d["x"])
        self.assertEqual(len([x for x in xs["x"] if x is not None]), 5, xs)
        self.assertGreaterEqual(len(xs["labels"]), 3, xs)
        self.assertEqual(len(set(xs["labels"])), len(xs["labels"]), xs)
        self.assertEqual(self.page()["view"], "Paused")

    def test_a_whole_run_shows_the_temperature_and_the_value_each_in_its_own_pane(self):
        count = 20_000
        readings = [(2400 + (i * 37) % 200, (i * 7) % 256) for i in range(count)]
        readings[4_999] = (9999, 17)  # a spike of one reading
        readings[14_999] = (0, 201)   # a dip of one reading
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        self.open_page(view, count)
        self.browser.find_element("id", "whole").click()
        self.wait_for_page(lambda p: p["view"] == f"Readings 1\u2013{count:,} of {count:,}" and p["readings"][0] == 1)
        look = self.browser.execute_script("""
            const chart = window.logView.chart();
            const canvas = chart.ctx.canvas;
            const pixels = chart.ctx.getImageData(0, 0, canvas.width, canvas.height).data;
            const colour = name => {
              const hex = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
              return [1, 3, 5].map(i => parseInt(hex.slice(i, i + 2), 16));
            };
            // The rows and columns where a curve's colour is drawn.
            const drawn = rgb => {
              const at = [];
              for (let y = 0; y < canvas.height; y++) {
                for (let x = chart.bbox.left; x < chart.bbox.left + chart.bbox.width; x++) {
                  const i = (y * canvas.width + x) * 4;
                  if (rgb.every((c, k) => Math.abs(pixels[i + k] - c) < 40)) at.push([x, y]);
                }
              }
              return at;
            };
            const place = (reading, value, scale) => [Math.round(chart.valToPos(reading, "x", true)),
                                                      Math.round(chart.valToPos(value, scale, true))];
            return {temperature: drawn(colour("--temperature")), value: drawn(colour("--value")),
                    spike: place(5000, 99.99, "temperature"), dip: place(15000, 0, "temperature"),
                    lowestValue: place(1, 0, "value")[1]};""")
        temperature_rows = [y for _, y in look["temperature"]]
        value_rows = [y for _, y in look["value"]]
        self.assertTrue(temperature_rows and value_rows, "a curve is not drawn")
        self.assertLess(max(temperature_rows), min(value_rows), "the curves share a pane")
        self.assertLessEqual(max(value_rows), look["lowestValue"] + 2)
        for name in ("spike", "dip"):
            x, y = look[name]
            self.assertTrue(any(abs(px - x) <= 3 and abs(py - y) <= 2 for px, py in look["temperature"]),
                            f"the one-reading {name} is not drawn at {x}, {y}")

    def test_at_the_line_rate_the_clock_axis_is_exact_and_unbroken(self):
        from selenium.webdriver.common.keys import Keys

        view = self.start_log_view()
        self.open_page(view, 0)
        total = 3840 * 4
        board = BoardAndMonitor(self.dir.path, count=total, rate=3840)
        self.addCleanup(board.stop)
        board.wait()
        self.wait_for_page(lambda p: p["count"] == count_text(total))
        self.browser.find_element("id", "clock").click()
        read_axis = """
            const chart = window.logView.chart();
            return {time: chart.scales.x.time, labels: Array.from(chart.axes[0]._values || []),
                    splits: Array.from(chart.axes[0]._splits || []), xs: Array.from(chart.data[0]),
                    gaps: Array.from(chart.data[1]).filter(v => v == null).length};"""
        # The newest readings, then 1,000 readings across the first second's boundary.
        boundary = view.json(f"/api/times?from=1&to={total}&columns=8192")["times"][1][0]
        chart = self.browser.find_element("id", "chart")
        moves = max(0, (boundary - 500 + 249) // 250)
        # (keys pressed, the view they lead to)
        views = [([], "Following the newest readings"),
                 ([Keys.HOME] + [Keys.ARROW_RIGHT] * moves,
                  f"Readings {1 + 250 * moves:,}\u2013{1000 + 250 * moves:,} of {total:,}")]
        for keys, words in views:
            with self.subTest(view=words):
                for key in keys:
                    chart.send_keys(key)
                self.wait_for_page(lambda p: p["view"] == words)
                axis = wait_for("the clock axis", lambda: self.browser.execute_script(read_axis),
                                lambda a: a["time"] and len(a["xs"]) >= 1000)
                self.assertEqual(axis["gaps"], 0, "a steady board drawn with a gap")
                self.assertGreaterEqual(len(axis["labels"]), 3, axis["labels"])
                self.assertEqual(len(set(axis["labels"])), len(axis["labels"]), axis["labels"])
                # Each label is its tick's time, to the millisecond it shows.
                for split, label in zip(axis["splits"], axis["labels"]):
                    shown = self.browser.execute_script("""
                        const d = new Date(Math.round(arguments[0] * 1000));
                        const two = n => String(n).padStart(2, "0");
                        return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}.` +
                               String(d.getMilliseconds()).padStart(3, "0");""", split)
                    self.assertTrue(shown.startswith(label), (label, shown))
                # No step at a second's boundary: the readings spread as the board sends them. The bridge
                # this guards against was a second's last look to the next, about 200 readings' time; a
                # loaded machine may still hand the monitor a few readings late, so a step of some ten
                # readings' time is the machine, not the page.
                steps = [b - a for a, b in zip(axis["xs"], axis["xs"][1:])]
                self.assertLess(max(steps), 40 * sorted(steps)[len(steps) // 2], "a bridge where no pause was")

    def test_the_readings_from_before_log_view_started_are_counted_exactly(self):
        # The last readings from before are flat, and those after go higher
        # and lower: a column's extremes never take the last one from before.
        before = 100_003
        self.write_log(reading_lines([(2000 + (i * 37) % 500, i % 256) for i in range(before - 500)] +
                                     [(2200, 100)] * 500))
        view = self.start_log_view()
        self.open_page(view, before)
        for i, reading in enumerate([(1900, 0), (2900, 255), (1900, 0)]):
            self.write_log(reading_lines([reading]), mode="a")
            self.wait_for_page(lambda p: p["count"] == count_text(before + i + 1))
            time.sleep(0.1)
        self.browser.find_element("id", "whole").click()
        page = self.wait_for_page(lambda p: p["view"].startswith("Readings 1\u2013") and p["readings"][0] == 1
                                  and p["timesNote"] and p["readings"][-1] > before)
        self.assertNotIn(before, page["readings"], "the last reading from before is drawn: no test of the count")
        self.assertEqual(page["timesNote"], f"Readings up to {before:,} were in the log before log-view started: "
                                            "they have no time of day.")

    def test_the_chart_answers_the_keyboard_and_says_in_words_what_it_shows(self):
        from selenium.webdriver.common.keys import Keys

        count = 10_000
        readings = [(2000 + (i * 37) % 900, (i * 11) % 256) for i in range(count)]
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        self.open_page(view, count)
        chart = self.browser.find_element("id", "chart")
        self.assertEqual(chart.get_attribute("tabindex"), "0")
        # (key, the view after it); following, the chart shows readings 9,001-10,000.
        steps = [(Keys.HOME, "Readings 1\u20131,000 of 10,000"),
                 (Keys.ARROW_RIGHT, "Readings 251\u20131,250 of 10,000"),
                 ("+", "Readings 501\u20131,001 of 10,000"),
                 ("-", "Readings 251\u20131,251 of 10,000"),
                 (Keys.END, "Readings 9,000\u201310,000 of 10,000"),
                 (Keys.ARROW_LEFT, "Readings 8,750\u20139,750 of 10,000"),
                 (Keys.ESCAPE, "Following the newest readings")]
        for key, words in steps:
            with self.subTest(key=key, view=words):
                chart.send_keys(key)
                first = int(words.split()[1].split("\u2013")[0].replace(",", "")) if "\u2013" in words else 9001
                self.wait_for_page(lambda p: p["view"] == words and p["readings"] and p["readings"][0] == first)
        chart.send_keys(Keys.END)
        chart.send_keys(Keys.ARROW_LEFT)
        self.wait_for_page(lambda p: p["readings"] and p["readings"][0] == 8751)  # from 9,001-10,000
        shown = readings[8750:9750]
        hundredths = [t for t, _ in shown]
        mean = (2 * sum(hundredths) + len(shown)) // (2 * len(shown))
        words = lambda h: f"{h // 100}.{h % 100:02d}"  # noqa: E731, a table's one formula
        self.assertEqual(self.browser.find_element("id", "chart-summary").get_attribute("textContent"),
                         f"Shown: readings 8,751 to 9,750 of 10,000. First {words(shown[0][0])} \u00b0C, value "
                         f"{shown[0][1]}; last {words(shown[-1][0])} \u00b0C, value {shown[-1][1]}. Temperature min "
                         f"{words(min(hundredths))}, mean {words(mean)}, max {words(max(hundredths))} \u00b0C.")
        self.assertEqual(chart.get_attribute("aria-describedby"), "chart-summary")

    def test_on_a_phone_a_swipe_scrolls_a_drag_zooms_and_the_plot_takes_the_width(self):
        count = 5000
        self.write_log(reading_lines([(2000 + (i * 37) % 900, (i * 11) % 256) for i in range(count)]))
        view = self.start_log_view()
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                     {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        self.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.open_page(view, count)
        box = self.chart_box()
        self.assertGreaterEqual(box["width"], 390 * 0.7, "the plot leaves the phone's width unused")
        # A swipe up on the chart scrolls the page, and zooms nothing.
        x, y = box["left"] + box["width"] / 2, box["top"] + box["height"] * 0.8
        self.touch("touchStart", [(x, y)])
        for step in range(1, 11):
            self.touch("touchMove", [(x + step, y - 25 * step)])
        self.touch("touchEnd", [])
        scrolled = wait_for("the page to scroll", lambda: self.browser.execute_script("return window.scrollY"),
                            lambda y: y > 50)
        self.assertGreater(scrolled, 50)
        self.assertEqual(self.page()["view"], "Following the newest readings")
        # A narrow zoom still has three reading labels.
        self.browser.execute_script("window.scrollTo(0, 0)")
        chart = self.browser.find_element("id", "chart")
        from selenium.webdriver.common.keys import Keys
        for _ in range(4):
            chart.send_keys("+")
            time.sleep(0.3)
        page = self.wait_for_page(lambda p: p["view"].startswith("Readings ") and len(p["readings"]) < 80)
        labels = self.browser.execute_script("return Array.from(window.logView.chart().axes[0]._values || [])")
        self.assertGreaterEqual(len(labels), 3, (page["view"], labels))
        chart.send_keys(Keys.ESCAPE)

    def test_what_a_screen_reader_hears_is_said_seldom_and_axe_finds_nothing(self):
        self.write_log(reading_lines([(2000, 1), (2100, 2)]))
        view = self.start_log_view()
        self.open_page(view, 2)
        self.assertIsNone(self.browser.find_element("id", "figures").get_attribute("aria-live"))
        # Every change of the live region, from now on.
        self.browser.execute_script("""
            window.announced = [];
            new MutationObserver(() => window.announced.push(document.getElementById("announce").textContent))
              .observe(document.getElementById("announce"), {childList: true, characterData: true, subtree: true});""")
        chart_top = self.chart_box()["top"]
        said = wait_for("the quiet board to be said", lambda: self.browser.execute_script("return window.announced"),
                        lambda a: a, timeout=15)
        self.assertEqual(said, ["The board has gone quiet: no new reading for 5 seconds."])
        self.assertEqual(self.chart_box()["top"], chart_top, "the quiet band moved the chart")
        time.sleep(2)  # its age counts on, unsaid
        self.assertEqual(self.browser.execute_script("return window.announced.length"), 1)
        self.write_log(reading_lines([(2200, 3)]), mode="a")
        said = wait_for("the readings to be said to arrive again",
                        lambda: self.browser.execute_script("return window.announced"), lambda a: len(a) > 1)
        self.assertEqual(said[1:], ["Readings arrive again."])
        # A new run: its notice says when, and goes when dismissed.
        self.write_log(reading_lines([(2300, 4)]))
        notice = wait_for("the new run's notice", lambda: self.browser.execute_script(
            "const band = document.getElementById('notice-band');"
            "return band.hidden ? null : band.textContent.replace(/\\s+/g, ' ').trim();"), bool)
        self.assertRegex(notice, r"^The log was emptied: a new run\. \(at \d\d:\d\d:\d\d\.\d\) \u00d7$")
        self.assertEqual(self.chart_box()["top"], chart_top, "the notice moved the chart")
        self.check_with_axe()
        self.browser.find_element("id", "notice-dismiss").click()
        wait_for("the notice to go", lambda: self.browser.execute_script(
            "return document.getElementById('notice-band').hidden"))
        for button in ("pause", "whole", "clock"):
            self.browser.find_element("id", button).click()
            time.sleep(0.5)
            self.check_with_axe()

    def check_with_axe(self):
        axe = os.environ.get("AXE_CORE_JS", "")
        self.assertTrue(axe and os.path.exists(axe), f"axe-core not given (AXE_CORE_JS): {axe!r}")
        with open(axe) as script:
            self.browser.execute_script(script.read())
        violations = self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document, {resultTypes: ["violations"]}).then(
              results => done(results.violations.map(v => [v.id, v.nodes.map(n => n.target.join(" "))])),
              error => done([["axe failed", String(error)]]));""")
        self.assertEqual(violations, [])

    def test_a_page_whose_scripts_do_not_load_says_so(self):
        self.write_log(reading_lines([(2000, 1)]))
        view = self.start_log_view()
        self.browser.execute_cdp_cmd("Network.enable", {})
        self.addCleanup(self.browser.execute_cdp_cmd, "Network.setBlockedURLs", {"urls": []})
        for blocked in ("*/uPlot.iife.min.js", "*/time_marks.js", "*/app.js"):
            with self.subTest(blocked=blocked):
                self.browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": [blocked]})
                self.browser.get(view.address)
                shown = wait_for("the page to say it did not load", lambda: self.browser.execute_script("""
                    const failed = document.getElementById("page-failed");
                    return failed && getComputedStyle(failed).visibility === "visible" ? failed.textContent : null;"""))
                self.assertEqual(shown, "The page did not load whole (its scripts did not run): reload it.")
                self.assertNotEqual(self.browser.find_element("id", "count").text, "0 readings")
                self.browser.get_log("browser")  # the blocked script's errors, which are this test's
        self.browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        self.open_page(view, 1)
        self.assertFalse(self.browser.find_elements("id", "page-failed"))

    def test_the_view_saves_as_a_png_and_the_csvs_are_named_after_the_log(self):
        count = 600
        readings = [(2000 + (i * 53) % 700, (i * 7) % 256) for i in range(count)]
        self.log = self.dir.file("bench_3.log")
        self.write_log(reading_lines(readings))
        view = self.start_log_view()
        downloads = self.dir.file("downloads")
        os.mkdir(downloads)
        self.browser.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        self.open_page(view, count)
        self.browser.find_element("id", "save").click()
        wanted = os.path.join(downloads, "bench_3_readings_1-600.png")
        wait_for("the picture saved", lambda: os.path.exists(wanted) and os.path.getsize(wanted) > 0)
        time.sleep(0.2)
        with open(wanted, "rb") as picture:
            width, height, rows = png_pixels(picture.read())
        chart = self.browser.execute_script(
            "const c = window.logView.chart().ctx.canvas; return [c.width, c.height];")
        self.assertEqual(width, chart[0])
        self.assertGreater(height, chart[1] + 40, "no room for a heading")
        dark = sum(1 for row in rows[:chart[1] // 6] for pixel in row if sum(pixel) < 200)
        self.assertGreater(dark, 200, "the heading holds no text")
        # Both curves, each in its own pane: the temperature above the value.
        drawn_rows = {}
        for curve in ("--temperature", "--value"):
            hex_colour = self.browser.execute_script(
                "return getComputedStyle(document.documentElement).getPropertyValue(arguments[0]).trim()", curve)
            colour = [int(hex_colour[i:i + 2], 16) for i in (1, 3, 5)]
            drawn = [y for y, row in enumerate(rows[:chart[1] + 40]) for pixel in row
                     if all(abs(a - b) < 40 for a, b in zip(pixel, colour))]
            self.assertGreater(len(drawn), 500, f"the {curve[2:]} line is not in the picture")
            drawn_rows[curve] = sorted(drawn)
        temperature_rows, value_rows = drawn_rows["--temperature"], drawn_rows["--value"]
        self.assertLess(temperature_rows[len(temperature_rows) // 2], value_rows[len(value_rows) // 2])
        # The CSV link: the run, named after the log; a zoom adds one for its range.
        self.assertEqual(self.browser.find_element("id", "csv").get_attribute("download"), "bench_3.csv")
        self.browser.find_element("id", "csv").click()
        whole = os.path.join(downloads, "bench_3.csv")
        wait_for("the CSV saved", lambda: os.path.exists(whole) and os.path.getsize(whole) > 0)
        self.drag_across_chart(0.4, 0.6)
        page = self.wait_for_page(lambda p: p["view"].startswith("Readings ") and p["readings"][0] > 1)
        first, last = [int(n.replace(",", "")) for n in page["view"].split()[1].split("\u2013")]
        link = self.browser.find_element("id", "range-csv")
        self.assertTrue(link.is_displayed())
        self.assertEqual(link.get_attribute("download"), f"bench_3_readings_{first}-{last}.csv")
        link.click()
        part = os.path.join(downloads, f"bench_3_readings_{first}-{last}.csv")
        wait_for("the range's CSV saved", lambda: os.path.exists(part) and os.path.getsize(part) > 0)
        time.sleep(0.2)
        with open(part, newline="") as csv:
            rows = csv.read().split("\r\n")
        self.assertEqual(rows[0], "reading,temperature,value")
        self.assertEqual(rows[1:-1], [f"{n},{readings[n - 1][0] // 100}.{readings[n - 1][0] % 100:02d},"
                                      f"{readings[n - 1][1]}" for n in range(first, last + 1)])

    def test_a_long_history_shows_how_far_it_is_read(self):
        # On every core a machine has, this log's history is read before the
        # page can look twice; on one core it takes long enough to be seen.
        view = self.start_log_view(command=["taskset", "--cpu-list", "0", LOG_VIEW])
        self.open_page(view, 0)
        # A long log put in place at once, as a copied one is.
        block = reading_lines([(1500 + (i * 37) % 2000, i % 256) for i in range(100_000)])
        blocks = 200
        staged = self.dir.file("staged.txt")
        with open(staged, "w", newline="") as log:
            for _ in range(blocks):
                log.write(block)
        total = os.path.getsize(staged)
        os.rename(staged, self.log)
        seen = []
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            page = self.page()
            if page["history"]:
                seen.append(page)
            elif page["count"] == count_text(blocks * 100_000):
                break
            time.sleep(0.05)
        self.assertTrue(seen, "the page never showed the history being read")
        for page in seen:
            match = re.fullmatch(r"Reading the log: ([\d,]+) readings? so far, (\d+)% of ([\d.]+) MB", page["history"])
            self.assertTrue(match, page["history"])
            self.assertAlmostEqual(float(match.group(3)), total / 1e6, places=0)
            self.assertTrue(0 <= page["historyShare"] <= 1, page)
            self.assertLessEqual(abs(int(match.group(2)) - page["historyShare"] * 100), 1, page)
            # Not the log's latest, nor following it, until the history is read.
            self.assertRegex(page["view"], r"^Reading the log's history: \d+%$")
            self.assertEqual((page["latest"], page["follow"]), ("\u2013 \u2013", "false"), page)
            self.assertRegex(page["count"], r"^[\d,]+ readings? read so far$")
        done = self.wait_for_page(lambda p: p["count"] == count_text(blocks * 100_000) and p["history"] is None)
        self.assertEqual(done["view"], "Following the newest readings")
        last = block.split("\n")[-3:-1]
        self.assertEqual(done["latest"], f"{last[0]} {last[1].strip()}")


if __name__ == "__main__":
    unittest.main()
