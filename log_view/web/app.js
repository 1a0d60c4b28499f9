// The live chart: follows the newest readings from log-view's event stream
// (shared by the page's tabs, stream_worker.js), and asks log-view for any
// other range at the chart's resolution, so the browser never holds more than
// a few thousand points. It draws a few frames a second at most, and none
// while its tab is hidden: a temperature needs no more.
"use strict";

(function () {
  // The address log-view printed carries its login's token once; log-view has
  // answered it with a cookie the page's requests carry from now on. Taken off
  // the address bar at once, so that it is in no bookmark, no history entry
  // and no address copied to a colleague.
  const address = new URL(window.location.href);
  if (address.searchParams.has("token")) {
    address.searchParams.delete("token");
    window.history.replaceState(window.history.state, "", address.pathname + address.search + address.hash);
  }

  const {LiveStream, emptyTail, extendTail} = window.liveStream;
  const axisTicks = window.axisTicks;

  // The least time between two frames: about 6 a second. A reading waits for
  // the next frame, after log-view's 50 ms look at the log, and must show
  // within a quarter of a second.
  const FRAME_INTERVAL_MS = 160;
  // A board that has sent nothing for this long is said to be quiet.
  const QUIET_BOARD_MS = 5000;
  const QUIET_TICK_MS = 1000;
  const ZOOM_TIMEOUT_MS = 10000;
  // Room each grid line of the temperature axis needs, in CSS pixels, and
  // what of the chart's height its axes and padding take.
  const TEMPERATURE_LINE_SPACING = 30;
  const CHART_CHROME_HEIGHT = 100;
  // Room a reading number's label needs across ("1,234,567" and a gap), in CSS pixels.
  const READING_LABEL_SPACING = 90;
  const FLAT_TEMPERATURE_MARGIN = 100;  // hundredths either side of a flat temperature, as log-plot has it
  const HUNDREDTHS = 100;
  // A touch that moves less than this is a tap; more across, a drag.
  const TAP_SLOP_PX = 8;
  // Frames noted for anyone measuring the page (bench/page_bench.py).
  const FRAMES_NOTED = 4000;

  const elements = {};
  for (const id of ["log-name", "connection", "count", "latest-temperature", "latest-value", "min", "mean", "max",
                    "notice", "quiet", "problem", "zoom-failed", "history", "history-bar", "history-text", "follow",
                    "pause", "whole", "clock", "save", "csv", "range-csv", "view", "times-note", "cursor-time",
                    "chart"]) {
    elements[id] = document.getElementById(id);
  }

  const numberFormat = new Intl.NumberFormat("en-US");
  const percentFormat = new Intl.NumberFormat("en-US", {style: "percent", maximumFractionDigits: 0});
  const clockFormat = new Intl.DateTimeFormat(undefined, {hour: "2-digit", minute: "2-digit", second: "2-digit",
                                                          fractionalSecondDigits: 1, hour12: false});
  const dayFormat = new Intl.DateTimeFormat(undefined, {dateStyle: "medium"});

  const state = {
    status: null,
    statusAt: 0,
    run: null,
    count: 0,
    paused: false,
    clockAxis: false,
    zoom: null,           // {from, to} while a range is shown instead of the newest readings
    tail: emptyTail(),    // the newest readings, and when they were seen arriving
    zoomTimes: [],        // when the readings of the zoomed range were seen arriving
    zoomRequest: 0,
    frames: [],           // [newest reading drawn, Date.now()] of each frame
  };
  // What needs drawing at the next frame.
  const dirty = {figures: true, chart: true};

  function formatTemperature(value) {
    return value == null ? "\u2013" : value.toFixed(2);
  }

  function setText(element, text) {
    if (element.textContent !== text) {
      element.textContent = text;  // only what changed: each change is a layout and a paint
    }
  }

  function setHidden(element, hidden) {
    if (element.hidden !== hidden) {
      element.hidden = hidden;
    }
  }

  function cssColor(name) {
    return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  }

  function chartSize() {
    const width = Math.max(elements.chart.clientWidth, 280);
    const height = Math.max(240, Math.min(480, Math.round(window.innerHeight * 0.55)));
    return {width, height};
  }

  // --- Times of day --------------------------------------------------------

  // When reading `reading` was seen arriving (ms since 1970), from marks
  // [first reading, count, first seen, last seen]; null when unknown.
  function timeOf(reading, marks) {
    let low = 0;
    let high = marks.length - 1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      const [first, count, firstSeen, lastSeen] = marks[middle];
      if (reading < first) {
        high = middle - 1;
      } else if (reading >= first + count) {
        low = middle + 1;
      } else {
        return count > 1 ? firstSeen + (lastSeen - firstSeen) * (reading - first) / (count - 1) : lastSeen;
      }
    }
    return null;
  }

  function shownTimes() {
    return state.zoom ? state.zoomTimes : state.tail.times;
  }

  function clockText(ms) {
    return clockFormat.format(new Date(ms));
  }

  const axisClockFormat = new Intl.DateTimeFormat(undefined, {hour: "2-digit", minute: "2-digit", second: "2-digit",
                                                              hour12: false});

  // A clock axis's label (ticks in seconds): tenths only where the ticks are closer than a second.
  function axisClockText(seconds, ticks) {
    const fine = ticks.length > 1 && ticks[1] - ticks[0] < 1;
    return (fine ? clockFormat : axisClockFormat).format(new Date(seconds * 1000));
  }

  // --- The chart -----------------------------------------------------------

  // How many intervals the temperature axis has room for at the chart's height.
  function temperatureRoom(u) {
    const plotHeight = u.bbox.height > 0 ? u.bbox.height / devicePixelRatio : u.height - CHART_CHROME_HEIGHT;
    return Math.max(2, Math.floor(plotHeight / TEMPERATURE_LINE_SPACING));
  }

  // The temperature axis: log-plot's rule, so every label is its line's value.
  function temperatureAxisRange(u, min, max) {
    if (min == null || max == null) {
      return [0, 1];
    }
    let low = Math.round(min * HUNDREDTHS);
    let high = Math.round(max * HUNDREDTHS);
    if (low === high) {
      low = Math.max(0, low - FLAT_TEMPERATURE_MARGIN);
      high += FLAT_TEMPERATURE_MARGIN;
    }
    const room = temperatureRoom(u);
    const range = axisTicks.niceRange(low, high, room);
    u.temperatureRange = {...range, room};
    return [range.low / HUNDREDTHS, range.high / HUNDREDTHS];
  }

  // The lines and their labels come from the same step, chosen for the
  // height the chart has as it draws them (a resized chart keeps its range).
  function temperatureSplits(u, axis, min, max) {
    const low = Math.round(min * HUNDREDTHS);
    const high = Math.round(max * HUNDREDTHS);
    const room = temperatureRoom(u);
    const range = u.temperatureRange;
    const same = range && range.low === low && range.high === high && range.room === room;
    u.temperatureStep = same ? range.step : axisTicks.niceStep(Math.max(1, high - low), room);
    return axisTicks.ticksBetween(low, high, u.temperatureStep).map(tick => tick / HUNDREDTHS);
  }

  function temperatureLabels(u, splits) {
    const decimals = axisTicks.labelDecimals(u.temperatureStep || 1);
    return splits.map(value => axisTicks.formatHundredths(Math.round(value * HUNDREDTHS), decimals));
  }

  // Reading numbers are whole: steps of 1, 2 or 5 times a power of ten, never a fraction.
  function readingSplits(u, axis, min, max) {
    const room = Math.max(2, Math.floor(u.bbox.width / devicePixelRatio / READING_LABEL_SPACING));
    const step = axisTicks.niceStep(Math.max(1, Math.ceil(max) - Math.floor(min)), room);
    return axisTicks.ticksBetween(Math.ceil(min), Math.floor(max), step);
  }

  function makeChart() {
    const text = cssColor("--text");
    const grid = cssColor("--grid");
    const axis = {stroke: text, grid: {stroke: grid, width: 1}, ticks: {stroke: grid, width: 1}};
    const xAxis = state.clockAxis ?
      {...axis, label: "Time of day (seen by log-view)", space: 100,
       values: (u, ticks) => ticks.map(t => axisClockText(t, ticks))} :
      {...axis, label: "Reading", splits: readingSplits, values: (u, ticks) => ticks.map(t => numberFormat.format(t))};
    const options = {
      ...chartSize(),
      scales: {x: {time: state.clockAxis}, temperature: {range: temperatureAxisRange}, value: {range: [0, 255]}},
      series: [
        {label: state.clockAxis ? "Time" : "Reading",
         value: (u, v) => (v == null ? "\u2013" : state.clockAxis ? clockText(v * 1000) : numberFormat.format(v))},
        // Whole-pixel lines: a line 1.5 pixels wide costs a sixth more to draw, every frame.
        {label: "Temperature \u00b0C", scale: "temperature", stroke: cssColor("--temperature"), width: 1,
         value: (u, v) => formatTemperature(v)},
        {label: "Value", scale: "value", stroke: cssColor("--value"), width: 1,
         value: (u, v) => (v == null ? "\u2013" : String(v))},
      ],
      axes: [
        xAxis,
        {...axis, scale: "temperature", label: "Temperature \u00b0C", splits: temperatureSplits,
         values: temperatureLabels, size: 60},
        {...axis, scale: "value", side: 1, label: "Value (0\u2013255)", grid: {show: false}},
      ],
      cursor: {
        drag: {x: true, y: false, setScale: false},
        bind: {dblclick: () => () => { follow(); return null; }},
      },
      hooks: {setSelect: [zoomToSelection], setLegend: [showCursorTime]},
    };
    const made = new uPlot(options, [[], [], []], elements.chart);
    watchTouch(made);
    return made;
  }

  let chart = makeChart();
  // The reading number of each point drawn (the x values are times on a clock axis).
  let drawnReadings = [];

  // The chart's data for [readings, temperatures, values] and the marks that
  // time them: on a clock axis, only the readings with a time.
  function chartData(series, marks) {
    if (!state.clockAxis) {
      return {data: series, readings: series[0]};
    }
    const data = [[], [], []];
    const readings = [];
    for (let i = 0; i < series[0].length; i++) {
      const time = timeOf(series[0][i], marks);
      if (time != null) {
        data[0].push(time / 1000);
        data[1].push(series[1][i]);
        data[2].push(series[2][i]);
        readings.push(series[0][i]);
      }
    }
    return {data, readings};
  }

  let shownSeries = [[], [], []];

  function drawSeries(series, marks, xRange) {
    shownSeries = series;
    const {data, readings} = chartData(series, marks);
    drawnReadings = readings;
    if (xRange && !state.clockAxis) {
      chart.setData(data, false);
      chart.setScale("x", xRange);
    } else {
      chart.setData(data);
    }
    showTimesNote(series, marks);
  }

  // Readings in view that have no time are said to have none.
  function showTimesNote(series, marks) {
    const readings = series[0];
    let untimed = 0;
    let lastUntimed = 0;
    for (const reading of readings) {
      if (timeOf(reading, marks) == null) {
        untimed++;
        lastUntimed = reading;
      }
    }
    let note = "";
    if (untimed === readings.length && readings.length > 0) {
      note = "These readings were in the log before log-view started: they have no time of day.";
    } else if (untimed > 0) {
      note = `Readings up to ${numberFormat.format(lastUntimed)} were in the log before log-view started: ` +
             "they have no time of day" + (state.clockAxis ? " and are left out of this axis." : ".");
    }
    setText(elements["times-note"], note);
    setHidden(elements["times-note"], !note);
    // A clock axis with no reading on it says nothing: offered only where some have a time.
    const noTimes = readings.length > 0 && untimed === readings.length;
    elements.clock.disabled = noTimes && !state.clockAxis;
  }

  function showCursorTime(u) {
    const index = u.cursor.idx;
    let text = "";
    if (index != null && drawnReadings[index] != null) {
      const reading = drawnReadings[index];
      const time = timeOf(reading, shownTimes());
      text = time == null ?
        `Reading ${numberFormat.format(reading)}: no time of day (it was in the log before log-view started)` :
        `Reading ${numberFormat.format(reading)}: seen at ${clockText(time)}`;
    }
    setText(elements["cursor-time"], text);
  }

  // --- Zooming -------------------------------------------------------------

  // The reading numbers from one chart position to another.
  function readingsBetween(u, left, right) {
    if (state.clockAxis) {
      if (!drawnReadings.length) {
        return null;
      }
      const at = position => drawnReadings[Math.min(drawnReadings.length - 1, Math.max(0, u.posToIdx(position)))];
      return {from: at(left), to: at(right)};
    }
    return {from: Math.max(1, Math.ceil(u.posToVal(left, "x"))), to: Math.floor(u.posToVal(right, "x"))};
  }

  function zoomToSelection(u) {
    if (u.select.width < 2) {
      return;
    }
    const range = readingsBetween(u, u.select.left, u.select.left + u.select.width);
    u.setSelect({left: 0, top: 0, width: 0, height: 0}, false);
    if (range && range.to >= range.from) {
      zoomTo(range.from, Math.min(range.to, Math.max(state.count, range.from)));
    }
  }

  function viewName(zoom) {
    return zoom ? `readings ${numberFormat.format(zoom.from)}\u2013${numberFormat.format(zoom.to)}` :
      (state.paused ? "the paused view" : "the newest readings");
  }

  async function fetchJson(path) {
    const response = await fetch(path, {signal: AbortSignal.timeout(ZOOM_TIMEOUT_MS)});
    if (!response.ok) {
      // log-view says why in a line of text ("The log changed while it was read; ask again.").
      const reason = (await response.text().catch(() => "")).trim().split("\n")[0];
      throw new Error(`log-view answered ${response.status}${reason ? `: ${reason}` : ""}`);
    }
    return response.json();
  }

  async function zoomTo(from, to) {
    const before = {zoom: state.zoom, times: state.zoomTimes, series: shownSeries,
                    x: {min: chart.scales.x.min, max: chart.scales.x.max}};
    state.zoom = {from, to};
    const request = ++state.zoomRequest;
    const columns = Math.max(1, Math.round(chart.bbox.width / devicePixelRatio));
    setHidden(elements["zoom-failed"], true);
    showView();
    let range;
    let times;
    try {
      [range, times] = await Promise.all([
        fetchJson(`/api/range?from=${from}&to=${to}&columns=${columns}`),
        fetchJson(`/api/times?from=${from}&to=${to}&columns=${columns}`),
      ]);
    } catch (error) {
      if (request === state.zoomRequest) {
        // Back to what was shown, and say so: a chart frozen under the new range would mislead.
        state.zoom = before.zoom;
        state.zoomTimes = before.times;
        if (before.zoom) {
          drawSeries(before.series, before.times, before.x);
        } else {
          dirty.chart = true;
          requestFrame();
        }
        const reason = error && error.name === "TimeoutError" ? "no answer in time" :
          (error && error.message) || String(error);
        elements["zoom-failed"].textContent = `The zoom to readings ${numberFormat.format(from)}\u2013` +
          `${numberFormat.format(to)} failed (${reason}); back to ${viewName(before.zoom)}.`;
        setHidden(elements["zoom-failed"], false);
        showView();
      }
      return;
    }
    if (request !== state.zoomRequest || !state.zoom) {
      return;
    }
    state.zoomTimes = times.times;
    drawSeries([range.reading, range.temperature, range.value], state.zoomTimes,
               {min: from, max: Math.max(to, from + 1)});
    noteFrame(range.reading);
  }

  function follow() {
    state.zoom = null;
    state.zoomRequest++;
    state.paused = false;
    setHidden(elements["zoom-failed"], true);
    dirty.chart = true;
    showView();
    requestFrame();
  }

  // --- Touch: a tap shows the values, a drag or a pinch zooms --------------

  function watchTouch(u) {
    const over = u.over;
    let start = null;  // {x, y, dragging} of one finger, or {pinch: [a, b] values} of two

    const offset = touch => {
      const box = over.getBoundingClientRect();
      return {x: touch.clientX - box.left, y: touch.clientY - box.top};
    };

    over.addEventListener("touchstart", event => {
      if (event.touches.length === 1) {
        start = {...offset(event.touches[0]), dragging: false};
      } else if (event.touches.length === 2) {
        const a = offset(event.touches[0]);
        const b = offset(event.touches[1]);
        start = {pinch: [Math.min(a.x, b.x), Math.max(a.x, b.x)], last: [Math.min(a.x, b.x), Math.max(a.x, b.x)]};
      }
      event.preventDefault();
    }, {passive: false});

    over.addEventListener("touchmove", event => {
      if (!start) {
        return;
      }
      if (start.pinch && event.touches.length === 2) {
        const a = offset(event.touches[0]).x;
        const b = offset(event.touches[1]).x;
        start.last = [Math.min(a, b), Math.max(a, b)];
      } else if (!start.pinch && event.touches.length === 1) {
        const at = offset(event.touches[0]);
        if (Math.abs(at.x - start.x) > TAP_SLOP_PX) {
          start.dragging = true;
          u.setSelect({left: Math.min(start.x, at.x), width: Math.abs(at.x - start.x), top: 0,
                       height: over.clientHeight}, false);
        }
        start.lastX = at.x;
      }
      event.preventDefault();
    }, {passive: false});

    over.addEventListener("touchend", event => {
      if (!start || event.touches.length > 0) {
        return;
      }
      const touch = start;
      start = null;
      if (touch.pinch) {
        pinchZoom(u, touch.pinch, touch.last);
      } else if (touch.dragging) {
        const left = Math.min(touch.x, touch.lastX);
        u.setSelect({left, width: Math.abs(touch.lastX - touch.x), top: 0, height: over.clientHeight}, true);
      } else {
        u.setCursor({left: touch.x, top: touch.y});  // the values under the finger, in the legend
      }
      event.preventDefault();
    }, {passive: false});
  }

  // Fingers that were at `from` (two positions) and are now at `to`: the
  // readings under them at the start are now under them at the end.
  function pinchZoom(u, from, to) {
    const spread = to[1] - to[0];
    if (spread < TAP_SLOP_PX || Math.abs(spread - (from[1] - from[0])) < TAP_SLOP_PX) {
      return;
    }
    const first = readingsBetween(u, from[0], from[1]);
    if (!first) {
      return;
    }
    const perPixel = (first.to - first.from) / spread;
    const width = u.bbox.width / devicePixelRatio;
    const low = Math.max(1, Math.floor(first.from - to[0] * perPixel));
    const high = Math.min(Math.max(state.count, 1), Math.ceil(first.from + (width - to[0]) * perPixel));
    if (high > low) {
      zoomTo(low, high);
    }
  }

  // --- What the page shows -------------------------------------------------

  function showView() {
    const live = !state.zoom && !state.paused;
    elements.pause.setAttribute("aria-pressed", String(state.paused));
    elements.follow.setAttribute("aria-pressed", String(live));
    elements.clock.setAttribute("aria-pressed", String(state.clockAxis));
    if (state.zoom) {
      setText(elements.view, `Readings ${numberFormat.format(state.zoom.from)}\u2013` +
                             `${numberFormat.format(state.zoom.to)} of ${numberFormat.format(state.count)}`);
    } else {
      setText(elements.view, state.paused ? "Paused" : "Following the newest readings");
    }
    showDownloads();
  }

  // The log's name without its folder and its last extension, for the names of downloads.
  function logBaseName() {
    const log = state.status ? state.status.log : "log";
    const name = log.split(/[\\/]/).pop() || "log";
    return (name.includes(".") ? name.slice(0, name.lastIndexOf(".")) : name) || "log";
  }

  function shownRange() {
    if (state.zoom) {
      return {from: state.zoom.from, to: Math.min(state.zoom.to, state.count)};
    }
    const readings = shownSeries[0];
    return readings.length ? {from: readings[0], to: readings[readings.length - 1]} : null;
  }

  function showDownloads() {
    const base = logBaseName();
    elements.csv.setAttribute("download", `${base}.csv`);
    const range = state.zoom ? shownRange() : null;
    setHidden(elements["range-csv"], !range);
    if (range) {
      elements["range-csv"].href = `/log.csv?from=${range.from}&to=${range.to}`;
      elements["range-csv"].setAttribute("download", `${base}_readings_${range.from}-${range.to}.csv`);
    }
  }

  function ageText(ms) {
    const seconds = Math.floor(ms / 1000);
    if (seconds < 120) {
      return `${seconds} s`;
    }
    const minutes = Math.floor(seconds / 60);
    if (minutes < 120) {
      return `${minutes} min ${seconds % 60} s`;
    }
    return `${Math.floor(minutes / 60)} h ${minutes % 60} min`;
  }

  // How long since the newest reading arrived, as log-view saw it.
  function showQuietBoard() {
    const status = state.status;
    let quiet = "";
    if (status && status.state === "following" && status.latestAge != null) {
      const age = status.latestAge + (Date.now() - state.statusAt);
      if (age >= QUIET_BOARD_MS) {
        quiet = `No new reading for ${ageText(age)}`;
      }
    }
    setText(elements.quiet, quiet);
    setHidden(elements.quiet, !quiet);
  }

  function showHistory(status) {
    const history = status.history;
    const reading = history && !history.done;
    setHidden(elements.history, !reading);
    if (reading) {
      const share = history.bytesTotal > 0 ? history.bytesRead / history.bytesTotal : 0;
      elements["history-bar"].value = share;
      setText(elements["history-text"],
              `Reading the log: ${numberFormat.format(status.count)} ${status.count === 1 ? "reading" : "readings"}` +
              ` so far, ${percentFormat.format(share)} of ${megabytes(history.bytesTotal)}`);
    }
  }

  function megabytes(bytes) {
    return bytes >= 1e9 ? `${(bytes / 1e9).toFixed(1)} GB` : `${(bytes / 1e6).toFixed(1)} MB`;
  }

  function showStatus(status) {
    setText(elements["log-name"], status.log);
    setText(elements.count, `${numberFormat.format(status.count)} ${status.count === 1 ? "reading" : "readings"}`);
    setText(elements["latest-temperature"], formatTemperature(status.latest && status.latest.temperature));
    setText(elements["latest-value"], status.latest ? String(status.latest.value) : "\u2013");
    const summary = status.temperature;
    setText(elements.min, formatTemperature(summary && summary.min));
    setText(elements.mean, formatTemperature(summary && summary.mean));
    setText(elements.max, formatTemperature(summary && summary.max));
    let notice = status.notice;
    if (status.state === "waiting" && !notice) {
      notice = `Waiting for ${status.log} to appear\u2026`;
    }
    setText(elements.notice, notice);
    setHidden(elements.notice, !notice);
    const problem = status.lastProblem;
    setHidden(elements.problem, !problem);
    if (problem) {
      const others = status.problems > 1 ? ` (${numberFormat.format(status.problems)} such lines in this run)` : "";
      setText(elements.problem, `Line ${numberFormat.format(problem.line)}: ${problem.message}${others}`);
    }
    showHistory(status);
    showView();
  }

  function noteFrame(readings) {
    if (readings.length) {
      state.frames.push([readings[readings.length - 1], Date.now()]);
      if (state.frames.length > FRAMES_NOTED) {
        state.frames.splice(0, state.frames.length - FRAMES_NOTED);
      }
    }
  }

  // --- Frames: a few a second, only while the tab is seen -------------------

  let frameTimer = null;
  let lastFrame = 0;

  function requestFrame() {
    if (frameTimer !== null || document.hidden) {
      return;  // a hidden tab draws when it is shown again
    }
    const wait = Math.max(0, lastFrame + FRAME_INTERVAL_MS - performance.now());
    frameTimer = setTimeout(() => {
      frameTimer = null;
      drawFrame();
    }, wait);
  }

  function drawFrame() {
    if (document.hidden) {
      return;
    }
    lastFrame = performance.now();
    if (dirty.figures && state.status) {
      dirty.figures = false;
      showStatus(state.status);
    }
    showQuietBoard();
    if (dirty.chart && !state.zoom && !state.paused) {
      dirty.chart = false;
      drawSeries([state.tail.reading, state.tail.temperature, state.tail.value], state.tail.times);
      noteFrame(state.tail.reading);
    }
  }

  // --- The live stream -----------------------------------------------------

  function takeStatus(status, statusAt) {
    if (status.run !== state.run) {
      // A new run of the monitor: what the chart showed belongs to the last one.
      state.run = status.run;
      state.tail = emptyTail();
      if (state.zoom) {
        follow();
      }
    }
    state.status = status;
    state.statusAt = statusAt;
    state.count = status.count;
    dirty.figures = true;
  }

  const LOST_TEXT = elements.connection.textContent;
  const LOGIN_TEXT = "log-view asks for its token again: open the address it printed when it started " +
                     "(it ends in /?token=), or ask whoever runs it.";

  function showConnection(connected, loginNeeded) {
    setText(elements.connection, loginNeeded ? LOGIN_TEXT : LOST_TEXT);
    setHidden(elements.connection, connected !== false);
  }

  function takeMessage(message) {
    if (message.type === "connection") {
      showConnection(message.connected, message.loginNeeded);
      return;
    }
    if (message.type === "snapshot") {
      showConnection(message.connected, message.loginNeeded);
      if (!message.status) {
        return;
      }
      takeStatus(message.status, message.statusAt);
      state.tail = message.tail;
    } else {
      takeStatus(message.status, message.statusAt);  // a new run empties the tail
      state.tail = extendTail(state.tail, message.tail, message.times);
    }
    dirty.chart = true;
    requestFrame();
  }

  function sharedWorker() {
    if (typeof SharedWorker !== "function") {
      return null;
    }
    try {
      return new SharedWorker("/stream_worker.js", {name: "log-view live updates"});
    } catch {
      return null;  // refused (a browser's privacy setting, say): the page runs the stream itself
    }
  }

  function joinStream() {
    const worker = sharedWorker();
    if (worker) {
      let heard = false;
      worker.port.onmessage = event => {
        heard = true;
        takeMessage(event.data);
      };
      // A worker that cannot run (its script failed) says nothing: the page runs the stream itself.
      worker.addEventListener("error", () => {
        if (!heard) {
          heard = true;
          new LiveStream(takeMessage).start();
        }
      });
      worker.port.start();
      window.addEventListener("pagehide", () => worker.port.postMessage("leaving"));
      // A hidden tab draws nothing, so it needs no updates either: on being
      // shown it is sent the newest readings at once.
      const tellVisibility = () => worker.port.postMessage(document.hidden ? "hidden" : "shown");
      document.addEventListener("visibilitychange", tellVisibility);
      window.addEventListener("pageshow", tellVisibility);
      if (document.hidden) {
        tellVisibility();
      }
      return;
    }
    new LiveStream(takeMessage).start();
  }

  // --- A picture of the view -----------------------------------------------

  function statsLine() {
    const status = state.status;
    if (!status || !status.temperature) {
      return "No readings";
    }
    const t = status.temperature;
    return `${numberFormat.format(status.count)} readings; latest ${formatTemperature(status.latest.temperature)}` +
           ` \u00b0C, value ${status.latest.value}; temperature min ${formatTemperature(t.min)}, mean ` +
           `${formatTemperature(t.mean)}, max ${formatTemperature(t.max)} \u00b0C`;
  }

  function rangeLine(range) {
    if (!range) {
      return "No readings shown";
    }
    let line = `Readings ${numberFormat.format(range.from)}\u2013${numberFormat.format(range.to)} of ` +
               numberFormat.format(state.count);
    const first = timeOf(range.from, shownTimes());
    const last = timeOf(range.to, shownTimes());
    if (first != null && last != null) {
      line += `, seen ${dayFormat.format(new Date(first))} ${clockText(first)} to ${clockText(last)}`;
    }
    return line;
  }

  // The chart as drawn, under a heading with the log, the range and the
  // figures, and a key to the lines: a picture for a report.
  function savePicture() {
    const source = chart.ctx.canvas;
    const scale = source.width / chart.width;
    const lineHeight = Math.round(20 * scale);
    const heading = 3 * lineHeight + Math.round(12 * scale);
    const canvas = document.createElement("canvas");
    canvas.width = source.width;
    canvas.height = source.height + heading + lineHeight + Math.round(8 * scale);
    const ctx = canvas.getContext("2d");
    ctx.fillStyle = cssColor("--background");
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = cssColor("--text");
    const font = getComputedStyle(document.body).fontFamily;
    ctx.font = `bold ${Math.round(16 * scale)}px ${font}`;
    const left = Math.round(10 * scale);
    const range = shownRange();
    ctx.fillText(`Temperature log ${state.status ? state.status.log : ""}`, left, lineHeight);
    ctx.font = `${Math.round(13 * scale)}px ${font}`;
    ctx.fillText(rangeLine(range), left, 2 * lineHeight);
    ctx.fillText(statsLine(), left, 3 * lineHeight);
    ctx.drawImage(source, 0, heading);
    let x = left;
    const keyY = heading + source.height + lineHeight;
    for (const [label, colour] of [["Temperature \u00b0C", "--temperature"], ["Value (0\u2013255)", "--value"]]) {
      ctx.fillStyle = cssColor(colour);
      ctx.fillRect(x, keyY - Math.round(6 * scale), Math.round(24 * scale), Math.round(3 * scale));
      x += Math.round(30 * scale);
      ctx.fillStyle = cssColor("--text");
      ctx.fillText(label, x, keyY);
      x += ctx.measureText(label).width + Math.round(24 * scale);
    }
    const name = range ? `${logBaseName()}_readings_${range.from}-${range.to}.png` : `${logBaseName()}.png`;
    canvas.toBlob(blob => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, "image/png");
  }

  // --- Controls ------------------------------------------------------------

  elements.follow.addEventListener("click", follow);
  elements.pause.addEventListener("click", () => {
    state.paused = !state.paused;
    dirty.chart = true;
    showView();
    requestFrame();
  });
  elements.whole.addEventListener("click", () => {
    if (state.count > 0) {
      zoomTo(1, state.count);
    }
  });
  elements.clock.addEventListener("click", () => {
    state.clockAxis = !state.clockAxis;
    remakeChart();
    showView();
  });
  elements.save.addEventListener("click", savePicture);

  function remakeChart() {
    // uPlot draws with the colours and the kind of axis it was made with: make it anew.
    const series = shownSeries;
    const x = state.zoom ? {min: state.zoom.from, max: Math.max(state.zoom.to, state.zoom.from + 1)} : null;
    chart.destroy();
    chart = makeChart();
    drawSeries(series, shownTimes(), x);
  }

  new ResizeObserver(() => chart.setSize(chartSize())).observe(elements.chart);
  window.matchMedia("(prefers-color-scheme: dark)").addEventListener("change", remakeChart);
  document.addEventListener("visibilitychange", () => {
    if (!document.hidden) {
      requestFrame();  // what came while hidden, in one frame
    }
  });
  setInterval(() => {
    if (!document.hidden) {
      showQuietBoard();
    }
  }, QUIET_TICK_MS);

  // For the tests, the benchmark and the curious: what the chart shows now.
  window.logView = {chart: () => chart, state, get frames() { return state.frames; }, timeOf};

  showView();
  joinStream();
})();
