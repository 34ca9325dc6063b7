// The page's timeline bar and the site's timeline: timeline.json against a
// fresh --timeline run of the native build; the times the bar writes and
// reads against the demo's own --start-at; then the bar in headless Chromium
// on a page of its own over the site's still: its segments named and sized
// by the timeline, a click, a drag, Home and End, the share link, and at
// 400x800 a tap and a drag by touch.
//   node web/test/timeline_bar_test.js SITE_DIR RETRACE
// RETRACE is the native build's, run in its own folder (where the module is).
// Screenshots of the bar at 1280x720 and 400x800 go beside SITE_DIR.
"use strict";
const assert = require("assert");
const { execFile, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const test = require("node:test");
const { serve, withBrowser } = require("./browser.js");
const { retraceTimelineBar } = require("../timeline_bar.js");

const { formatTime, parseTime } = retraceTimelineBar;
const [site, retrace] = process.argv.slice(2).map((name) => path.resolve(name));
const shots = path.dirname(site);
const timeline = JSON.parse(fs.readFileSync(path.join(site, "timeline.json"), "utf8"));
const kHeadless = ["--headless", "--sound", "offline", "--format", "1", "--timeline"];

// The tick of the first picture of a run that starts at `when`, or
// "refused" where the demo refuses it (status 2).
function startAt(when, stopTick) {
  return new Promise((resolve, reject) => {
    execFile(retrace, [...kHeadless, "--start-at", when, "--key-at", String(stopTick)], { cwd: path.dirname(retrace) },
             (error, stdout) => {
               if (error && error.code === 2) resolve("refused");
               else if (error) reject(error);
               else resolve(Number(/^scene \d+ first_tick (\d+) /m.exec(stdout)[1]));
             });
  });
}

// Runs of the demo, six at a time.
async function startAll(starts) {
  const found = [];
  for (let i = 0; i < starts.length; i += 6)
    found.push(...await Promise.all(starts.slice(i, i + 6).map(([when, stopTick]) => startAt(when, stopTick))));
  return found;
}

test("timeline.json is a fresh --timeline run's, and the site lists and compresses it", () => {
  const printed = execFileSync(retrace, kHeadless, { cwd: path.dirname(retrace), encoding: "utf8" });
  const desktop = printed.split("\n").filter((line) => line.startsWith("scene ")).map((line) => {
    const [, number, first, last, name] = /^scene (\d+) first_tick (\d+) last_tick (\d+) .* name "(.*)"$/.exec(line);
    return { number: Number(number), name, first_tick: Number(first), end_tick: Number(last) };
  });
  assert.strictEqual(desktop.length, 8);
  assert.deepStrictEqual(timeline, { ticks_per_second: 75, end_tick: desktop[7].end_tick, scenes: desktop });

  const listed = JSON.parse(fs.readFileSync(path.join(site, "files.json"), "utf8")).files;
  for (const name of ["timeline.json", "timeline_bar.js", "timeline_bar.css"]) {
    assert.strictEqual(listed[name], fs.statSync(path.join(site, name)).size, name);
    for (const copy of [".gz", ".br"]) assert.ok(fs.existsSync(path.join(site, name + copy)), name + copy);
  }
});

test("a time names its tick: every tick round-trips, and the demo's --start-at reads the same", async () => {
  for (let tick = 0; tick <= timeline.end_tick; ++tick) {
    const time = formatTime(tick);
    assert.match(time, /^\d+:[0-5]\d\.\d\d$/);
    if (parseTime(time) !== tick) assert.fail(`tick ${tick} is written ${time}, which reads as ${parseTime(time)}`);
  }
  assert.deepStrictEqual([0, 1, 74, 75, 4500, timeline.end_tick].map((tick) => formatTime(tick)),
                         ["0:00.00", "0:00.02", "0:00.99", "0:01.00", "1:00.00", "3:48.75"]);

  // The demo itself starts where the bar's times say, the scenes' first
  // ticks among them, and refuses what parseTime refuses. A run shows its
  // first picture at tick 1, so a start at 0 shows that one.
  const shownFirst = (tick) => Math.max(1, tick);
  const ticks = [0, 1, 2, 3, 4, 1234, timeline.end_tick - 1, ...timeline.scenes.map((scene) => scene.first_tick)];
  assert.deepStrictEqual(await startAll(ticks.map((tick) => [formatTime(tick), tick + 1])), ticks.map(shownFirst));
  const texts = ["0:00", "00:00.00", "1:59.99", "000000002:05.01", "1:60", "1:5", "1:05.5", "1:05.123", ":05", "1:05.",
                 "a:05", "1:05:00", "-1:05", " 1:05", "1:05 ", "1234567890:00", "1.5:00", "1:05,50", "1:+5"];
  const parsed = texts.map((text) => parseTime(text));
  assert.deepStrictEqual(parsed.map((tick) => (tick === null ? "refused" : shownFirst(tick))),
                         await startAll(texts.map((text, i) => [text, (parsed[i] ?? 0) + 1])), texts.join(" "));
});

// A page of the bar alone over the site's still: the picture's 4:3 place as
// large as the page, the bar along its bottom; what the bar asks is kept in
// window.calls, and any key, click or double click that reaches the page.
const kFixture = `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="timeline_bar.css">
<style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
#picture { position: absolute; background: url(poster.png) 0 0 / 100% 100%; image-rendering: pixelated; }
#bar { position: absolute; left: 0; right: 0; bottom: 0; }
</style></head>
<body><div id="picture"><div id="bar"></div></div>
<script src="timeline_bar.js"></script>
<script>
const width = Math.min(innerWidth, (innerHeight * 4) / 3), height = (width * 3) / 4;
Object.assign(document.getElementById("picture").style, { width: width + "px", height: height + "px",
  left: (innerWidth - width) / 2 + "px", top: (innerHeight - height) / 2 + "px" });
window.calls = [];
document.addEventListener("keydown", (event) => calls.push(["page key", event.key]));
for (const type of ["click", "dblclick"]) document.addEventListener(type, () => calls.push(["page " + type]));
fetch("timeline.json").then((response) => response.json()).then((timeline) => {
  window.bar = retraceTimelineBar(document.getElementById("bar"), timeline, {
    seek: (tick) => calls.push(["seek", tick]), dragging: (active) => calls.push(["dragging", active]) });
});
</script></body></html>
`;

let server, origin;
test.before(async () => {
  const fixture = fs.mkdtempSync(path.join(os.tmpdir(), "retrace-bar-"));
  for (const name of ["timeline_bar.js", "timeline_bar.css", "timeline.json", "poster.png"])
    fs.copyFileSync(path.join(site, name), path.join(fixture, name));
  fs.writeFileSync(path.join(fixture, "index.html"), kFixture);
  server = await serve(fixture);
  origin = `http://127.0.0.1:${server.address().port}`;
});
test.after(() => server.close());

async function openBar(browser, contextOptions, query = "") {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => window.bar && document.querySelector(".timeline-name").textContent !== "");
  const track = await page.locator(".timeline-track").boundingBox();
  // The x of the middle of a tick, and the calls the bar made since the last look.
  const xOf = (tick) => track.x + ((tick + 0.5) * track.width) / timeline.end_tick;
  const y = track.y + track.height / 2;
  const calls = () => page.evaluate(() => window.calls.splice(0));
  return { page, errors, track, xOf, y, calls };
}

// The tick under a whole pixel: what the bar must seek for a pointer there.
const tickAt = (track, x) =>
  Math.min(timeline.end_tick - 1, Math.max(0, Math.floor(((x - track.x) / track.width) * timeline.end_tick)));

// The bar as it shows after a seek into scene 3 (by a click or a tap).
async function screenshot(page, name, seek) {
  await seek(6900);
  await page.evaluate(() => window.calls.splice(0));
  const file = path.join(shots, name);
  await page.screenshot({ path: file });
  console.log(`# ${file}`);
}

test("the bar at 1280x720: named segments as long as their scenes, click, drag, keys, time, share link",
     () => withBrowser([], async (browser) => {
  const { page, errors, track, xOf, y, calls } =
    await openBar(browser, { viewport: { width: 1280, height: 720 } }, "?dos&format=5&t=0:09.99");
  assert.ok(track.width > 900 && track.height >= 32, JSON.stringify(track));
  const segments = await page.locator(".timeline-segment").evaluateAll((elements) => elements.map((element) => {
    const box = element.getBoundingClientRect();
    const name = element.querySelector(".timeline-name");
    return { x: box.x, width: box.width, title: element.title, label: element.getAttribute("aria-label"),
             shown: name.textContent,
             whole: name.scrollWidth <= name.clientWidth && name.scrollHeight <= name.clientHeight };
  }));
  assert.strictEqual(segments.length, timeline.scenes.length);
  timeline.scenes.forEach((scene, i) => {
    const { x, width, title, label, shown } = segments[i];
    const want = `Scene ${scene.number}: ${scene.name}`;
    assert.deepStrictEqual([title, label], [want, want]);
    assert.ok(Math.abs(x - (track.x + (scene.first_tick / timeline.end_tick) * track.width)) < 1, `${want} at ${x}`);
    assert.ok(Math.abs(width - ((scene.end_tick - scene.first_tick) / timeline.end_tick) * track.width) < 1,
              `${want}: ${width} px`);
    assert.ok(shown !== "" && (scene.name.startsWith(shown) || shown === String(scene.number)), `${want}: "${shown}"`);
  });
  assert.ok(segments.some(({ shown, whole }, i) => whole && shown === timeline.scenes[i].name), "some names fit whole");

  // A click seeks to the tick under it, scene boundaries included, and
  // holds the bar there until the run reports the tick; a click or a
  // double click on the bar is not the page's.
  for (const tick of [0, 1000, timeline.scenes[2].first_tick, timeline.scenes[7].first_tick, timeline.end_tick - 1]) {
    const x = Math.floor(xOf(tick));
    await page.mouse.click(x, y);
    assert.deepStrictEqual(await calls(), [["dragging", true], ["seek", tickAt(track, x)], ["dragging", false]]);
    assert.ok(Math.abs(tickAt(track, x) - tick) <= timeline.end_tick / track.width, `${tick}: ${tickAt(track, x)}`);
  }
  await page.mouse.dblclick(Math.floor(xOf(3000)), y);
  const pressed = ["dragging", true], sought3000 = ["seek", tickAt(track, Math.floor(xOf(3000)))];
  assert.deepStrictEqual(await calls(), [pressed, sought3000, ["dragging", false], pressed, sought3000, ["dragging", false]]);
  const readout = () => page.evaluate(() => ({
    now: document.querySelector(".timeline-now").textContent,
    scene: document.querySelector(".timeline-scene").textContent,
    valueNow: Number(document.querySelector(".timeline-track").getAttribute("aria-valuenow")),
    valueText: document.querySelector(".timeline-track").getAttribute("aria-valuetext"),
    played: document.querySelector(".timeline-played").getBoundingClientRect().width,
  }));
  await page.mouse.click(Math.round(xOf(6900)), y);
  const sought = (await calls())[1][1];
  await page.evaluate(() => window.bar.at(100));  // the run, before it gets there
  assert.strictEqual((await readout()).valueNow, sought);
  await page.evaluate((tick) => { window.bar.at(tick); window.bar.at(tick + 1); }, sought);
  const shown = await readout();
  assert.deepStrictEqual([shown.now, shown.scene, shown.valueNow, shown.valueText],
                         [formatTime(sought + 1), timeline.scenes[2].name, sought + 1,
                          `${formatTime(sought + 1)}, scene 3: ${timeline.scenes[2].name}`]);
  assert.ok(Math.abs(shown.played - ((sought + 1) / timeline.end_tick) * track.width) < 1, String(shown.played));
  assert.match(await page.locator(".timeline-bar").textContent(), new RegExp(`/ ${formatTime(timeline.end_tick)}`));

  // A drag seeks on its way, onwards, and past the end holds at the last tick.
  await page.mouse.move(xOf(2000), y);
  await page.mouse.down();
  for (let step = 1; step <= 10; ++step) await page.mouse.move(xOf(2000 + step * 1000), y);
  await page.mouse.move(track.x + track.width + 50, y);
  await page.mouse.up();
  const drag = await calls();
  assert.deepStrictEqual(drag[0], ["dragging", true]);
  assert.deepStrictEqual(drag[drag.length - 1], ["dragging", false]);
  const ticks = drag.slice(1, -1).map(([what, tick]) => (what === "seek" ? tick : what));
  assert.strictEqual(ticks.length, 12, JSON.stringify(drag));
  assert.ok(ticks.every((tick, i) => i === 0 || tick > ticks[i - 1]), JSON.stringify(ticks));
  assert.strictEqual(ticks[ticks.length - 1], timeline.end_tick - 1);

  // Home and End on the focused track; the arrows are the page's.
  await page.focus(".timeline-track");
  for (const key of ["Home", "End", "ArrowLeft", "ArrowRight"]) await page.keyboard.press(key);
  assert.deepStrictEqual(await calls(), [["seek", 0], ["seek", timeline.end_tick - 1],
                                         ["page key", "ArrowLeft"], ["page key", "ArrowRight"]]);
  const role = await page.locator(".timeline-track").evaluate((element) =>
    ["role", "aria-valuemin", "aria-valuemax"].map((name) => element.getAttribute(name)));
  assert.deepStrictEqual(role, ["slider", "0", String(timeline.end_tick - 1)]);

  // The share link keeps the page's other parameters and names the tick.
  for (const tick of [0, 1, 6258, timeline.end_tick - 1]) {
    const link = new URL(await page.evaluate((at) => window.bar.shareLink(at), tick));
    assert.match(link.search, /^\?dos&format=5&t=\d+:\d\d\.\d\d$/);
    assert.strictEqual(parseTime(link.searchParams.get("t")), tick);
  }

  await screenshot(page, "timeline-bar-1280x720.png", async (tick) => {
    await page.mouse.click(xOf(tick), y);
    await page.mouse.move(0, 0);
  });
  assert.deepStrictEqual(errors, []);
}));

test("the bar at 400x800 with touch: readable, a tap seeks, a drag by touch seeks onwards",
     () => withBrowser([], async (browser) => {
  const { page, errors, track, xOf, y, calls } = await openBar(browser, {
    viewport: { width: 400, height: 800 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  assert.ok(track.x >= 0 && track.x + track.width <= 400 && track.height >= 32, JSON.stringify(track));
  const sizes = await page.evaluate(() => [".timeline-time", ".timeline-scene", ".timeline-name"].map((selector) =>
    parseFloat(getComputedStyle(document.querySelector(selector)).fontSize)));
  assert.ok(sizes.every((size) => size >= 14), JSON.stringify(sizes));
  const bar = await page.locator(".timeline-bar").boundingBox();
  assert.ok(bar.x >= 0 && bar.x + bar.width <= 400, JSON.stringify(bar));

  const x = Math.round(xOf(9000));
  await page.touchscreen.tap(x, y);
  assert.deepStrictEqual(await calls(), [["dragging", true], ["seek", tickAt(track, x)], ["dragging", false]]);

  // A finger's drag: the track takes it (no scrolling, no zoom) and seeks.
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, at) => cdp.send("Input.dispatchTouchEvent",
                                       { type, touchPoints: at === undefined ? [] : [{ x: at, y }] });
  await touch("touchStart", xOf(1000));
  for (let step = 1; step <= 6; ++step) await touch("touchMove", xOf(1000 + step * 2000));
  await touch("touchEnd");
  const drag = await calls();
  assert.deepStrictEqual([drag[0], drag[drag.length - 1]], [["dragging", true], ["dragging", false]]);
  const ticks = drag.slice(1, -1).map(([, tick]) => tick);
  assert.ok(ticks.length >= 5 && ticks.every((tick, i) => i === 0 || tick > ticks[i - 1]), JSON.stringify(drag));
  assert.ok(Math.abs(ticks[ticks.length - 1] - 13000) <= timeline.end_tick / track.width, String(ticks));
  await screenshot(page, "timeline-bar-400x800.png", (tick) => page.touchscreen.tap(xOf(tick), y));
  assert.deepStrictEqual(errors, []);
}));
