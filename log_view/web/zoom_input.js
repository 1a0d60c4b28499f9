// Zooming: to a range dragged across or pinched on the chart, moved or
// zoomed by keys, or back to following the newest readings. A zoom asks
// log-view for the range at the chart's resolution, and shows it whole or
// says that it failed and shows what was there before.
import {chart, drawSeries, readingsBetween} from "./chart.js";
import {announce, showView} from "./figures.js";
import {dirty, elements, noteFrame, numberFormat, requestFrame, setHidden, shownRange, state} from "./page_state.js";

// An arrow key moves the chart by this share of what it shows.
const KEY_PAN_SHARE = 0.25;
const ZOOM_TIMEOUT_MS = 10000;
// A touch that moves less than this is a tap; more across, a drag.
const TAP_SLOP_PX = 8;

export function zoomToSelection(u) {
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
export async function zoomTo(from, to, whole = false) {
  const before = {zoom: state.zoom, shown: state.shown,
                  x: {min: chart().scales.x.min, max: chart().scales.x.max}};
  state.zoom = {from, to, whole};
  const request = ++state.zoomRequest;
  const columns = Math.max(1, Math.round(chart().bbox.width / devicePixelRatio));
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
  const answered = performance.now();
  const begunAt = Date.now();
  drawSeries({series: [range.reading, range.temperature, range.value], times: times.times, every: range.every},
             {min: from, max: Math.max(to, from + 1)});
  noteFrame(range.reading, begunAt);
  noteZoomDrawn(range.reading.length, answered);
}

// How long a zoom took from its answers to the frame that shows it, for
// anyone measuring the page (bench/page_bench.py).
const ZOOMS_NOTED = 100;

function noteZoomDrawn(points, answered) {
  requestAnimationFrame(() => {
    state.zoomsDrawn.push({points, ms: performance.now() - answered});
    state.zoomsDrawn.splice(0, Math.max(0, state.zoomsDrawn.length - ZOOMS_NOTED));
  });
}

export function follow() {
  state.zoom = null;
  state.zoomRequest++;
  state.paused = false;
  setHidden(elements["zoom-failed"], true);
  dirty.chart = true;
  showView();
  requestFrame();
}

// A finger that moves up or down scrolls the page as ever (the chart's
// touch-action is pan-y); one that moves across selects readings to zoom
// to, two that spread or close zoom, and a tap shows the values under it.
// Only what the page takes as its own gesture is kept from the browser.
export function watchTouch(u) {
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

// Keys on the chart (the element that holds it, which takes the focus).
export function watchKeys(element) {
  element.addEventListener("keydown", event => {
    const range = keyRange();
    if (!range || state.count < 2 || event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    const span = range.to - range.from;
    const middle = (range.from + range.to) / 2;
    const step = Math.max(1, Math.round(span * KEY_PAN_SHARE));
    const halfFrom = Math.round(middle - span / 4);
    const actions = {
      ArrowLeft: () => zoomInside(range.from - step, range.to - step),
      ArrowRight: () => zoomInside(range.from + step, range.to + step),
      "+": () => zoomInside(halfFrom, halfFrom + Math.max(1, Math.round(span / 2))),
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
}
