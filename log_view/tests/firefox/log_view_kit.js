// What the log-view tests in Node share, the same jobs as log_view_kit.py:
// the real programs (log-view, board-sim, the monitor) started in scratch
// folders and always stopped, and the monitor's log read back.
"use strict";

const assert = require("node:assert/strict");
const childProcess = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const LOG_VIEW = process.env.LOG_VIEW_EXE || "";
const MONITOR = process.env.MONITOR_EXE || "";
const BOARD_SIM = process.env.BOARD_SIM_EXE || "";

// Long enough for any healthy step on a loaded machine, short enough that a
// hung program fails its test instead of hanging the suite.
const STEP_TIMEOUT_MS = 20000;
const POLL_INTERVAL_MS = 50;

function assertProgram(name, file) {
  assert.ok(file && fs.existsSync(file), `${name} not given: ${JSON.stringify(file)}`);
}

function delay(ms) {
  return new Promise(resolve => setTimeout(resolve, ms));
}

// The first true value `condition()` gives, or its last value after `timeoutMs`.
async function waitUntil(condition, timeoutMs = STEP_TIMEOUT_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value || Date.now() > deadline) {
      return value;
    }
    await delay(POLL_INTERVAL_MS);
  }
}

// The log lines of [hundredths, value] pairs, as the monitor writes them.
function readingLines(readings) {
  return readings.map(([t, v]) => `${Math.floor(t / 100)}.${String(t % 100).padStart(2, "0")}\n` +
                                  `${String(v).padStart(3)}\n`).join("");
}

// The whole readings in a log's text, as [temperature text, value] pairs.
function logReadings(text) {
  const complete = text.replace(/\r\n/g, "\n").split("\n").slice(0, -1);  // the last piece has no line end yet
  const readings = [];
  for (let i = 0; i + 1 < complete.length; i += 2) {
    readings.push([complete[i], Number(complete[i + 1])]);
  }
  return readings;
}

// What the page says of `count` readings.
function countText(count) {
  return `${count.toLocaleString("en-US")} reading${count === 1 ? "" : "s"}`;
}

// What a test started, undone at its end, the last first (as unittest's
// addCleanup does: node:test's own after hooks run the first first): each
// program stopped before the folder it works in is removed.
function cleanups(t) {
  const steps = [];
  t.after(async () => {
    for (const step of steps.reverse()) {
      await step();
    }
  });
  return step => steps.push(step);
}

// A folder of the test's own, removed at its end.
function scratchDir(cleanup) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "log-view-test-"));
  cleanup(() => fs.rmSync(folder, {recursive: true, force: true}));
  return folder;
}

// The first line a program prints, or a failure once it ends or times out without one.
function firstLine(child) {
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`no line within ${STEP_TIMEOUT_MS} ms: ${text}`)),
                             STEP_TIMEOUT_MS);
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", chunk => {
      text += chunk;
      if (text.includes("\n")) {
        clearTimeout(timer);
        resolve(text.slice(0, text.indexOf("\n")));
      }
    });
    child.once("exit", status => {
      clearTimeout(timer);
      reject(new Error(`ended (${status}) before printing a line: ${text}`));
    });
  });
}

function exited(child) {
  return child.exitCode !== null || child.signalCode !== null ?
    Promise.resolve(child.exitCode) :
    new Promise(resolve => child.once("exit", resolve));
}

// Stops a program with `signal`, and kills it if it has not ended in time.
async function stop(child, signal) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return;
  }
  child.kill(signal);
  const timer = setTimeout(() => child.kill("SIGKILL"), STEP_TIMEOUT_MS);
  await exited(child);
  clearTimeout(timer);
}

// The real log-view on `log`, on 127.0.0.1 and a free port; stopped as Ctrl+C does at the test's end.
async function startLogView(cleanup, log) {
  assertProgram("log-view (LOG_VIEW_EXE)", LOG_VIEW);
  const view = childProcess.spawn(LOG_VIEW, ["--port", "0", log], {stdio: ["ignore", "pipe", "inherit"]});
  cleanup(() => stop(view, "SIGINT"));
  const address = await firstLine(view);
  assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/$/, "log-view printed no address");
  return address;
}

// board-sim sending `count` readings at `rate` a second, and the real monitor logging them in `folder`;
// the promise it gives ends once both have ended. The readings carry their decimal places in turn
// (board-sim's cycle), so that the page meets every count of them, whole degrees too.
async function runBoardAndMonitor(cleanup, folder, count, rate) {
  assertProgram("monitor (MONITOR_EXE)", MONITOR);
  assertProgram("board-sim (BOARD_SIM_EXE)", BOARD_SIM);
  const link = path.join(folder, "com1");
  const board = childProcess.spawn(BOARD_SIM, ["--link", link, "--count", String(count), "--rate", String(rate),
                                               "--decimals", "cycle"], {stdio: ["ignore", "pipe", "ignore"]});
  cleanup(() => stop(board, "SIGKILL"));
  await firstLine(board);  // the device: the link is in place
  const monitor = childProcess.spawn(MONITOR, [], {cwd: folder, env: {...process.env, COM1_DEVICE: link},
                                                   stdio: "ignore"});
  cleanup(() => stop(monitor, "SIGKILL"));
  return Promise.all([exited(monitor), exited(board)]);
}

module.exports = {
  cleanups, countText, logReadings, readingLines, runBoardAndMonitor, scratchDir, startLogView, waitUntil,
};
