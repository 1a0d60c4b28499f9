// The live page, and the glue between its parts: it follows the newest
// readings from log-view's event stream (shared by the page's tabs,
// stream_worker.js), keeps them in the page's state and draws a few frames a
// second at most, none while its tab is hidden: a temperature needs no more.
// Any other range is asked of log-view at the chart's resolution
// (zoom_input.js), so the browser never holds more than a few thousand points.
import {chart, createChart, drawSeries, remakeChart} from "./chart.js";
import {showConnection, showCursorTime, showQuietBoard, showStatus, showSummary, showTimesNote,
        showView} from "./figures.js";
import {LiveStream, emptyTail, extendTail} from "./live_stream.js";
import {cssColor, dirty, elements, frameDrawn, noteFrame, requestFrame, setFrameDrawer, state} from "./page_state.js";
import {savePicture} from "./picture.js";
import {timeOf} from "./time_marks.js";
import {follow, watchKeys, watchTouch, zoomTo, zoomToSelection} from "./zoom_input.js";

// How often the quiet board's age is counted on.
const QUIET_TICK_MS = 1000;

// The address log-view printed carries its login's token once; log-view has
// answered it with a cookie the page's requests carry from now on. Taken off
// the address bar at once, so that it is in no bookmark, no history entry
// and no address copied to a colleague.
const address = new URL(window.location.href);
if (address.searchParams.has("token")) {
  address.searchParams.delete("token");
  window.history.replaceState(window.history.state, "", address.pathname + address.search + address.hash);
}

function drawFrame() {
  if (document.hidden) {
    return;
  }
  frameDrawn();
  if (dirty.figures && state.status) {
    dirty.figures = false;
    showStatus(state.status);
  }
  showQuietBoard();
  if (dirty.chart && !state.zoom && !state.paused) {
    drawTail();
  }
}

// The newest readings, drawn now.
function drawTail() {
  dirty.chart = false;
  drawSeries({series: [state.tail.reading, state.tail.temperature, state.tail.value], times: state.tail.times,
              every: true});
  noteFrame(state.tail.reading, state.frame.begunAt);
}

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

elements.follow.addEventListener("click", follow);

elements.pause.addEventListener("click", () => {
  if (state.zoom) {
    // Pause names the newest readings held: from a zoom it goes to them,
    // held as they are now, as Follow and Whole run go to what they name.
    follow();
    drawTail();
    state.paused = true;
  } else {
    state.paused = !state.paused;
  }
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

// For the tests, the benchmark and the curious: what the chart shows now.
window.logView = {chart, state, get frames() { return state.frames; }, timeOf};

createChart({
  onSelect: zoomToSelection,
  onLegend: showCursorTime,
  onDoubleClick: follow,
  onMade: watchTouch,
  onDrawn: shown => {
    showTimesNote(shown.series, shown.times);
    showSummary(shown);
  },
});
watchKeys(elements.chart);
setFrameDrawer(drawFrame);
showView();
joinStream();

// The scripts run: what says they did not is not needed. The styles are
// checked too, which a failed asset would leave out without a word.
elements["page-failed"].remove();

if (!cssColor("--background") || getComputedStyle(chart().over).position !== "absolute") {
  const failed = document.createElement("p");
  failed.className = "alert";
  failed.textContent = "The page's styles did not load: reload it.";
  elements.bands.prepend(failed);
}
