// The page's times of day, from log-view's time marks, as its chart and its
// hover read them: a reading's time, the points of a clock axis with a gap
// where no reading arrived, and the marks and tails that updates bring.
import assert from "node:assert/strict";
import {test} from "node:test";
import {extendTail} from "../../web/live_stream.js";
import {GAP_MS, mergeTimes, timeOf, timedPoints} from "../../web/time_marks.js";

// Two seconds of a board at 3,840 readings a second, as log-view marks
// them: each second's first look 50 ms after the last look of the one before.
const LINE_RATE = [[1, 3840, 10_050, 11_000], [3841, 3840, 11_050, 12_000]];

test("a reading's time goes on at the line rate across a second's boundary", () => {
  // (marks, reading, its time; null: no mark holds it)
  for (const [marks, reading, time] of [
    [LINE_RATE, 1, 10_050],
    [LINE_RATE, 3840, 11_000],
    [LINE_RATE, 3841, 11_000 + 1000 / 3840],
    [LINE_RATE, 7680, 12_000],
    [LINE_RATE, 7681, null],
    [LINE_RATE, 0, null],
    // After a pause longer than GAP_MS and the board's own time between
    // readings, a mark starts at its own first look.
    [[[1, 10, 1000, 1009], [11, 10, 1009 + GAP_MS + 1, 1300]], 11, 1009 + GAP_MS + 1],
    // A slow board's time between readings is no pause: 400 ms between readings, and between marks.
    [[[1, 3, 1000, 1800], [4, 3, 2200, 3000]], 4, 2200],
    [[[1, 1, 1000, 1000], [2, 1, 3000, 3000], [3, 1, 5000, 5000]], 3, 5000],
    // Not going on from the mark before (readings were in the log before log-view started).
    [[[5, 10, 1000, 2000], [20, 2, 2010, 2020]], 20, 2010],
    [[[7, 1, 500, 500]], 7, 500],
  ]) {
    const found = timeOf(reading, marks);
    if (time == null) {
      assert.equal(found, null, `reading ${reading}`);
    } else {
      assert.ok(Math.abs(found - time) < 1e-6, `reading ${reading}: ${found}, not ${time}`);
    }
  }
  // No step at the boundary: the time from one reading to the next is the same either side of it.
  const step = timeOf(3842, LINE_RATE) - timeOf(3841, LINE_RATE);
  assert.ok(Math.abs(timeOf(3841, LINE_RATE) - timeOf(3840, LINE_RATE) - step) < 1e-6);
});

test("a clock axis draws a gap where no reading arrived, and a line where they did", () => {
  const series = (readings) => [readings, readings.map(r => r / 100), readings.map(r => r % 256)];
  // (marks, readings drawn, the readings of the points with a gap as null)
  for (const [marks, readings, points] of [
    [LINE_RATE, [1, 2000, 3840, 3841, 7680], [1, 2000, 3840, 3841, 7680]],
    [[[1, 10, 1000, 1900], [11, 10, 5000, 5900]], [5, 10, 11, 20], [5, 10, null, 11, 20]],
    // A pause between marks that no drawn point falls in is a gap still.
    [[[1, 10, 1000, 1900], [11, 10, 5000, 5900], [21, 10, 5950, 6900]], [5, 25], [5, null, 25]],
    // A slow board draws a line: 400 ms between its readings.
    [[[1, 3, 1000, 1800], [4, 3, 2200, 3000]], [1, 2, 3, 4, 5, 6], [1, 2, 3, 4, 5, 6]],
    // Readings with no time are left out, without a gap of their own.
    [[[11, 10, 1000, 1900]], [1, 5, 11, 12], [11, 12]],
  ]) {
    const {data, readings: drawn} = timedPoints(series(readings), marks);
    assert.deepEqual(drawn, points);
    assert.deepEqual(data[1], points.map(r => (r == null ? null : r / 100)));
    const xs = data[0];
    assert.deepEqual(xs, xs.slice().sort((a, b) => a - b), "times in order");
    points.forEach((reading, i) => reading != null && assert.equal(xs[i], timeOf(reading, marks) / 1000));
  }
});

test("marks sent again replace the ones held, and a tail keeps the marks of its readings only", () => {
  assert.deepEqual(mergeTimes([[1, 5, 100, 200]], [[1, 8, 100, 300], [9, 2, 350, 360]]),
                   [[1, 8, 100, 300], [9, 2, 350, 360]]);
  assert.deepEqual(mergeTimes([[1, 5, 100, 200], [6, 5, 300, 400]], [[6, 9, 300, 500]]),
                   [[1, 5, 100, 200], [6, 9, 300, 500]]);
  assert.deepEqual(mergeTimes([[1, 5, 100, 200]], undefined), [[1, 5, 100, 200]]);
  const update = (first, count, marks) => ({
    tail: {reading: Array.from({length: count}, (_, i) => first + i), temperature: Array(count).fill(20),
           value: Array(count).fill(1)},
    marks,
  });
  let tail = {reading: [], temperature: [], value: [], times: []};
  for (const {tail: added, marks} of [update(1, 600, [[1, 600, 1000, 1100]]),
                                       update(601, 600, [[601, 600, 1150, 1900]]),
                                       update(1201, 300, [[1201, 300, 2000, 2100]])]) {
    tail = extendTail(tail, added, marks);
  }
  assert.equal(tail.reading.length, 1000);
  assert.equal(tail.reading[0], 501);
  assert.deepEqual(tail.times, [[1, 600, 1000, 1100], [601, 600, 1150, 1900], [1201, 300, 2000, 2100]]);
  tail = extendTail(tail, update(1501, 1000, [[1501, 1000, 2150, 3000]]).tail, [[1501, 1000, 2150, 3000]]);
  assert.deepEqual(tail.times, [[1501, 1000, 2150, 3000]], "marks of readings no longer held are dropped");
  // An update that does not go on from the tail starts it afresh.
  tail = extendTail(tail, update(9000, 2, [[9000, 2, 5000, 5010]]).tail, [[9000, 2, 5000, 5010]]);
  assert.deepEqual([tail.reading, tail.times], [[9000, 9001], [[9000, 2, 5000, 5010]]]);
});
