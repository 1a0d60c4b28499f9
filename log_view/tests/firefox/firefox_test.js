// The page in Debian's headless Firefox ESR, served by the real log-view: the
// live figures as the monitor logs board-sim's readings, a bad line's
// message, a zoom, and a drawn chart. Every page case runs in Chromium
// (browser_test.py); these show that Firefox runs the same page.
// puppeteer-core drives /usr/bin/firefox-esr over WebDriver BiDi: it never
// fetches a browser of its own.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const {after, before, test} = require("node:test");
const {PNG} = require("pngjs");
const puppeteer = require("puppeteer-core");
const kit = require("./log_view_kit.js");

const FIREFOX = "/usr/bin/firefox-esr";
const WINDOW = {width: 1100, height: 750};
// Firefox's own switch for its test runs: it refuses every connection beyond
// this machine, and then accepts the remote settings server below.
const FIREFOX_ENVIRONMENT = {MOZ_DISABLE_NONLOCAL_CONNECTIONS: "1"};
// Beyond those puppeteer writes into the fresh profile it makes (and removes)
// in the temporary folder: nothing that would look for updates, experiments,
// a captive portal or a connection to the Internet.
const FIREFOX_PREFERENCES = {
  "services.settings.server": "data:,#remote-settings-dummy/v1",
  "app.update.auto": false,
  "app.normandy.enabled": false,
  "messaging-system.rsexperimentloader.enabled": false,
  "browser.aboutwelcome.enabled": false,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "network.dns.disablePrefetch": true,
  "toolkit.telemetry.server": "",
};
// How near a screenshot's pixel must be to a colour to count as drawn in it.
const COLOUR_TOLERANCE = 40;

let browser;

before(async () => {
  assert.ok(fs.existsSync(FIREFOX), `no Firefox at ${FIREFOX} (apt-get install firefox-esr)`);
  browser = await puppeteer.launch({
    browser: "firefox", executablePath: FIREFOX, headless: true, defaultViewport: WINDOW,
    env: {...process.env, ...FIREFOX_ENVIRONMENT}, extraPrefsFirefox: FIREFOX_PREFERENCES,
  });
});

after(async () => {
  if (browser) {
    await browser.close();
  }
});

// What the page shows, read in one go so that the figures belong together.
function readPage() {
  const text = id => document.getElementById(id).textContent;
  const shown = id => !document.getElementById(id).hidden;
  const chart = window.logView.chart();
  return {
    count: text("count"), temperature: text("latest-temperature"), value: text("latest-value"), min: text("min"),
    max: text("max"), view: text("view"), notice: shown("notice") ? text("notice") : null,
    problem: shown("problem") ? text("problem") : null, readings: Array.from(chart.data[0]),
    temperatures: Array.from(chart.data[1]), values: Array.from(chart.data[2]),
  };
}

async function waitForPage(page, condition) {
  let last = {};
  const met = await kit.waitUntil(async () => {
    last = await page.evaluate(readPage);
    return condition(last);
  });
  assert.ok(met, `the page never showed what was awaited; it showed ${JSON.stringify(last).slice(0, 2000)}`);
  return last;
}

// A test with a scratch folder holding the log, log-view on it and its page in
// a new tab; the page must report no error by the end.
function pageTest(name, body) {
  test(name, async t => {
    const cleanup = kit.cleanups(t);
    const folder = kit.scratchDir(cleanup);
    const log = path.join(folder, "log_fac.txt");
    const page = await browser.newPage();
    cleanup(() => page.close());
    const errors = [];
    page.on("pageerror", error => errors.push(String(error)));
    page.on("console", message => message.type() === "error" && errors.push(message.text()));
    const open = async () => {
      await page.goto(await kit.startLogView(cleanup, log));
      // Until log-view is heard, the page says it is loading.
      return waitForPage(page, p => !["0 readings", "Loading\u2026"].includes(p.count) || p.notice);
    };
    await body({cleanup, folder, log, page, open});
    assert.deepEqual(errors, [], "the page reported errors");
  });
}

pageTest("the page follows the monitor as it logs the board's readings", async ({cleanup, folder, log, page, open}) => {
  const waiting = await open();
  assert.equal(waiting.notice, `Waiting for ${log} to appear\u2026`);
  const total = 40;
  await kit.runBoardAndMonitor(cleanup, folder, total, 40);
  const logged = kit.logReadings(fs.readFileSync(log, "utf8"));
  assert.equal(logged.length, total);
  const shown = await waitForPage(page, p => p.count === kit.countText(total));
  const temperatures = logged.map(([text]) => Number(text));
  assert.deepEqual([shown.temperature, shown.value], [logged[total - 1][0], String(logged[total - 1][1])]);
  assert.deepEqual([shown.min, shown.max],
                   [Math.min(...temperatures).toFixed(2), Math.max(...temperatures).toFixed(2)]);
  assert.deepEqual(shown.readings, Array.from({length: total}, (_, i) => i + 1));
  assert.deepEqual(shown.temperatures, temperatures);
  assert.deepEqual(shown.values, logged.map(([, value]) => value));
  assert.equal(shown.problem, null);
});

pageTest("a line that is no reading shows its message", async ({log, page, open}) => {
  fs.writeFileSync(log, kit.readingLines([[2100, 1], [2200, 2]]) + "Eroare\n" + kit.readingLines([[2300, 3]]));
  await open();
  let shown = await waitForPage(page, p => p.count === kit.countText(3));
  assert.equal(shown.problem, "Line 5: not a reading line: \"Eroare\"");
  fs.appendFileSync(log, kit.readingLines([[2400, 4]]) + "25.0\n" + kit.readingLines([[2500, 5]]));
  shown = await waitForPage(page, p => p.count === kit.countText(5));
  assert.equal(shown.problem, "Line 10: not a reading line: \"25.0\" (2 such lines in this run)");
  assert.deepEqual([shown.temperature, shown.value], ["25.00", "5"]);
  assert.deepEqual(shown.temperatures, [21, 22, 23, 24, 25]);
});

// Drags the mouse across the chart, from one fraction of its width to another.
async function dragAcrossChart(page, startFraction, endFraction) {
  const box = await (await page.$("#chart .u-over")).boundingBox();
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width * startFraction, y);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * endFraction, y, {steps: 5});
  await page.mouse.up();
}

pageTest("a zoom shows every reading of that range, and a double-click follows again", async ({log, page, open}) => {
  const count = 20000;
  const readings = Array.from({length: count}, (_, i) => [2000 + (i * 37) % 900, (i * 11) % 256]);
  fs.writeFileSync(log, kit.readingLines(readings));
  await open();
  await waitForPage(page, p => p.count === kit.countText(count));
  await page.click("#whole");
  await waitForPage(page, p => p.view.startsWith("Readings 1\u201320,000") && p.readings[0] === 1);
  await dragAcrossChart(page, 0.40, 0.45);
  let shown = await waitForPage(page, p => /^Readings [78]/.test(p.view));
  const [first, last] = shown.view.split(" ")[1].split("\u2013").map(n => Number(n.replace(/,/g, "")));
  shown = await waitForPage(page, p => p.readings[0] === first);
  const range = Array.from({length: last - first + 1}, (_, i) => first + i);
  assert.ok(last - first < 2000, shown.view);
  assert.deepEqual(shown.readings, range);
  assert.deepEqual(shown.temperatures, range.map(n => readings[n - 1][0] / 100));
  assert.deepEqual(shown.values, range.map(n => readings[n - 1][1]));
  await page.click("#chart .u-over", {count: 2});
  shown = await waitForPage(page, p => p.view === "Following the newest readings");
  assert.equal(shown.readings[shown.readings.length - 1], count);
});

// The chart's colours as the page's style sheet states them, as [r, g, b].
function pageColours() {
  const css = name => getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  const rgb = hex => [1, 3, 5].map(i => parseInt(hex.slice(i, i + 2), 16));
  return {temperature: rgb(css("--temperature")), value: rgb(css("--value")), background: rgb(css("--background"))};
}

pageTest("the chart is drawn in the series' colours", async ({log, page, open}) => {
  const readings = Array.from({length: 600}, (_, i) => [2000 + (i * 53) % 700, (i * 7) % 256]);
  fs.writeFileSync(log, kit.readingLines(readings));
  await open();
  await waitForPage(page, p => p.readings.length === 600);
  // Two frames: the chart has drawn what it was given.
  await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const png = PNG.sync.read(Buffer.from(await (await page.$("#chart")).screenshot()));
  const colours = await page.evaluate(pageColours);
  const near = (at, colour) => colour.every((c, i) => Math.abs(png.data[at + i] - c) < COLOUR_TOLERANCE);
  const pixels = png.width * png.height;
  const drawn = {temperature: 0, value: 0, background: 0};
  for (let at = 0; at < png.data.length; at += 4) {
    for (const series of Object.keys(drawn)) {
      drawn[series] += near(at, colours[series]) ? 1 : 0;
    }
  }
  assert.deepEqual(colours.background, [255, 255, 255]);
  assert.ok(drawn.temperature > 500, JSON.stringify(drawn));
  assert.ok(drawn.value > 500, JSON.stringify(drawn));
  assert.ok(drawn.background > pixels / 2, JSON.stringify(drawn));
});

// What the temperature axis draws: each grid line's value and its label.
function readTemperatureAxis() {
  const axis = window.logView.chart().axes[1];
  return {splits: Array.from(axis._splits || []), labels: Array.from(axis._values || [])};
}

pageTest("every temperature label is its grid line's value", async ({log, page, open}) => {
  // (lowest and highest temperature in hundredths)
  for (const [low, high] of [[2424, 2440], [2325, 2475], [2500, 2500], [1907, 2538]]) {
    const readings = Array.from({length: 100}, (_, i) => [low + Math.floor((high - low) * i / 99), i]);
    fs.writeFileSync(log, kit.readingLines(readings));
    if (low === 2424) {
      await open();
    }
    await waitForPage(page, p => p.readings.length === 100 && p.temperatures[99] === high / 100);
    let axis;
    assert.ok(await kit.waitUntil(async () => {
      axis = await page.evaluate(readTemperatureAxis);
      return axis.labels.length > 1 && Math.round(axis.splits[axis.splits.length - 1] * 100) >= high;
    }), `no axis drawn for ${low}..${high}`);
    assert.equal(new Set(axis.labels).size, axis.labels.length, JSON.stringify(axis));
    axis.splits.forEach((split, i) => {
      assert.match(axis.labels[i], /^\d+(\.\d{1,2})?$/);
      assert.equal(Number(axis.labels[i]), split, JSON.stringify(axis));
    });
    fs.writeFileSync(log, "");  // the next range is a new run
    await waitForPage(page, p => p.count === "0 readings");
  }
});

pageTest("a quiet board is named, with its age, until the next reading", async ({log, page, open}) => {
  fs.writeFileSync(log, kit.readingLines([[2000, 1]]));
  await open();
  const quiet = () => page.evaluate(() => {
    const element = document.getElementById("quiet");
    return element.hidden ? null : element.textContent;
  });
  let first = null;
  assert.ok(await kit.waitUntil(async () => (first = await quiet()), 15000), "never named quiet");
  assert.match(first, /^No new reading for \d+ s$/);
  let later = null;
  assert.ok(await kit.waitUntil(async () => (later = await quiet()) !== first, 5000));
  assert.ok(Number(later.match(/\d+/)[0]) > Number(first.match(/\d+/)[0]), `${first} then ${later}`);
  fs.appendFileSync(log, kit.readingLines([[2100, 2]]));
  await waitForPage(page, p => p.count === kit.countText(2));
  assert.ok(await kit.waitUntil(async () => (await quiet()) === null, 5000), "still named quiet");
});

pageTest("ten tabs share one stream: a zoom in any answers at once", async ({cleanup, log, page, open}) => {
  const count = 3000;
  fs.writeFileSync(log, kit.readingLines(Array.from({length: count}, (_, i) => [2000 + (i * 37) % 900, i % 256])));
  await open();
  const address = page.url();
  const tabs = [page];
  for (let i = 1; i < 10; i++) {
    const tab = await browser.newPage();
    cleanup(() => tab.close());
    await tab.goto(address);
    tabs.push(tab);
  }
  // A tab behind another draws nothing until it is shown again.
  for (const tab of tabs) {
    await tab.bringToFront();
    await waitForPage(tab, p => p.count === kit.countText(count));
  }
  const last = tabs[tabs.length - 1];
  const began = Date.now();
  await last.click("#whole");
  await waitForPage(last, p => p.view.startsWith("Readings 1\u20133,000") && p.readings[0] === 1);
  assert.ok(Date.now() - began < 1000, `the zoom took ${Date.now() - began} ms`);
  fs.appendFileSync(log, kit.readingLines([[2500, 9]]));
  for (const tab of tabs) {
    await tab.bringToFront();
    await waitForPage(tab, p => p.count === kit.countText(count + 1));
  }
});

pageTest("on a touch screen a tap shows the values and a drag zooms", async ({log, page, open}) => {
  const count = 1000;
  const readings = Array.from({length: count}, (_, i) => [2000 + (i * 37) % 900, (i * 11) % 256]);
  fs.writeFileSync(log, kit.readingLines(readings));
  await open();
  await waitForPage(page, p => p.readings.length === count);
  const box = await (await page.$("#chart .u-over")).boundingBox();
  const y = box.y + box.height / 2;
  await page.touchscreen.tap(box.x + box.width / 2, y);
  let legend = [];
  assert.ok(await kit.waitUntil(async () => {
    legend = await page.$$eval(".u-legend .u-value", cells => cells.map(cell => cell.textContent));
    return legend[0] && legend[0] !== "\u2013";
  }), `the legend showed ${JSON.stringify(legend)}`);
  const number = Number(legend[0].replace(/,/g, ""));
  assert.ok(number > 400 && number < 600, legend[0]);
  assert.deepEqual(legend.slice(1), [(readings[number - 1][0] / 100).toFixed(2), String(readings[number - 1][1])]);
  await page.touchscreen.touchStart(box.x + box.width * 0.2, y);
  for (let step = 1; step <= 5; step++) {
    await page.touchscreen.touchMove(box.x + box.width * (0.2 + 0.04 * step), y);
  }
  await page.touchscreen.touchEnd();
  const shown = await waitForPage(page, p => p.view.startsWith("Readings ") && p.readings[0] > 100);
  const [first, last] = shown.view.split(" ")[1].split("\u2013").map(n => Number(n.replace(/,/g, "")));
  assert.ok(first > 150 && first < 250 && last > 350 && last < 450, shown.view);
});
