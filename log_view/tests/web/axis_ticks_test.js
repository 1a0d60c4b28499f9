// The page's axis rule on the table that log-plot's chart is held to
// (log_plot/tests/temperature_axis_cases.txt): the same labels from both.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const {test} = require("node:test");
require("../../web/axis_ticks.js");  // the page's script, as the browser runs it: it sets axisTicks

const axisTicks = globalThis.axisTicks;

const TABLE = path.join(__dirname, "../../../log_plot/tests/temperature_axis_cases.txt");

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
