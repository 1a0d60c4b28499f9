// The picture the page saves: the chart as drawn, both panes, under a
// heading with the log, the range and the figures, and a key to the lines.
import {chart} from "./chart.js";
import {clockText, cssColor, dayFormat, formatTemperature, logBaseName, numberFormat, shownRange, shownTimes,
        state} from "./page_state.js";
import {timeOf} from "./time_marks.js";

function statsLine() {
  const status = state.status;
  if (!status || !status.temperature) {
    return "No readings";
  }
  const t = status.temperature;
  return `${numberFormat.format(status.count)} readings; latest ${formatTemperature(status.latest.temperature)}` +
         ` \u00b0C, value ${status.latest.value}; temperature min ${formatTemperature(t.min)}, mean ` +
         `${formatTemperature(t.mean)}, max ${formatTemperature(t.max)} \u00b0C`;
}

function rangeLine(range) {
  if (!range) {
    return "No readings shown";
  }
  let line = `Readings ${numberFormat.format(range.from)}\u2013${numberFormat.format(range.to)} of ` +
             numberFormat.format(state.count);
  const first = timeOf(range.from, shownTimes());
  const last = timeOf(range.to, shownTimes());
  if (first != null && last != null) {
    line += `, seen ${dayFormat.format(new Date(first))} ${clockText(first)} to ${clockText(last)}`;
  }
  return line;
}

// The chart as drawn, under a heading with the log, the range and the
// figures, and a key to the lines: a picture for a report.
export function savePicture() {
  const source = chart().ctx.canvas;
  const scale = source.width / chart().width;
  const lineHeight = Math.round(20 * scale);
  const heading = 3 * lineHeight + Math.round(12 * scale);
  const canvas = document.createElement("canvas");
  canvas.width = source.width;
  canvas.height = source.height + heading + lineHeight + Math.round(8 * scale);
  const ctx = canvas.getContext("2d");
  ctx.fillStyle = cssColor("--background");
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = cssColor("--text");
  const font = getComputedStyle(document.body).fontFamily;
  ctx.font = `bold ${Math.round(16 * scale)}px ${font}`;
  const left = Math.round(10 * scale);
  const range = shownRange();
  ctx.fillText(`Temperature log ${state.status ? state.status.log : ""}`, left, lineHeight);
  ctx.font = `${Math.round(13 * scale)}px ${font}`;
  ctx.fillText(rangeLine(range), left, 2 * lineHeight);
  ctx.fillText(statsLine(), left, 3 * lineHeight);
  ctx.drawImage(source, 0, heading);
  let x = left;
  const keyY = heading + source.height + lineHeight;
  for (const [label, colour] of [["Temperature \u00b0C", "--temperature"], ["Value (0\u2013255)", "--value"]]) {
    ctx.fillStyle = cssColor(colour);
    ctx.fillRect(x, keyY - Math.round(6 * scale), Math.round(24 * scale), Math.round(3 * scale));
    x += Math.round(30 * scale);
    ctx.fillStyle = cssColor("--text");
    ctx.fillText(label, x, keyY);
    x += ctx.measureText(label).width + Math.round(24 * scale);
  }
  const name = range ? `${logBaseName()}_readings_${range.from}-${range.to}.png` : `${logBaseName()}.png`;
  canvas.toBlob(blob => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }, "image/png");
}
