// When readings were seen arriving, from log-view's time marks: [first
// reading, count, first seen ms, last seen ms], in reading order, each mark
// the readings of about a second. The log itself holds no times.

// A pause between one mark's last look and the next mark's first longer
// than this, and longer than GAP_SPACINGS times the board's own time between
// readings, is a pause of the board: the chart draws a gap there. log-view
// looks at the log every 50 ms, so this is five looks that found nothing.
export const GAP_MS = 250;
const GAP_SPACINGS = 4;

// `held` with the marks of an update added; a mark sent again (it grew
// since) takes the place of the one held.
export function mergeTimes(held, added) {
  const merged = held.slice();
  for (const mark of added || []) {
    while (merged.length && merged[merged.length - 1][0] >= mark[0]) {
      merged.pop();
    }
    merged.push(mark);
  }
  return merged;
}

// The time between readings that mark `index` shows (ms): its own, or for
// a mark of one reading the pause before it; null when it cannot tell.
function spacing(marks, index) {
  const [, count, firstSeen, lastSeen] = marks[index];
  if (count > 1) {
    return (lastSeen - firstSeen) / (count - 1);
  }
  return index > 0 ? firstSeen - marks[index - 1][3] : null;
}

// Whether mark `index` goes on from the one before it without a pause of
// the board: its readings follow that one's, and the pause between their
// looks is no longer than the board's own time between readings allows.
function joined(marks, index) {
  if (index === 0) {
    return false;
  }
  const [first, , firstSeen] = marks[index];
  const [before, beforeCount, , beforeLastSeen] = marks[index - 1];
  const usual = spacing(marks, index - 1);
  const longest = Math.max(GAP_MS, usual == null ? 0 : GAP_SPACINGS * usual);
  return before + beforeCount === first && firstSeen - beforeLastSeen <= longest;
}

// The index of the mark holding `reading`, or -1.
function markIndex(reading, marks) {
  let low = 0;
  let high = marks.length - 1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    const [first, count] = marks[middle];
    if (reading < first) {
      high = middle - 1;
    } else if (reading >= first + count) {
      low = middle + 1;
    } else {
      return middle;
    }
  }
  return -1;
}

// When `reading` arrived (ms since 1970), or null when no mark holds it. A
// mark's readings are spread evenly up to its last look; one that goes on
// from the mark before spreads them from that one's last look, since its
// first readings arrived in the look before its first: the board sends at
// a steady rate, and a second's boundary is no pause.
export function timeOf(reading, marks) {
  const index = markIndex(reading, marks);
  if (index < 0) {
    return null;
  }
  const [first, count, firstSeen, lastSeen] = marks[index];
  if (joined(marks, index)) {
    const from = marks[index - 1][3];
    return from + (lastSeen - from) * (reading - first + 1) / count;
  }
  return count > 1 ? firstSeen + (lastSeen - firstSeen) * (reading - first) / (count - 1) : lastSeen;
}

// The points of [readings, temperatures, values] that have a time, for a
// chart over the time of day: x in seconds, and a point with no values
// between two readings with a pause between them, so that the pause is
// drawn as a gap and not as a line. `readings` holds each point's reading
// number (none for a gap's point).
export function timedPoints(series, marks) {
  // pausesUpTo[i]: how many of marks 1..i do not go on from the one before.
  const pausesUpTo = [0];
  for (let i = 1; i < marks.length; i++) {
    pausesUpTo.push(pausesUpTo[i - 1] + (joined(marks, i) ? 0 : 1));
  }
  const data = [[], [], []];
  const readings = [];
  let lastMark = -1;
  let lastTime = 0;
  for (let i = 0; i < series[0].length; i++) {
    const reading = series[0][i];
    const index = markIndex(reading, marks);
    if (index < 0) {
      continue;
    }
    const time = timeOf(reading, marks);
    if (lastMark >= 0 && pausesUpTo[index] > pausesUpTo[lastMark]) {
      data[0].push((lastTime + time) / 2000);
      data[1].push(null);
      data[2].push(null);
      readings.push(null);
    }
    data[0].push(time / 1000);
    data[1].push(series[1][i]);
    data[2].push(series[2][i]);
    readings.push(reading);
    lastMark = index;
    lastTime = time;
  }
  return {data, readings};
}
