// Grid lines and their labels, counted in whole units (hundredths of a
// degree, readings), so that every line lands on an exact number and every
// label is exactly its line's value. The temperature axis follows log-plot's
// rule (log_plot/src/axis_ticks.cpp): steps of 1, 2 or 5 times a power of
// ten, the range widened outward to whole steps, and the decimals the step
// needs; both are held to one table of cases.
const NICE_MULTIPLIERS = [1, 2, 5];
const HUNDREDTHS_PER_DEGREE = 100;
const HUNDREDTHS_PER_TENTH = 10;
const TEMPERATURE_DECIMALS = 2;

// The smallest step of the form 1, 2 or 5 times a power of ten that covers
// `span` in at most `mostIntervals` steps.
export function niceStep(span, mostIntervals) {
  for (let power = 1; ; power *= 10) {
    for (const multiplier of NICE_MULTIPLIERS) {
      if (multiplier * power * mostIntervals >= span) {
        return multiplier * power;
      }
    }
  }
}

// Every multiple of `step` from `low` to `high`, both included.
export function ticksBetween(low, high, step) {
  const ticks = [];
  for (let tick = Math.ceil(low / step) * step; tick <= high; tick += step) {
    ticks.push(tick);
  }
  return ticks;
}

// `low`..`high` widened outward to whole nice steps.
export function niceRange(low, high, mostIntervals) {
  const step = niceStep(high - low, mostIntervals);
  return {low: Math.floor(low / step) * step, high: Math.ceil(high / step) * step, step};
}

export function labelDecimals(stepHundredths) {
  if (stepHundredths % HUNDREDTHS_PER_DEGREE === 0) {
    return 0;
  }
  return stepHundredths % HUNDREDTHS_PER_TENTH === 0 ? 1 : TEMPERATURE_DECIMALS;
}

// Hundredths as a decimal text with `decimals` places, from the integer
// itself: no floating-point rounding comes into it.
export function formatHundredths(hundredths, decimals) {
  const sign = hundredths < 0 ? "-" : "";
  const magnitude = Math.abs(hundredths);
  const whole = String(Math.floor(magnitude / HUNDREDTHS_PER_DEGREE));
  const places = String(magnitude % HUNDREDTHS_PER_DEGREE).padStart(TEMPERATURE_DECIMALS, "0");
  return decimals === 0 ? sign + whole : `${sign}${whole}.${places.slice(0, decimals)}`;
}

// The labels of a temperature axis from `low` to `high` (hundredths) with
// room for `mostIntervals` intervals.
export function temperatureLabels(low, high, mostIntervals) {
  const range = niceRange(low, high, mostIntervals);
  const decimals = labelDecimals(range.step);
  return ticksBetween(range.low, range.high, range.step).map(tick => formatHundredths(tick, decimals));
}


// The fewest labels an axis of readings or times has, however narrow the
// chart or the zoom: one label alone does not say which way the axis runs.
const FEWEST_LABELS = 3;

// The next smaller step of the form 1, 2 or 5 times a power of ten.
function smallerNiceStep(step) {
  const power = 10 ** Math.floor(Math.log10(step) + 1e-9);
  const multiplier = Math.round(step / power);
  return multiplier === 1 ? power / 2 : multiplier === 2 ? power : 2 * power;
}

// The reading numbers labelled on an axis from `low` to `high` with room for
// `mostIntervals`: whole steps of 1, 2 or 5 times a power of ten, and at
// least three labels while the span holds that many whole readings.
export function readingTicks(low, high, mostIntervals) {
  let step = niceStep(Math.max(1, Math.ceil(high) - Math.floor(low)), Math.max(1, mostIntervals));
  let ticks = ticksBetween(Math.ceil(low), Math.floor(high), step);
  while (ticks.length < FEWEST_LABELS && step > 1) {
    step = smallerNiceStep(step);
    ticks = ticksBetween(Math.ceil(low), Math.floor(high), step);
  }
  return ticks;
}

// --- The clock axis: times of day in milliseconds ---------------------------

const SECOND_MS = 1000;
const MINUTE_MS = 60 * SECOND_MS;
const HOUR_MS = 60 * MINUTE_MS;
const DAY_MS = 24 * HOUR_MS;
// The steps a clock axis may take, each a whole number of the unit its
// labels show, so that a tick falls on a round time of day.
const CLOCK_STEPS_MS = [1, 2, 5, 10, 20, 50, 100, 200, 500,
                        SECOND_MS, 2 * SECOND_MS, 5 * SECOND_MS, 10 * SECOND_MS, 15 * SECOND_MS, 30 * SECOND_MS,
                        MINUTE_MS, 2 * MINUTE_MS, 5 * MINUTE_MS, 10 * MINUTE_MS, 15 * MINUTE_MS, 30 * MINUTE_MS,
                        HOUR_MS, 2 * HOUR_MS, 3 * HOUR_MS, 6 * HOUR_MS, 12 * HOUR_MS, DAY_MS, 2 * DAY_MS,
                        7 * DAY_MS];
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

// The ticks of a clock axis from `lowMs` to `highMs` (ms since 1970) with
// room for `mostIntervals`, on round times of the local day
// (`offsetMinutes` east of UTC), and the step between them: the smallest
// step that fits, and at least three ticks while a millisecond step allows.
export function clockTicks(lowMs, highMs, mostIntervals, offsetMinutes) {
  const offset = offsetMinutes * MINUTE_MS;
  const between = step => ticksBetween(lowMs + offset, highMs + offset, step).map(local => local - offset);
  let index = CLOCK_STEPS_MS.findIndex(step => step * Math.max(1, mostIntervals) >= highMs - lowMs);
  index = index < 0 ? CLOCK_STEPS_MS.length - 1 : index;
  let ticks = between(CLOCK_STEPS_MS[index]);
  while (ticks.length < FEWEST_LABELS && index > 0) {
    ticks = between(CLOCK_STEPS_MS[--index]);
  }
  return {ticks, step: CLOCK_STEPS_MS[index]};
}

function twoDigits(number) {
  return String(number).padStart(2, "0");
}

// The labels of clock ticks `step` apart, each as fine as the step needs
// (milliseconds under a tenth of a second), with the day where the ticks
// span more than one: no two ticks of one axis share a label.
export function clockLabels(ticks, step, offsetMinutes) {
  const withDay = ticks.length > 1 && ticks[ticks.length - 1] - ticks[0] >= DAY_MS;
  const fractionDigits = step >= SECOND_MS ? 0 : step % 100 === 0 ? 1 : step % 10 === 0 ? 2 : 3;
  return ticks.map(ms => {
    const local = new Date(ms + offsetMinutes * MINUTE_MS);  // read in UTC: the local day's fields
    let text = `${twoDigits(local.getUTCHours())}:${twoDigits(local.getUTCMinutes())}`;
    if (step < MINUTE_MS) {
      text += `:${twoDigits(local.getUTCSeconds())}`;
    }
    if (fractionDigits > 0) {
      text += `.${String(local.getUTCMilliseconds()).padStart(3, "0").slice(0, fractionDigits)}`;
    }
    if (step >= DAY_MS) {
      return `${MONTHS[local.getUTCMonth()]} ${local.getUTCDate()}`;
    }
    return withDay ? `${MONTHS[local.getUTCMonth()]} ${local.getUTCDate()} ${text}` : text;
  });
}
