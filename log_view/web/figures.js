// What the page says: the run's figures, the view's name and the pressed
// buttons, the bands above the chart (a quiet board, the history read, a
// notice, a problem line), the notes under it, the range in words for a
// screen reader, and the few things said aloud.
import {drawnReadings} from "./chart.js";
import {HUNDREDTHS, clockFormat, clockText, elements, formatTemperature, logBaseName, numberFormat, percentFormat,
        setHidden, setText, shownRange, shownTimes, state} from "./page_state.js";
import {timeOf} from "./time_marks.js";

// A board that has sent nothing for this long is said to be quiet.
const QUIET_BOARD_MS = 5000;
// A screen reader is told something at most this often.
const ANNOUNCE_INTERVAL_MS = 5000;
// A notice about an event (a new run) shows this long.
const NOTICE_EVENT_MS = 60000;

// The range shown in words, for a screen reader: its first and last
// reading, and its lowest, mean and highest temperature. The mean is
// given only where every reading of the range is at hand.
export function showSummary({series, every}) {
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
export function showTimesNote(series, marks) {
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

export function showCursorTime(u) {
  const index = u.cursor.idx;
  let text = "";
  if (index != null && drawnReadings()[index] != null) {
    const reading = drawnReadings()[index];
    const time = timeOf(reading, shownTimes());
    const why = reading <= readingsBeforeStart() ? "it was in the log before log-view started" :
      "log-view read it in a backlog at once";
    text = time == null ? `Reading ${numberFormat.format(reading)}: no time of day (${why})` :
      `Reading ${numberFormat.format(reading)}: seen at ${clockText(time)}`;
  }
  setText(elements["cursor-time"], text);
}

// The share of the log's history read, while it is read: until then the
// newest readings are not the log's newest, and nothing is followed yet.
export function historyShare() {
  const history = state.status && state.status.history;
  if (!history || history.done) {
    return null;
  }
  return history.bytesTotal > 0 ? history.bytesRead / history.bytesTotal : 0;
}

export function showView() {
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
export function showQuietBoard() {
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
export function showBands() {
  const shown = Array.from(elements.bands.children).some(band => band !== elements.keys && !band.hidden &&
                                                        band !== elements["page-failed"]);
  setHidden(elements.keys, shown);
}

// A live region spoken only when something a person needs changes, and at
// most once in ANNOUNCE_INTERVAL_MS: what comes sooner waits, and the
// latest of what waited is said.
let announced = 0;
let waitingAnnouncement = null;

export function announce(text) {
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

export function showStatus(status) {
  setText(elements["log-name"], status.log);
  // While the history is read, the count is of the readings read so far, not yet the log's.
  const soFar = historyShare() == null ? "" : " read so far";
  setText(elements.count,
          `${numberFormat.format(status.count)} ${status.count === 1 ? "reading" : "readings"}${soFar}`);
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

export function showConnection(connected) {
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
export function showNotice(text, condition) {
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
