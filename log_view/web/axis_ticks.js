// Grid lines and their labels, counted in whole units (hundredths of a
// degree, readings), so that every line lands on an exact number and every
// label is exactly its line's value. The temperature axis follows log-plot's
// rule (log_plot/src/axis_ticks.cpp): steps of 1, 2 or 5 times a power of
// ten, the range widened outward to whole steps, and the decimals the step
// needs; both are held to one table of cases.
"use strict";

(function (exports) {
  const NICE_MULTIPLIERS = [1, 2, 5];
  const HUNDREDTHS_PER_DEGREE = 100;
  const HUNDREDTHS_PER_TENTH = 10;
  const TEMPERATURE_DECIMALS = 2;

  // The smallest step of the form 1, 2 or 5 times a power of ten that covers
  // `span` in at most `mostIntervals` steps.
  function niceStep(span, mostIntervals) {
    for (let power = 1; ; power *= 10) {
      for (const multiplier of NICE_MULTIPLIERS) {
        if (multiplier * power * mostIntervals >= span) {
          return multiplier * power;
        }
      }
    }
  }

  // Every multiple of `step` from `low` to `high`, both included.
  function ticksBetween(low, high, step) {
    const ticks = [];
    for (let tick = Math.ceil(low / step) * step; tick <= high; tick += step) {
      ticks.push(tick);
    }
    return ticks;
  }

  // `low`..`high` widened outward to whole nice steps.
  function niceRange(low, high, mostIntervals) {
    const step = niceStep(high - low, mostIntervals);
    return {low: Math.floor(low / step) * step, high: Math.ceil(high / step) * step, step};
  }

  function labelDecimals(stepHundredths) {
    if (stepHundredths % HUNDREDTHS_PER_DEGREE === 0) {
      return 0;
    }
    return stepHundredths % HUNDREDTHS_PER_TENTH === 0 ? 1 : TEMPERATURE_DECIMALS;
  }

  // Hundredths as a decimal text with `decimals` places, from the integer
  // itself: no floating-point rounding comes into it.
  function formatHundredths(hundredths, decimals) {
    const sign = hundredths < 0 ? "-" : "";
    const magnitude = Math.abs(hundredths);
    const whole = String(Math.floor(magnitude / HUNDREDTHS_PER_DEGREE));
    const places = String(magnitude % HUNDREDTHS_PER_DEGREE).padStart(TEMPERATURE_DECIMALS, "0");
    return decimals === 0 ? sign + whole : `${sign}${whole}.${places.slice(0, decimals)}`;
  }

  // The labels of a temperature axis from `low` to `high` (hundredths) with
  // room for `mostIntervals` intervals.
  function temperatureLabels(low, high, mostIntervals) {
    const range = niceRange(low, high, mostIntervals);
    const decimals = labelDecimals(range.step);
    return ticksBetween(range.low, range.high, range.step).map(tick => formatHundredths(tick, decimals));
  }

  Object.assign(exports, {niceStep, ticksBetween, niceRange, labelDecimals, formatHundredths, temperatureLabels});
})(globalThis.axisTicks = {});
