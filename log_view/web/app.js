// The live chart: follows the newest readings from log-view's event stream
// (shared by the page's tabs, stream_worker.js), and asks log-view for any
// other range at the chart's resolution, so the browser never holds more than
// a few thousand points. It draws a few frames a second at most, and none
// while its tab is hidden: a temperature needs no more.
import * as axisTicks from "./axis_ticks.js";
import {LiveStream, emptyTail, extendTail} from "./live_stream.js";
import {timeOf, timedPoints} from "./time_marks.js";

{

  // The least time between two frames: about 6 a second. A reading waits for
  // the next frame, after log-view's 50 ms look at the log, and must show
  // within a quarter of a second.
  const FRAME_INTERVAL_MS = 160;
  // A board that has sent nothing for this long is said to be quiet.
  const QUIET_BOARD_MS = 5000;
  const QUIET_TICK_MS = 1000;
  // A screen reader is told something at most this often.
  const ANNOUNCE_INTERVAL_MS = 5000;
  // A notice about an event (a new run) shows this long.
  const NOTICE_EVENT_MS = 60000;
  // An arrow key moves the chart by this share of what it shows.
  const KEY_PAN_SHARE = 0.25;
  const ZOOM_TIMEOUT_MS = 10000;
  // Room each grid line of the temperature axis needs, in CSS pixels, and
  // what of the chart's height its axes and padding take.
  const TEMPERATURE_LINE_SPACING = 30;
  const CHART_CHROME_HEIGHT = 100;
  // The value pane's lines, and the size of each pane's name, in CSS pixels.
  const VALUE_LINE_SPACING = 20;
  const PANE_NAME_PX = 12;
  const PANE_NAME_INSET_PX = 4;
  const MOST_VALUE = 255;
  // The widths of the temperature axis ("16383.00") and the value axis ("255").
  const TEMPERATURE_AXIS_PX = 56;
  const VALUE_AXIS_PX = 40;
  // Room an x label needs across: a character's width and the gap beside
  // it, in CSS pixels, and the longest clock label ("05:07:00.025", "Jan 12 05:07").
  const LABEL_CHARACTER_PX = 7;
  const LABEL_GAP_PX = 24;
  const CLOCK_LABEL_CHARACTERS = 12;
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
                    "chart", "latest-unread", "page-failed", "notice-band", "notice-time", "notice-dismiss", "keys",
                    "chart-summary", "announce", "bands"]) {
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
    // What the chart draws: [readings, temperatures, values] and the time
    // marks that go with them, kept as drawn, so that a paused or zoomed view
    // keeps its times while the live tail's move on.
    shown: {series: [[], [], []], times: [], every: true},
    zoomRequest: 0,
    quiet: null,          // whether the board was last said to be quiet; null: not yet known
    notice: {text: "", seenAt: 0, dismissed: false},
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
    const height = Math.max(300, Math.min(560, Math.round(window.innerHeight * 0.6)));
    return {width, height};
  }

  // --- Times of day --------------------------------------------------------

  function shownTimes() {
    return state.shown.times;
  }

  function clockText(ms) {
    return clockFormat.format(new Date(ms));
  }

  // --- The chart -----------------------------------------------------------

  // The plot is two panes over one reading axis, so that neither curve hides
  // the other however many readings a column holds: the temperature above,
  // the value below, each with a band above it for its name. Each scale is
  // widened past its pane so that its readings land in their own pane only.
  // From the plot's top, as shares of its height:
  const PANES = {
    temperature: {name: "Temperature \u00b0C", colour: "--temperature", band: 0, top: 0.07, bottom: 0.63},
    value: {name: "Value (0\u2013255)", colour: "--value", band: 0.65, top: 0.73, bottom: 1},
  };
  // The widened scale [min, max] that puts `low`..`high` in `pane`.
  function paneScale(pane, low, high) {
    const perShare = (high - low) / (pane.bottom - pane.top);
    return [low - perShare * (1 - pane.bottom), high + perShare * pane.top];
  }
  // The pane's own `low`..`high` back from its widened scale.
  function paneRange(pane, min, max) {
    const perShare = max - min;
    return [min + perShare * (1 - pane.bottom), max - perShare * pane.top];
  }

  function plotHeight(u) {
    return u.bbox.height > 0 ? u.bbox.height / devicePixelRatio : u.height - CHART_CHROME_HEIGHT;
  }

  // How many intervals a pane's axis has room for at the chart's height.
  function paneRoom(u, pane, spacing) {
    return Math.max(2, Math.floor(plotHeight(u) * (pane.bottom - pane.top) / spacing));
  }

  // The temperature axis: log-plot's rule, so every label is its line's
  // value. Its step is kept for the splits and labels drawn with it (a
  // resized chart keeps its range).
  let temperatureAxis = null;

  function temperatureAxisRange(u, min, max) {
    if (min == null || max == null) {
      return paneScale(PANES.temperature, 0, 1);
    }
    let low = Math.round(min * HUNDREDTHS);
    let high = Math.round(max * HUNDREDTHS);
    if (low === high) {
      low = Math.max(0, low - FLAT_TEMPERATURE_MARGIN);
      high += FLAT_TEMPERATURE_MARGIN;
    }
    const room = paneRoom(u, PANES.temperature, TEMPERATURE_LINE_SPACING);
    const range = axisTicks.niceRange(low, high, room);
    temperatureAxis = {...range, room};
    return paneScale(PANES.temperature, range.low / HUNDREDTHS, range.high / HUNDREDTHS);
  }

  // The lines and their labels come from the same step, chosen for the
  // height the chart has as it draws them; only the temperature pane has them.
  function temperatureSplits(u, axis, min, max) {
    const [paneLow, paneHigh] = paneRange(PANES.temperature, min, max);
    const low = Math.round(paneLow * HUNDREDTHS);
    const high = Math.round(paneHigh * HUNDREDTHS);
    const room = paneRoom(u, PANES.temperature, TEMPERATURE_LINE_SPACING);
    const range = temperatureAxis;
    const same = range && range.low === low && range.high === high && range.room === room;
    const step = same ? range.step : axisTicks.niceStep(Math.max(1, high - low), room);
    temperatureAxis = {low, high, step, room};
    return axisTicks.ticksBetween(low, high, step).map(tick => tick / HUNDREDTHS);
  }

  function temperatureLabels(u, splits) {
    const decimals = axisTicks.labelDecimals(temperatureAxis ? temperatureAxis.step : 1);
    return splits.map(value => axisTicks.formatHundredths(Math.round(value * HUNDREDTHS), decimals));
  }

  // The value pane's lines: whole steps from 0 to 255, as many as its height has room for.
  function valueSplits(u) {
    const step = axisTicks.niceStep(MOST_VALUE, paneRoom(u, PANES.value, VALUE_LINE_SPACING));
    return axisTicks.ticksBetween(0, MOST_VALUE, step);
  }

  // Each pane's name in the band above it, and a rule between the panes.
  function drawPaneNames(u) {
    const ctx = u.ctx;
    const {left, top, width, height} = u.bbox;
    ctx.save();
    ctx.font = `${Math.round(PANE_NAME_PX * devicePixelRatio)}px ${getComputedStyle(document.body).fontFamily}`;
    ctx.textBaseline = "middle";
    for (const pane of [PANES.temperature, PANES.value]) {
      ctx.fillStyle = cssColor(pane.colour);
      ctx.fillText(pane.name, left + PANE_NAME_INSET_PX * devicePixelRatio, top + height * (pane.band + pane.top) / 2);
    }
    ctx.strokeStyle = cssColor("--muted");
    ctx.lineWidth = devicePixelRatio;
    const rule = Math.round(top + height * PANES.value.band) + 0.5;
    ctx.beginPath();
    ctx.moveTo(left, rule);
    ctx.lineTo(left + width, rule);
    ctx.stroke();
    ctx.restore();
  }

  // Reading numbers are whole: steps of 1, 2 or 5 times a power of ten, never a fraction.
  function xRoom(u, spacing) {
    return Math.floor(u.bbox.width / devicePixelRatio / spacing);
  }

  // Room a label needs across: its characters and a gap.
  function labelSpacing(characters) {
    return characters * LABEL_CHARACTER_PX + LABEL_GAP_PX;
  }

  function readingSplits(u, axis, min, max) {
    return axisTicks.readingTicks(min, max, xRoom(u, labelSpacing(numberFormat.format(Math.ceil(max)).length)));
  }

  // East of UTC, in minutes, in the middle of the range shown.
  function offsetMinutes(min, max) {
    return -new Date((min + max) * 500).getTimezoneOffset();
  }

  // The clock axis's ticks, x in seconds: round times of the local day, as
  // fine as the span needs down to a millisecond, each label unique.
  let clockStep = 1;

  function clockSplits(u, axis, min, max) {
    const lowMs = Math.ceil(min * 1000);
    const highMs = Math.floor(max * 1000);
    const {ticks, step} = axisTicks.clockTicks(lowMs, highMs, xRoom(u, labelSpacing(CLOCK_LABEL_CHARACTERS)),
                                               offsetMinutes(min, max));
    clockStep = step;
    return ticks.map(ms => ms / 1000);
  }

  function clockValues(u, splits) {
    const ticks = splits.map(seconds => Math.round(seconds * 1000));
    return axisTicks.clockLabels(ticks, clockStep, offsetMinutes(splits[0] || 0, splits[splits.length - 1] || 0));
  }

  function makeChart() {
    const text = cssColor("--text");
    const grid = cssColor("--grid");
    const axis = {stroke: text, grid: {stroke: grid, width: 1}, ticks: {stroke: grid, width: 1}};
    const xAxis = state.clockAxis ?
      {...axis, label: "Time of day (seen by log-view)",
       splits: clockSplits, values: clockValues} :
      {...axis, label: "Reading", splits: readingSplits, values: (u, ticks) => ticks.map(t => numberFormat.format(t))};
    const options = {
      ...chartSize(),
      scales: {x: {time: state.clockAxis}, temperature: {range: temperatureAxisRange},
               value: {range: () => paneScale(PANES.value, 0, MOST_VALUE)}},
      series: [
        {label: state.clockAxis ? "Time" : "Reading",
         value: (u, v) => (v == null ? "\u2013" : state.clockAxis ? clockText(v * 1000) : numberFormat.format(v))},
        // Whole-pixel lines: a line 1.5 pixels wide costs a sixth more to draw, every frame.
        {label: "Temperature\u00a0\u00b0C", scale: "temperature", stroke: cssColor("--temperature"), width: 1,
         value: (u, v) => formatTemperature(v)},
        {label: "Value", scale: "value", stroke: cssColor("--value"), width: 1,
         value: (u, v) => (v == null ? "\u2013" : String(v))},
      ],
      axes: [
        xAxis,
        // The panes name their axes (drawPaneNames): an axis's own label would
        // sit between the panes.
        {...axis, scale: "temperature", splits: temperatureSplits, values: temperatureLabels,
         size: TEMPERATURE_AXIS_PX},
        {...axis, scale: "value", side: 1, splits: valueSplits, size: VALUE_AXIS_PX},
      ],
      cursor: {
        drag: {x: true, y: false, setScale: false},
        bind: {dblclick: () => () => { follow(); return null; }},
      },
      hooks: {setSelect: [zoomToSelection], setLegend: [showCursorTime], draw: [drawPaneNames]},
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
    return timedPoints(series, marks);
  }


  // `shown`: {series, times, every}, every: whether the series holds every
  // reading of its range (else each column's extremes).
  function drawSeries(shown, xRange) {
    state.shown = shown;
    const {series, times: marks} = shown;
    const {data, readings} = chartData(series, marks);
    drawnReadings = readings;
    if (xRange && !state.clockAxis) {
      chart.setData(data, false);
      chart.setScale("x", xRange);
    } else {
      chart.setData(data);
    }
    showTimesNote(series, marks);
    showSummary(shown);
  }

  // The range shown in words, for a screen reader: its first and last
  // reading, and its lowest, mean and highest temperature. The mean is
  // given only where every reading of the range is at hand.
  function showSummary({series, every}) {
    const [readings, temperatures, values] = series;
    let text = "No readings shown.";
    if (readings.length > 0) {
      const last = readings.length - 1;
      let low = Infinity;
      let high = -Infinity;
      let sum = 0;
      for (const temperature of temperatures) {
        low = Math.min(low, temperature);
        high = Math.max(high, temperature);
        sum += Math.round(temperature * HUNDREDTHS);
      }
      const mean = every ? `, mean ${formatTemperature(Math.round(sum / readings.length) / HUNDREDTHS)}` : "";
      text = `Shown: readings ${numberFormat.format(readings[0])} to ${numberFormat.format(readings[last])} ` +
             `of ${numberFormat.format(state.count)}. First ${formatTemperature(temperatures[0])} \u00b0C, ` +
             `value ${values[0]}; last ${formatTemperature(temperatures[last])} \u00b0C, value ${values[last]}. ` +
             `Temperature min ${formatTemperature(low)}${mean}, max ${formatTemperature(high)} \u00b0C.`;
    }
    setText(elements["chart-summary"], text);
  }

  // Readings in view that have no time are said to have none.
  // How many readings of the run were in the log before log-view started,
  // as log-view counts them.
  function readingsBeforeStart() {
    return state.status ? state.status.untimed : 0;
  }

  // Readings in view that have no time are said to have none, and why.
  function showTimesNote(series, marks) {
    const readings = series[0];
    const untimed = readings.filter(reading => timeOf(reading, marks) == null).length;
    const before = readingsBeforeStart();
    let note = "";
    if (untimed === readings.length && readings.length > 0) {
      note = readings[readings.length - 1] <= before ?
        "These readings were in the log before log-view started: they have no time of day." :
        "These readings have no time of day: log-view read them in a backlog at once.";
    } else if (readings.length > 0 && readings[0] <= before) {
      note = `Readings up to ${numberFormat.format(before)} were in the log before log-view started: ` +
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
      const why = reading <= readingsBeforeStart() ? "it was in the log before log-view started" :
        "log-view read it in a backlog at once";
      text = time == null ? `Reading ${numberFormat.format(reading)}: no time of day (${why})` :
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

  // `whole`: the whole run, as the Whole run button asks for it.
  async function zoomTo(from, to, whole = false) {
    const before = {zoom: state.zoom, shown: state.shown,
                    x: {min: chart.scales.x.min, max: chart.scales.x.max}};
    state.zoom = {from, to, whole};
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
        if (before.zoom) {
          drawSeries(before.shown, before.x);
        } else {
          dirty.chart = true;
          requestFrame();
        }
        const reason = error && error.name === "TimeoutError" ? "no answer in time" :
          (error && error.message) || String(error);
        elements["zoom-failed"].textContent = `The zoom to readings ${numberFormat.format(from)}\u2013` +
          `${numberFormat.format(to)} failed (${reason}); back to ${viewName(before.zoom)}.`;
        setHidden(elements["zoom-failed"], false);
        announce(elements["zoom-failed"].textContent);
        showView();
      }
      return;
    }
    if (request !== state.zoomRequest || !state.zoom) {
      return;
    }
    drawSeries({series: [range.reading, range.temperature, range.value], times: times.times, every: range.every},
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

  // A finger that moves up or down scrolls the page as ever (the chart's
  // touch-action is pan-y); one that moves across selects readings to zoom
  // to, two that spread or close zoom, and a tap shows the values under it.
  // Only what the page takes as its own gesture is kept from the browser.
  function watchTouch(u) {
    const over = u.over;
    let start = null;  // {x, y, dragging} of one finger, or {pinch: [a, b] values} of two

    const offset = touch => {
      const box = over.getBoundingClientRect();
      return {x: touch.clientX - box.left, y: touch.clientY - box.top};
    };
    const keep = event => {
      if (event.cancelable) {
        event.preventDefault();
      }
    };

    over.addEventListener("touchstart", event => {
      if (event.touches.length === 1) {
        start = {...offset(event.touches[0]), dragging: false};
      } else if (event.touches.length === 2) {
        const a = offset(event.touches[0]);
        const b = offset(event.touches[1]);
        start = {pinch: [Math.min(a.x, b.x), Math.max(a.x, b.x)], last: [Math.min(a.x, b.x), Math.max(a.x, b.x)]};
        keep(event);
      }
    }, {passive: false});

    over.addEventListener("touchmove", event => {
      if (!start) {
        return;
      }
      if (start.pinch && event.touches.length === 2) {
        const a = offset(event.touches[0]).x;
        const b = offset(event.touches[1]).x;
        start.last = [Math.min(a, b), Math.max(a, b)];
        keep(event);
      } else if (!start.pinch && event.touches.length === 1) {
        const at = offset(event.touches[0]);
        const across = Math.abs(at.x - start.x);
        if (!start.dragging && Math.abs(at.y - start.y) > TAP_SLOP_PX && Math.abs(at.y - start.y) > across) {
          start = null;  // a swipe up or down: the page scrolls, and the chart leaves it alone
          return;
        }
        if (across > TAP_SLOP_PX) {
          start.dragging = true;
          u.setSelect({left: Math.min(start.x, at.x), width: across, top: 0, height: over.clientHeight}, false);
        }
        start.lastX = at.x;
        if (start.dragging) {
          keep(event);
        }
      }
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
      keep(event);  // no mouse events made up from the touch after it
    }, {passive: false});
    over.addEventListener("touchcancel", () => {
      start = null;
    });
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

  // The share of the log's history read, while it is read: until then the
  // newest readings are not the log's newest, and nothing is followed yet.
  function historyShare() {
    const history = state.status && state.status.history;
    if (!history || history.done) {
      return null;
    }
    return history.bytesTotal > 0 ? history.bytesRead / history.bytesTotal : 0;
  }

  function showView() {
    const share = historyShare();
    const live = !state.zoom && !state.paused && share == null;
    elements.pause.setAttribute("aria-pressed", String(state.paused));
    elements.follow.setAttribute("aria-pressed", String(live));
    elements.whole.setAttribute("aria-pressed", String(Boolean(state.zoom && state.zoom.whole)));
    elements.clock.setAttribute("aria-pressed", String(state.clockAxis));
    if (state.zoom) {
      setText(elements.view, `Readings ${numberFormat.format(state.zoom.from)}\u2013` +
                             `${numberFormat.format(state.zoom.to)} of ${numberFormat.format(state.count)}`);
    } else if (state.paused) {
      setText(elements.view, "Paused");
    } else {
      setText(elements.view, share == null ? "Following the newest readings" :
        `Reading the log's history: ${percentFormat.format(share)}`);
    }
    showDownloads();
    showBands();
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
    const readings = state.shown.series[0];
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
    const isQuiet = Boolean(quiet);
    if (isQuiet !== state.quiet) {
      // Said once as it begins and once as it ends, not at each second of its age.
      if (state.quiet != null) {
        announce(isQuiet ? "The board has gone quiet: no new reading for 5 seconds." : "Readings arrive again.");
      }
      state.quiet = isQuiet;
    }
    showBands();
  }

  // The key hint fills the room kept for a band while no band needs it.
  function showBands() {
    const shown = Array.from(elements.bands.children).some(band => band !== elements.keys && !band.hidden &&
                                                          band !== elements["page-failed"]);
    setHidden(elements.keys, shown);
  }

  // --- What a screen reader is told ------------------------------------------

  // A live region spoken only when something a person needs changes, and at
  // most once in ANNOUNCE_INTERVAL_MS: what comes sooner waits, and the
  // latest of what waited is said.
  let announced = 0;
  let waitingAnnouncement = null;

  function announce(text) {
    const now = performance.now();
    if (waitingAnnouncement !== null) {
      waitingAnnouncement.text = text;
      return;
    }
    const wait = announced + ANNOUNCE_INTERVAL_MS - now;
    if (wait <= 0) {
      announced = now;
      elements.announce.textContent = text;
      return;
    }
    waitingAnnouncement = {text};
    setTimeout(() => {
      const {text: latest} = waitingAnnouncement;
      waitingAnnouncement = null;
      announce(latest);
    }, wait);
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
    // While the history is read, the latest reading read is not the log's latest: none is given.
    const latest = historyShare() == null ? status.latest : null;
    setText(elements["latest-temperature"], formatTemperature(latest && latest.temperature));
    setText(elements["latest-value"], latest ? String(latest.value) : "\u2013");
    setHidden(elements["latest-unread"], historyShare() == null);
    const summary = status.temperature;
    setText(elements.min, formatTemperature(summary && summary.min));
    setText(elements.mean, formatTemperature(summary && summary.mean));
    setText(elements.max, formatTemperature(summary && summary.max));
    let notice = status.notice;
    if (status.state === "waiting" && !notice) {
      notice = `Waiting for ${status.log} to appear\u2026`;
    }
    showNotice(notice, status.state === "waiting");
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
      drawSeries({series: [state.tail.reading, state.tail.temperature, state.tail.value], times: state.tail.times,
                  every: true});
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

  function showConnection(connected) {
    const lost = connected === false;
    if (lost !== !elements.connection.hidden) {
      announce(lost ? "The connection to log-view is lost: reconnecting." : "Connected to log-view again.");
    }
    setHidden(elements.connection, !lost);
    showBands();
  }

  // log-view's notice, with when the page first saw it. One about a
  // condition (the log is not there) stays while it is true; one about an
  // event (a new run) goes after NOTICE_EVENT_MS; either goes when dismissed.
  function showNotice(text, condition) {
    const notice = state.notice;
    if (text !== notice.text) {
      Object.assign(notice, {text, seenAt: Date.now(), dismissed: false});
      if (text) {
        announce(text);
      }
    }
    const stale = !condition && Date.now() - notice.seenAt > NOTICE_EVENT_MS;
    const shown = Boolean(text) && !notice.dismissed && !stale;
    setText(elements.notice, text);
    setText(elements["notice-time"], text ? `(at ${clockFormat.format(new Date(notice.seenAt))})` : "");
    setHidden(elements.notice, !shown);
    setHidden(elements["notice-band"], !shown);
    showBands();
  }

  function takeMessage(message) {
    if (message.type === "connection") {
      showConnection(message.connected);
      return;
    }
    if (message.type === "snapshot") {
      showConnection(message.connected);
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
      return new SharedWorker("/stream_worker.js", {type: "module", name: "log-view live updates"});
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
      zoomTo(1, state.count, true);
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
    const x = state.zoom ? {min: state.zoom.from, max: Math.max(state.zoom.to, state.zoom.from + 1)} : null;
    chart.destroy();
    chart = makeChart();
    drawSeries(state.shown, x);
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
      if (state.notice.text) {
        dirty.figures = true;  // an event's notice goes in time, updates or not
        requestFrame();
      }
    }
  }, QUIET_TICK_MS);

  elements["notice-dismiss"].addEventListener("click", () => {
    state.notice.dismissed = true;
    dirty.figures = true;
    requestFrame();
  });

  // --- Keys on the chart -----------------------------------------------------

  // The readings shown, as a range to move or zoom from.
  function keyRange() {
    return state.zoom ? {from: state.zoom.from, to: Math.max(state.zoom.to, state.zoom.from + 1)} : shownRange();
  }

  // Readings `from`..`to` moved inside the run, their span kept (as far as the run is long).
  function zoomInside(from, to) {
    const count = state.count;
    const span = Math.min(Math.max(1, to - from), Math.max(1, count - 1));
    const first = Math.min(Math.max(1, from), Math.max(1, count - span));
    zoomTo(first, first + span);
  }

  elements.chart.addEventListener("keydown", event => {
    const range = keyRange();
    if (!range || state.count < 2 || event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    const span = range.to - range.from;
    const middle = (range.from + range.to) / 2;
    const step = Math.max(1, Math.round(span * KEY_PAN_SHARE));
    const actions = {
      ArrowLeft: () => zoomInside(range.from - step, range.to - step),
      ArrowRight: () => zoomInside(range.from + step, range.to + step),
      "+": () => zoomInside(Math.round(middle - span / 4), Math.round(middle - span / 4) + Math.max(1, Math.round(span / 2))),
      "-": () => zoomInside(Math.round(middle - span), Math.round(middle - span) + span * 2),
      Home: () => zoomInside(1, 1 + span),
      End: () => zoomInside(state.count - span, state.count),
      Escape: follow,
    };
    actions["="] = actions["+"];
    actions._ = actions["-"];
    const action = actions[event.key];
    if (action) {
      event.preventDefault();
      action();
    }
  });

  // For the tests, the benchmark and the curious: what the chart shows now.
  window.logView = {chart: () => chart, state, get frames() { return state.frames; }, timeOf};

  showView();
  joinStream();
  // The scripts run: what says they did not is not needed. The styles are
  // checked too, which a failed asset would leave out without a word.
  elements["page-failed"].remove();
  if (!cssColor("--background") || getComputedStyle(chart.over).position !== "absolute") {
    const failed = document.createElement("p");
    failed.className = "alert";
    failed.textContent = "The page's styles did not load: reload it.";
    elements.bands.prepend(failed);
  }
}
