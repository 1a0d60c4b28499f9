// What every part of the page shares: the one state object (written by the
// stream glue, app.js, and by the views it switches between), what needs
// drawing at the next frame, the page's elements, and the few words and
// numbers every part writes alike. All of it runs on the page's one thread.
import {emptyTail} from "./live_stream.js";

export const HUNDREDTHS = 100;

// Frames noted for anyone measuring the page (bench/page_bench.py).
const FRAMES_NOTED = 4000;

export const elements = {};
for (const id of ["log-name", "connection", "count", "latest-temperature", "latest-value", "min", "mean", "max",
                  "notice", "quiet", "problem", "zoom-failed", "history", "history-bar", "history-text", "follow",
                  "pause", "whole", "clock", "save", "csv", "range-csv", "view", "times-note", "cursor-time",
                  "chart", "latest-unread", "page-failed", "notice-band", "notice-time", "notice-dismiss", "keys",
                  "chart-summary", "announce", "bands"]) {
  elements[id] = document.getElementById(id);
}

export const numberFormat = new Intl.NumberFormat("en-US");
export const percentFormat = new Intl.NumberFormat("en-US", {style: "percent", maximumFractionDigits: 0});

export const clockFormat = new Intl.DateTimeFormat(undefined, {hour: "2-digit", minute: "2-digit", second: "2-digit",
                                                        fractionalSecondDigits: 1, hour12: false});

export const dayFormat = new Intl.DateTimeFormat(undefined, {dateStyle: "medium"});

export const state = {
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
  // [newest reading drawn, Date.now() once drawn, Date.now() as it began]
  // of each frame: the lag of a reading counts to the end of the frame that
  // draws it, the pacing from the start of one frame to the next.
  frames: [],
  zoomsDrawn: [],       // {points, ms from the answers to the frame} of each zoom drawn
  // What the chart's axes chose as they last drew (chart.js), for the
  // labels drawn after their lines: the temperature axis's {low, high,
  // step, room} in hundredths (null before the first), and the clock
  // axis's step in milliseconds.
  axes: {temperature: null, clockStep: 1},
  // The reading number of each point drawn (the x values are times on a
  // clock axis); null for the point that makes a gap.
  drawnReadings: [],
  // The frames' pacing: when the last began to be drawn (performance.now(),
  // and Date.now() for the frames noted), and the timer of the next one
  // asked for, if any.
  frame: {drawnAt: 0, begunAt: 0, timer: null},
  // What is said aloud (figures.js's announce()): when it last spoke
  // (performance.now()), and what waits to be said, if anything.
  announcement: {at: 0, waiting: null},
};

// What needs drawing at the next frame.
export const dirty = {figures: true, chart: true};

export function formatTemperature(value) {
  return value == null ? "\u2013" : value.toFixed(2);
}

export function setText(element, text) {
  if (element.textContent !== text) {
    element.textContent = text;  // only what changed: each change is a layout and a paint
  }
}

export function setHidden(element, hidden) {
  if (element.hidden !== hidden) {
    element.hidden = hidden;
  }
}

export function cssColor(name) {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
}

// The time marks of what the chart draws.
export function shownTimes() {
  return state.shown.times;
}

export function clockText(ms) {
  return clockFormat.format(new Date(ms));
}

// The log's name without its folder and its last extension, for the names of downloads.
export function logBaseName() {
  const log = state.status ? state.status.log : "log";
  const name = log.split(/[\\/]/).pop() || "log";
  return (name.includes(".") ? name.slice(0, name.lastIndexOf(".")) : name) || "log";
}

// The readings the chart shows, first and last; null when it shows none.
export function shownRange() {
  if (state.zoom) {
    return {from: state.zoom.from, to: Math.min(state.zoom.to, state.count)};
  }
  const readings = state.shown.series[0];
  return readings.length ? {from: readings[0], to: readings[readings.length - 1]} : null;
}

// A frame begun at `begunAt` (Date.now()) drew the readings up to the last of
// `readings`, and is done now.
export function noteFrame(readings, begunAt) {
  if (readings.length) {
    state.frames.push([readings[readings.length - 1], Date.now(), begunAt]);
    if (state.frames.length > FRAMES_NOTED) {
      state.frames.splice(0, state.frames.length - FRAMES_NOTED);
    }
  }
}

// --- Frames: a few a second, only while the tab is seen -------------------

// The least time between two frames: about 6 a second. A reading waits for
// the next frame, after log-view's 50 ms look at the log, and must show
// within a quarter of a second.
const FRAME_INTERVAL_MS = 160;
let drawFrame = () => {};

// What draws a frame (app.js's): it notes when it drew with frameDrawn().
export function setFrameDrawer(draw) {
  drawFrame = draw;
}

export function frameDrawn() {
  state.frame.drawnAt = performance.now();
  state.frame.begunAt = Date.now();
}

export function requestFrame() {
  const frame = state.frame;
  if (frame.timer !== null || document.hidden) {
    return;  // a hidden tab draws when it is shown again
  }
  const wait = Math.max(0, frame.drawnAt + FRAME_INTERVAL_MS - performance.now());
  frame.timer = setTimeout(() => {
    frame.timer = null;
    drawFrame();
  }, wait);
}
