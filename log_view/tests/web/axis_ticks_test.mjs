// The page's axis rule on the table that log-plot's chart is held to
// (log_plot/tests/temperature_axis_cases.txt): the same labels from both.
import assert from "node:assert/strict";
import fs from "node:fs";
import {test} from "node:test";
import {fileURLToPath} from "node:url";
import * as axisTicks from "../../web/axis_ticks.js";  // the page's module, as the browser runs it

const TABLE = fileURLToPath(new URL("../../../log_plot/tests/temperature_axis_cases.txt", import.meta.url));

function cases() {
  return fs.readFileSync(TABLE, "utf8").split("\n").filter(line => line.trim() && !line.startsWith("#")).map(line => {
    const [range, labels] = line.split("|");
    const [low, high, mostIntervals] = range.trim().split(/\s+/).map(Number);
    return {line, low, high, mostIntervals, labels: labels.trim().split(/\s+/)};
  });
}

test("every temperature label is its grid line's value, as log-plot draws it", () => {
  const table = cases();
  assert.ok(table.length > 0, `no case read from ${TABLE}`);
  for (const c of table) {
    assert.deepEqual(axisTicks.temperatureLabels(c.low, c.high, c.mostIntervals), c.labels, c.line);
  }
});

test("labels are made from the integers, never from a rounded float", () => {
  for (const [hundredths, decimals, text] of [[2325, 2, "23.25"], [2330, 1, "23.3"], [2400, 0, "24"],
                                               [5, 2, "0.05"], [-130, 1, "-1.3"], [1638300, 0, "16383"]]) {
    assert.equal(axisTicks.formatHundredths(hundredths, decimals), text);
  }
});

test("a reading axis has at least three whole labels at any zoom and any width", () => {
  // (lowest, highest reading shown, intervals the width has room for, the labels)
  for (const [low, high, room, labels] of [
    [30, 106, 2, [40, 60, 80, 100]],
    [1, 10_000_000, 10, [1_000_000, 2_000_000, 3_000_000, 4_000_000, 5_000_000, 6_000_000, 7_000_000, 8_000_000,
                         9_000_000, 10_000_000]],
    [1, 3, 1, [1, 2, 3]],
    [5, 6, 1, [5, 6]],
    [999_001, 1_000_000, 2, [999_200, 999_400, 999_600, 999_800, 1_000_000]],
  ]) {
    const ticks = axisTicks.readingTicks(low, high, room);
    assert.deepEqual(ticks, labels, `${low}..${high} in ${room}`);
  }
  for (let span = 2; span < 5000; span = Math.ceil(span * 1.37)) {
    for (const room of [1, 2, 3, 8]) {
      const ticks = axisTicks.readingTicks(1000, 1000 + span, room);
      assert.ok(ticks.length >= 3, `${span} readings in ${room}: ${ticks}`);
      assert.ok(ticks.every(Number.isInteger), `${span} readings: ${ticks}`);
    }
  }
});

const UTC = 0;
const at = text => Date.parse(`${text}Z`);

test("clock labels are as fine as their ticks, on round times, and never repeat, from 10 ms to a week", () => {
  // (from, to, room, time zone east of UTC in minutes, the labels)
  for (const [from, to, room, zone, labels] of [
    ["2027-01-02T05:07:00.000", "2027-01-02T05:07:00.010", 10, UTC,
     ["05:07:00.000", "05:07:00.001", "05:07:00.002", "05:07:00.003", "05:07:00.004", "05:07:00.005",
      "05:07:00.006", "05:07:00.007", "05:07:00.008", "05:07:00.009", "05:07:00.010"]],
    ["2027-01-02T05:06:59.900", "2027-01-02T05:07:00.160", 9, UTC,
     ["05:06:59.90", "05:06:59.95", "05:07:00.00", "05:07:00.05", "05:07:00.10", "05:07:00.15"]],
    ["2027-01-02T05:06:59.000", "2027-01-02T05:07:02.000", 8, UTC,
     ["05:06:59.0", "05:06:59.5", "05:07:00.0", "05:07:00.5", "05:07:01.0", "05:07:01.5", "05:07:02.0"]],
    ["2027-01-02T05:00:00.000", "2027-01-02T06:00:00.000", 4, UTC, ["05:00", "05:15", "05:30", "05:45", "06:00"]],
    ["2027-01-02T22:00:00.000", "2027-01-03T02:00:00.000", 4, 60,
     ["23:00", "00:00", "01:00", "02:00", "03:00"]],
    ["2027-01-02T00:00:00.000", "2027-01-09T00:00:00.000", 7, UTC,
     ["Jan 2", "Jan 3", "Jan 4", "Jan 5", "Jan 6", "Jan 7", "Jan 8", "Jan 9"]],
    ["2027-01-02T00:00:00.000", "2027-01-04T00:00:00.000", 4, UTC,
     ["Jan 2 00:00", "Jan 2 12:00", "Jan 3 00:00", "Jan 3 12:00", "Jan 4 00:00"]],
    ["2027-01-02T05:00:00.000", "2027-01-02T05:00:00.040", 1, UTC, ["05:00:00.00", "05:00:00.02", "05:00:00.04"]],
  ]) {
    const {ticks, step} = axisTicks.clockTicks(at(from), at(to), room, zone);
    assert.deepEqual(axisTicks.clockLabels(ticks, step, zone), labels, `${from}..${to} in ${room}`);
  }
  for (let span = 10; span <= 7 * 24 * 3600 * 1000; span = Math.ceil(span * 1.9)) {
    for (const room of [2, 5, 12]) {
      const low = at("2027-01-02T05:07:00.123");
      const {ticks, step} = axisTicks.clockTicks(low, low + span, room, 330);
      const labels = axisTicks.clockLabels(ticks, step, 330);
      assert.ok(ticks.length >= 3, `${span} ms in ${room}: ${labels}`);
      assert.equal(new Set(labels).size, labels.length, `${span} ms in ${room}: ${labels}`);
      assert.ok(ticks.every(tick => tick >= low && tick <= low + span), `${span} ms: ${labels}`);
    }
  }
});
