// The live chart: follows the newest readings from log-view's event stream,
// and asks log-view for any other range at the chart's resolution, so the
// browser never holds more than a few thousand points.
"use strict";

(function () {
  // Readings the followed chart shows: the newest this many.
  const FOLLOW_WINDOW = 1000;
  const RECONNECT_DELAY_MS = 2000;
  // A connection that dies without closing (log-view stopped dead, a network
  // gone quiet) reports no error. After this long without an update the page
  // asks log-view itself, and takes no answer in time as a lost connection.
  const QUIET_LIMIT_MS = 10000;
  const PROBE_TIMEOUT_MS = 5000;

  const elements = {};
  for (const id of ["log-name", "connection", "count", "latest-temperature", "latest-value", "min", "mean", "max",
                    "notice", "problem", "follow", "pause", "whole", "view", "chart"]) {
    elements[id] = document.getElementById(id);
  }

  const numberFormat = new Intl.NumberFormat("en-US");
  const state = {
    run: null,
    count: 0,
    following: true,
    paused: false,
    zoom: null,          // {from, to} while a range is shown instead of the newest readings
    tail: [[], [], []],  // the newest readings: reading numbers, temperatures, values
    zoomRequest: 0,
  };

  function formatTemperature(value) {
    return value == null ? "\u2013" : value.toFixed(2);
  }

  function cssColor(name) {
    return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  }

  function chartSize() {
    const width = Math.max(elements.chart.clientWidth, 280);
    const height = Math.max(240, Math.min(480, Math.round(window.innerHeight * 0.55)));
    return {width, height};
  }

  function makeChart() {
    const text = cssColor("--text");
    const grid = cssColor("--grid");
    const axis = {stroke: text, grid: {stroke: grid, width: 1}, ticks: {stroke: grid, width: 1}};
    const options = {
      ...chartSize(),
      scales: {x: {time: false}, temperature: {auto: true}, value: {range: [0, 255]}},
      series: [
        {label: "Reading", value: (u, v) => (v == null ? "\u2013" : numberFormat.format(v))},
        {label: "Temperature \u00b0C", scale: "temperature", stroke: cssColor("--temperature"), width: 1.5,
         value: (u, v) => formatTemperature(v)},
        {label: "Value", scale: "value", stroke: cssColor("--value"), width: 1,
         value: (u, v) => (v == null ? "\u2013" : String(v))},
      ],
      axes: [
        {...axis, label: "Reading", values: (u, ticks) => ticks.map(t => numberFormat.format(t))},
        {...axis, scale: "temperature", label: "Temperature \u00b0C", values: (u, ticks) => ticks.map(t => t.toFixed(1))},
        {...axis, scale: "value", side: 1, label: "Value (0\u2013255)", grid: {show: false}},
      ],
      cursor: {
        drag: {x: true, y: false, setScale: false},
        bind: {dblclick: () => () => { follow(); return null; }},
      },
      hooks: {setSelect: [zoomToSelection]},
    };
    return new uPlot(options, state.tail, elements.chart);
  }

  let chart = makeChart();

  function zoomToSelection(u) {
    if (u.select.width < 2) {
      return;
    }
    const from = Math.max(1, Math.ceil(u.posToVal(u.select.left, "x")));
    const to = Math.floor(u.posToVal(u.select.left + u.select.width, "x"));
    u.setSelect({left: 0, top: 0, width: 0, height: 0}, false);
    if (to >= from) {
      zoomTo(from, to);
    }
  }

  async function zoomTo(from, to) {
    state.zoom = {from, to};
    const request = ++state.zoomRequest;
    const columns = Math.max(1, Math.round(chart.bbox.width / devicePixelRatio));
    showView();
    const response = await fetch(`/api/range?from=${from}&to=${to}&columns=${columns}`);
    if (!response.ok || request !== state.zoomRequest || !state.zoom) {
      return;
    }
    const range = await response.json();
    chart.setData([range.reading, range.temperature, range.value], false);
    chart.setScale("x", {min: from, max: Math.max(to, from + 1)});
  }

  function drawTail() {
    if (state.zoom || state.paused) {
      return;
    }
    chart.setData(state.tail);
  }

  function follow() {
    state.zoom = null;
    state.zoomRequest++;
    state.paused = false;
    drawTail();
    showView();
  }

  function showView() {
    elements.pause.textContent = state.paused ? "Resume" : "Pause";
    elements.pause.setAttribute("aria-pressed", String(state.paused));
    elements.follow.setAttribute("aria-pressed", String(!state.zoom));
    if (state.zoom) {
      elements.view.textContent = `Readings ${numberFormat.format(state.zoom.from)}\u2013` +
                                  `${numberFormat.format(state.zoom.to)} of ${numberFormat.format(state.count)}`;
    } else {
      elements.view.textContent = state.paused ? "Paused" : "Following the newest readings";
    }
  }

  function showStatus(status) {
    state.count = status.count;
    elements["log-name"].textContent = status.log;
    elements.count.textContent = `${numberFormat.format(status.count)} ${status.count === 1 ? "reading" : "readings"}`;
    elements["latest-temperature"].textContent = formatTemperature(status.latest && status.latest.temperature);
    elements["latest-value"].textContent = status.latest ? String(status.latest.value) : "\u2013";
    const summary = status.temperature;
    elements.min.textContent = formatTemperature(summary && summary.min);
    elements.mean.textContent = formatTemperature(summary && summary.mean);
    elements.max.textContent = formatTemperature(summary && summary.max);
    let notice = status.notice;
    if (status.state === "waiting" && !notice) {
      notice = `Waiting for ${status.log} to appear\u2026`;
    }
    elements.notice.textContent = notice;
    elements.notice.hidden = !notice;
    const problem = status.lastProblem;
    elements.problem.hidden = !problem;
    if (problem) {
      const others = status.problems > 1 ? ` (${numberFormat.format(status.problems)} such lines in this run)` : "";
      elements.problem.textContent = `Line ${numberFormat.format(problem.line)}: ${problem.message}${others}`;
    }
    showView();
  }

  // New arrays each time: the chart keeps the ones it was last given, and a
  // paused chart must not change under it.
  function takeTail(tail) {
    const readings = state.tail[0];
    const continues = readings.length > 0 && tail.reading.length > 0 &&
                      tail.reading[0] === readings[readings.length - 1] + 1;
    const kept = continues || tail.reading.length === 0 ? state.tail : [[], [], []];
    state.tail = [kept[0].concat(tail.reading).slice(-FOLLOW_WINDOW),
                  kept[1].concat(tail.temperature).slice(-FOLLOW_WINDOW),
                  kept[2].concat(tail.value).slice(-FOLLOW_WINDOW)];
  }

  function takeUpdate(update) {
    const status = update.status;
    if (status.run !== state.run) {
      // A new run of the monitor: what the chart showed belongs to the last one.
      state.run = status.run;
      state.tail = [[], [], []];
      if (state.zoom) {
        follow();
      }
    }
    takeTail(update.tail);
    showStatus(status);
    drawTail();
  }

  let events = null;
  let lastHeard = Date.now();

  function connect() {
    events = new EventSource("/events");
    const opened = events;
    events.onopen = () => {
      lastHeard = Date.now();
      elements.connection.hidden = true;
      state.tail = [[], [], []];  // the first update after a (re)connection carries the newest readings again
    };
    events.onmessage = message => {
      lastHeard = Date.now();
      takeUpdate(JSON.parse(message.data));
    };
    events.onerror = () => {
      elements.connection.hidden = false;
      if (opened.readyState === EventSource.CLOSED && opened === events) {
        setTimeout(connect, RECONNECT_DELAY_MS);  // refused outright: the browser will not retry by itself
      }
    };
  }

  // A quiet stream is fine while log-view answers and has nothing new; a
  // status that differs from the one shown means the stream missed it.
  let probing = false;

  async function checkQuietConnection() {
    if (probing || Date.now() - lastHeard < QUIET_LIMIT_MS) {
      return;
    }
    probing = true;
    let status = null;
    try {
      const response = await fetch("/api/status", {signal: AbortSignal.timeout(PROBE_TIMEOUT_MS)});
      status = response.ok ? await response.json() : null;
    } catch {
      status = null;  // no answer in time, or none at all
    }
    probing = false;
    if (status && status.run === state.run && status.count === state.count) {
      lastHeard = Date.now();
      return;
    }
    if (!status) {
      elements.connection.hidden = false;
    }
    events.close();
    connect();
    lastHeard = Date.now();  // the new connection's time to open
  }

  elements.follow.addEventListener("click", follow);
  elements.pause.addEventListener("click", () => {
    state.paused = !state.paused;
    drawTail();
    showView();
  });
  elements.whole.addEventListener("click", () => {
    if (state.count > 0) {
      zoomTo(1, state.count);
    }
  });

  new ResizeObserver(() => chart.setSize(chartSize())).observe(elements.chart);
  window.matchMedia("(prefers-color-scheme: dark)").addEventListener("change", () => {
    // uPlot draws on a canvas with the colours it was given: draw it anew in the new ones.
    const data = chart.data;
    chart.destroy();
    chart = makeChart();
    chart.setData(data);
  });

  // For the tests and the curious: what the chart shows now.
  window.logView = {chart: () => chart, state};

  showView();
  connect();
  setInterval(checkQuietConnection, QUIET_LIMIT_MS / 2);
})();
