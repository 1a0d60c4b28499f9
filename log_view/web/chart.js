// The chart: the temperature and the value in two panes over one axis of
// readings (or of the time of day), drawn by uPlot. uPlot's objects hold
// nothing of the page's: what the page knows is in page_state.js, and what
// the axes chose as they drew is kept here. The chart calls back into the
// page through the handlers createChart() is given.
import * as axisTicks from "./axis_ticks.js";
import {HUNDREDTHS, cssColor, elements, numberFormat, clockText, formatTemperature, state} from "./page_state.js";
import {timedPoints} from "./time_marks.js";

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

function chartSize() {
  const width = Math.max(elements.chart.clientWidth, 280);
  const height = Math.max(300, Math.min(560, Math.round(window.innerHeight * 0.6)));
  return {width, height};
}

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

// What the page does when the chart is dragged across (onSelect), hovered
// (onLegend), double-clicked (onDoubleClick), made (onMade, with the uPlot)
// and drawn (onDrawn, with what it draws).
let handlers = null;
let current = null;

// The uPlot the chart is now (it is made anew for a new kind of axis or colours).
export function chart() {
  return current;
}

export function createChart(given) {
  handlers = given;
  current = makeChart();
  new ResizeObserver(() => current.setSize(chartSize())).observe(elements.chart);
  window.matchMedia("(prefers-color-scheme: dark)").addEventListener("change", remakeChart);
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
      // No line across at the pointer's height: the two panes have scales of their own.
      y: false,
      drag: {x: true, y: false, setScale: false},
      bind: {dblclick: () => () => { handlers.onDoubleClick(); return null; }},
    },
    hooks: {setSelect: [u => handlers.onSelect(u)], setLegend: [u => handlers.onLegend(u)], draw: [drawPaneNames]},
  };
  const made = new uPlot(options, [[], [], []], elements.chart);
  handlers.onMade(made);
  return made;
}

// The reading number of each point drawn (the x values are times on a
// clock axis); null for the point that makes a gap.
let drawn = [];

export function drawnReadings() {
  return drawn;
}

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
export function drawSeries(shown, xRange) {
  state.shown = shown;
  const {data, readings} = chartData(shown.series, shown.times);
  drawn = readings;
  if (xRange && !state.clockAxis) {
    current.setData(data, false);
    current.setScale("x", xRange);
  } else {
    current.setData(data);
  }
  handlers.onDrawn(shown);
}

// The reading numbers from one chart position to another.
export function readingsBetween(u, left, right) {
  if (state.clockAxis) {
    const at = position => {
      // The reading nearest the position, past a gap's point.
      const index = u.posToIdx(position);
      for (let offset = 0; offset < drawn.length; offset++) {
        for (const near of [index - offset, index + offset]) {
          if (drawn[near] != null) {
            return drawn[near];
          }
        }
      }
      return null;
    };
    const from = at(left);
    const to = at(right);
    return from == null || to == null ? null : {from, to};
  }
  return {from: Math.max(1, Math.ceil(u.posToVal(left, "x"))), to: Math.floor(u.posToVal(right, "x"))};
}

// uPlot draws with the colours and the kind of axis it was made with: made anew.
export function remakeChart() {
  const x = state.zoom ? {min: state.zoom.from, max: Math.max(state.zoom.to, state.zoom.from + 1)} : null;
  current.destroy();
  current = makeChart();
  drawSeries(state.shown, x);
}
