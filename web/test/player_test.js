// The player around the demo in headless Chromium: the start screen and a
// click that plays with the defaults, the player's keys, Esc and the ?dos
// menu's wrong key leaving a page that plays again, pause, steps and seeks
// (by the bar and by ?t=) showing the desktop's very frames, going on after
// a stop, the end's fade and playing again, a phone's taps at 400x800,
// file://, loading on a slow link, offline play after one visit through the
// precompressing server, the pace of scan-outs on a fast display, and the
// two views of the picture drawing it alike.
//   node web/test/player_test.js SITE_DIR RETRACE
// RETRACE is the native build's program, whose frames the page's must be.
// Screenshots of the start, bar, help and end screens go beside SITE_DIR.
"use strict";
const assert = require("assert");
const { execFileSync, spawn } = require("child_process");
const fs = require("fs");
const http = require("http");
const net = require("net");
const os = require("os");
const path = require("path");
const test = require("node:test");
const zlib = require("zlib");
const { serve, launch, withBrowser, soundNeedsAGesture, open, report, ended, screenText } = require("./browser.js");
const { readPng } = require("./png.js");

const site = path.resolve(process.argv[2]);
const desktop = path.resolve(process.argv[3]);  // run in its folder, where the module is
const shots = path.dirname(site);
const manifest = JSON.parse(fs.readFileSync(path.join(site, "files.json"), "utf8"));

let server, origin;
test.before(async () => {
  server = await serve(site);
  origin = `http://127.0.0.1:${server.address().port}`;
});
test.after(() => server.close());

const visible = (page, selector) => page.locator(selector).isVisible();

// The page's hash of a picture (page.js), of a frame the desktop wrote.
function pictureHash(png) {
  const words = new Uint32Array(png.rgba.buffer, png.rgba.byteOffset, png.rgba.byteLength / 4);
  let hash = 0x811c9dc5;
  for (let i = 0; i < words.length; ++i) hash = Math.imul(hash ^ (words[i] | 0xff000000), 0x01000193);
  return (hash >>> 0).toString(16).padStart(8, "0");
}

// The desktop's frames of a whole run from its start, by tick: every one
// from `first` to `last`, or those at `ticks`.
function desktopFrames({ first, last, ticks }) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "retrace-frames-"));
  try {
    const which = ticks ? ticks.flatMap((tick) => ["--shot-at", String(tick)])
                        : ["--start-at", String(first), "--key-at", String(last + 1), "--every", "1"];
    execFileSync(desktop, ["--headless", "--sound", "offline", "--format", "1", "--frames", dir, "--force", ...which],
                 { cwd: path.dirname(desktop), stdio: "ignore" });
    const frames = new Map();
    for (const line of fs.readFileSync(path.join(dir, "index.csv"), "utf8").trim().split("\n").slice(1)) {
      const [scanout, tick] = line.split(",").map(Number);
      const name = `${String(scanout).padStart(6, "0")}.png`;
      if (!frames.has(tick)) frames.set(tick, pictureHash(readPng(fs.readFileSync(path.join(dir, name)))));
    }
    return frames;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The page from its first script on asks for each picture's hash.
function hashPictures() { window.retraceHashPictures = true; }
const shownPictures = (page) => page.evaluate(() => window.retrace.pictureHashes.length);
const placeOf = (page) => page.evaluate(() => window.retrace.place);
const firstPicture = (page) => page.waitForFunction(() => window.retrace.firstFrameMs !== null, null, { timeout: 20000 });
async function screenshot(page, name) {
  const file = path.join(shots, name);
  await page.screenshot({ path: file });
  console.log(`# ${file}`);
}

test("the start screen; a click plays with the defaults; only Esc ends; the end plays again",
     () => withBrowser([], async (browser) => {
  const { page, errors } = await open(browser, origin, "", { width: 1000, height: 600 }, soundNeedsAGesture);
  await page.waitForFunction(() => document.getElementById("still").naturalWidth > 0 &&
                                   /Loaded/.test(document.querySelector("#loading .what").textContent));
  assert.ok(await visible(page, "#play"));
  assert.match(await page.locator("#start-help").textContent(), /Esc stops/);
  assert.strictEqual(await page.locator("#dos-link").getAttribute("href"), "?dos");
  await screenshot(page, "page-start.png");
  assert.strictEqual((await report(page)).output.length, 0, "nothing runs before the click");

  await page.mouse.click(500, 80);  // on the still, away from the button
  await firstPicture(page);
  const run = await report(page);
  assert.strictEqual(run.screen, "playing");
  assert.ok(run.output.some((line) => line.includes("(answered on the command line)")), "the set-up is answered");
  assert.ok(run.output.some((line) => line.includes("VBE version")), "the menu is answered: 32 bits, through VBE");

  await page.keyboard.press("?");
  assert.ok(await visible(page, "#help"));
  await screenshot(page, "page-help.png");
  await page.keyboard.press("?");
  assert.ok(!(await visible(page, "#help")));
  for (const key of ["Space", "ArrowLeft", "ArrowRight", "Enter", "x", "1", "Home", "["]) await page.keyboard.press(key);
  await page.waitForTimeout(1000);
  assert.strictEqual((await report(page)).exitStatus, null, "no key but Esc ends the demo");

  await page.keyboard.press("Escape");
  await ended(page, 10000);
  await page.waitForSelector("#again", { state: "visible" });
  assert.match(await page.locator("#end-why").textContent(), /Stopped/);
  await screenshot(page, "page-stopped.png");
  const pictures = (await report(page)).pictures;
  await page.keyboard.press("Enter");
  await page.waitForFunction((before) => window.retrace.runs === 2 && window.retrace.pictures > before + 10,
                             pictures, { timeout: 20000 });
  assert.deepStrictEqual(errors, []);
  assert.strictEqual(await page.evaluate(() => window.soundBeforeGesture), 0);
}));

test("?dos: Enter at the menu, and Esc in the set-up, leave a page that starts again",
     () => withBrowser([], async (browser) => {
  const { page, errors } = await open(browser, origin, "?dos", { width: 800, height: 600 }, soundNeedsAGesture);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("screen").textContent.includes("Enter accepts"));
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("screen").textContent.includes("5 - BW"));
  await page.keyboard.press("Enter");  // no display format: the demo ends with status 1
  await ended(page, 10000);
  await page.waitForSelector("#again", { state: "visible" });
  assert.strictEqual((await report(page)).exitStatus, 1);
  assert.match(await page.locator("#end-why").textContent(), /keys 1 to 5/);

  await page.click("#again");
  await page.waitForFunction(() => window.retrace.runs === 2 &&
                                   document.getElementById("screen").textContent.includes("Enter accepts"));
  await page.keyboard.press("Escape");
  await ended(page, 10000);
  await page.waitForSelector("#again", { state: "visible" });
  assert.match(await screenText(page), /User exit!/);
  assert.match(await page.locator("#dos-link").getAttribute("href"), /^\?$/);
  assert.deepStrictEqual(errors, []);
}));

test("?t=, pause, steps and the bar show the desktop's very frames; a stop goes on from there",
     () => withBrowser(["--autoplay-policy=no-user-gesture-required"], async (browser) => {
  const start = 6000;  // 1:20.00, at 75 ticks a second
  const { page, errors } = await open(browser, origin, "?autoplay&t=1:20.00", { width: 1000, height: 600 },
                                      hashPictures);
  await firstPicture(page);
  await page.waitForFunction(() => window.retrace.pictureHashes.length > 60);
  await page.keyboard.press("Space");
  await page.waitForFunction(() => window.retrace.place.paused);
  const paused = (await placeOf(page)).tick;
  const before = await shownPictures(page);
  await page.waitForTimeout(1000);
  assert.strictEqual(await shownPictures(page), before, "no new picture while paused");
  assert.ok(await visible(page, "#timeline [role=slider]"), "paused, the bar shows");
  await screenshot(page, "page-bar.png");
  await page.keyboard.press("ArrowRight");
  await page.waitForFunction((tick) => window.retrace.place.tick === tick + 1, paused);
  await page.keyboard.press("ArrowLeft");
  await page.waitForFunction((tick) => window.retrace.place.tick === tick, paused);
  // The link to the picture shown opens on it.
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin });
  await page.click("#copy-link");
  await page.waitForFunction(() => document.getElementById("copy-link").textContent === "Link copied");
  const copied = new URL(await page.evaluate(() => navigator.clipboard.readText()));
  assert.strictEqual(await page.evaluate((t) => retraceTimelineBar.parseTime(t), copied.searchParams.get("t")), paused);
  await page.keyboard.press("Space");
  await page.waitForFunction((n) => window.retrace.pictureHashes.length > n + 60, before);

  // Every picture is the desktop's at its tick, and they came one tick
  // after another but for the two steps: the pause only put them later.
  const shown = (await report(page)).pictureHashes;
  const ticks = shown.map(([tick]) => tick);
  const last = ticks[ticks.length - 1];
  const run = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
  assert.deepStrictEqual(ticks, [...run(start, paused), paused + 1, paused, ...run(paused + 1, last)]);
  const frames = desktopFrames({ first: start, last });
  for (const [tick, hash] of shown) assert.strictEqual(hash, frames.get(tick), `the picture at tick ${tick}`);
  // The song starts again with each picture a pause or a step leaves,
  // from where the picture is in it, to within a tick.
  const starts = (await report(page)).songStarts;
  assert.ok(starts.length >= 2, JSON.stringify(starts));
  for (const [second, tick] of starts) assert.ok(Math.abs(second - tick / 75) < 1 / 75, JSON.stringify(starts));

  // A click on the bar lands on the picture at the tick under the pointer.
  const slider = page.locator("#timeline [role=slider]");
  await page.mouse.move(500, 300);
  await slider.waitFor({ state: "visible" });
  const box = await slider.boundingBox();
  const seen = await shownPictures(page);
  await page.mouse.click(box.x + box.width * 0.3, box.y + box.height / 2);
  await page.waitForFunction(() => window.retrace.lastSeek !== null);
  const asked = (await report(page)).lastSeek;
  await page.waitForFunction(({ n, tick }) => window.retrace.pictureHashes.slice(n).some(([t]) => t === tick),
                             { n: seen, tick: asked });
  const landed = (await report(page)).pictureHashes.slice(seen).find(([tick]) => tick === asked);
  assert.strictEqual(landed[1], desktopFrames({ ticks: [asked] }).get(asked), `the bar's tick ${asked}`);

  // Stopped, the page goes on from where the run stood, and shares it.
  await page.keyboard.press("Escape");
  await ended(page, 10000);
  await page.waitForSelector("#resume", { state: "visible" });
  const stoppedAt = (await placeOf(page)).tick;
  const link = new URL(await page.locator("#share").getAttribute("href"));
  const linkTick = await page.evaluate((t) => retraceTimelineBar.parseTime(t), link.searchParams.get("t"));
  assert.strictEqual(linkTick, stoppedAt);
  const count = await shownPictures(page);
  await page.click("#resume");
  await page.waitForFunction((n) => window.retrace.pictureHashes.length > n, count);
  assert.strictEqual((await report(page)).pictureHashes[count][0], stoppedAt);
  assert.deepStrictEqual(errors, []);
}));

test("the end: the last picture fades with the song, then the page plays again from the start",
     () => withBrowser(["--autoplay-policy=no-user-gesture-required"], async (browser) => {
  const { page, errors } = await open(browser, origin, "?autoplay&t=3:46.00", { width: 1000, height: 600 },
                                      hashPictures);
  await firstPicture(page);
  await ended(page, 20000);
  assert.ok(!(await visible(page, "#end")), "the end screen waits for the fade");
  assert.ok(await visible(page, "#picture"), "the last picture stays while it fades");
  assert.strictEqual(await page.locator("#picture").evaluate((canvas) => canvas.style.opacity), "0");
  await page.waitForSelector("#again", { state: "visible", timeout: 5000 });
  assert.strictEqual((await report(page)).exitStatus, 0);
  assert.match(await page.locator("#end-why").textContent(), /The end/);
  assert.ok(!(await visible(page, "#resume")));
  assert.strictEqual(new URL(await page.locator("#share").getAttribute("href")).searchParams.get("t"), null);
  await screenshot(page, "page-end.png");
  const count = await shownPictures(page);
  await page.keyboard.press("Enter");
  await page.waitForFunction((n) => window.retrace.runs === 2 && window.retrace.pictureHashes.length > n, count);
  assert.ok((await report(page)).pictureHashes[count][0] < 75, "played again from the start");
  assert.deepStrictEqual(errors, []);
}));

test("a phone at 400x800: readable, a tap plays, a tap pauses and brings the bar, which seeks; Stop ends",
     () => withBrowser([], async (browser) => {
  const { page, errors } = await open(browser, origin, "", { width: 400, height: 800 }, soundNeedsAGesture,
                                      { hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  await page.waitForSelector("#play", { state: "visible" });
  const panel = await page.locator("#start .panel").boundingBox();
  assert.ok(panel.x >= 0 && panel.x + panel.width <= 400, JSON.stringify(panel));
  const fontPx = await page.locator("#start-help").evaluate((element) => parseFloat(getComputedStyle(element).fontSize));
  assert.ok(fontPx >= 16, `the help is ${fontPx} CSS pixels high`);
  await screenshot(page, "page-start-phone.png");
  await page.tap("#play");
  await firstPicture(page);
  await page.tap("#picture");
  await page.waitForFunction(() => window.retrace.place.paused, null, { timeout: 5000 });
  await page.waitForSelector("#stop", { state: "visible" });
  const slider = page.locator("#timeline [role=slider]");
  const box = await slider.boundingBox();
  assert.ok(box.height >= 32, `the bar is ${box.height} CSS pixels high`);
  await page.touchscreen.tap(box.x + box.width * 0.6, box.y + box.height / 2);
  await page.waitForFunction(() => window.retrace.lastSeek !== null &&
                                   window.retrace.place.tick === window.retrace.lastSeek, null, { timeout: 10000 });
  await screenshot(page, "page-bar-phone.png");
  await page.tap("#stop");
  await ended(page, 10000);
  await page.waitForSelector("#again", { state: "visible" });
  assert.strictEqual((await report(page)).exitStatus, 0);
  assert.deepStrictEqual(errors, []);
}));

test("file:// says that a web server is needed, and how to start one", () => withBrowser([], async (browser) => {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`file://${site}/index.html`);
  await page.waitForSelector("#end-why", { state: "visible" });
  assert.match(await page.locator("#end-why").textContent(), /web server.*\.\/scripts\/web\.sh/);
  assert.ok(!(await visible(page, "#again")));
  assert.deepStrictEqual(errors, []);
}));

test("on a slow link the bar counts what the first picture needs, by name and size",
     () => withBrowser([], async (browser) => {
  const page = await browser.newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Network.emulateNetworkConditions",
                 { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 200000 });
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => /Loading .* MB: .*retrace\.wasm/.test(document.querySelector("#loading .what").textContent));
  const part = await page.locator("#loading .done").evaluate((element) => parseFloat(element.style.width));
  assert.ok(part < 100, `${part}%`);
  await page.click("#play");
  assert.ok(await visible(page, "#loading"), "the bar stays after the click until the first picture");
  await page.waitForFunction(() => /^Loaded/.test(document.querySelector("#loading .what").textContent),
                             null, { timeout: 60000 });
  const first = ["retrace.wasm", "vq-ru8r.ticks", "vq-ru8r-00.opus"].reduce((sum, name) => sum + manifest.files[name], 0);
  assert.strictEqual(await page.locator("#loading .what").textContent(), `Loaded ${(first / 1e6).toFixed(2)} MB`);
  await firstPicture(page);
  assert.ok(!(await visible(page, "#loading")));
}));

// web/serve_site.py on a free port of loopback.
async function startSiteServer() {
  const port = await new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  const child = spawn("python3", [path.join(__dirname, "..", "serve_site.py"), site, String(port)], { stdio: "ignore" });
  const url = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; ++tries) {
    try {
      await fetch(url);
      return { child, url };
    } catch (error) {
      if (tries > 50) throw error;
      await new Promise((wake) => setTimeout(wake, 100));
    }
  }
}

function get(url, encoding) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: { "Accept-Encoding": encoding } }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ response, body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}

test("the site's server sends the precompressed files; after one visit the page plays offline", async () => {
  const { child, url } = await startSiteServer();
  const browser = await launch(["--autoplay-policy=no-user-gesture-required"]);
  try {
    const wasm = fs.readFileSync(path.join(site, "retrace.wasm"));
    const cases = [
      { encoding: "br, gzip", sent: "br", decode: zlib.brotliDecompressSync },
      { encoding: "gzip", sent: "gzip", decode: zlib.gunzipSync },
      { encoding: "identity", sent: undefined, decode: (body) => body },
    ];
    for (const { encoding, sent, decode } of cases) {
      const { response, body } = await get(`${url}/retrace.wasm`, encoding);
      assert.strictEqual(response.headers["content-encoding"], sent, encoding);
      assert.strictEqual(response.headers["content-type"], "application/wasm");
      assert.ok(decode(body).equals(wasm), encoding);
    }
    assert.strictEqual((await get(`${url}/missing.js`, "br")).response.statusCode, 404);

    const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(`${url}/`);
    await page.waitForFunction(() => /offline/.test(document.getElementById("offline").textContent), null,
                               { timeout: 30000 });
    await context.setOffline(true);
    await page.reload();
    await page.click("#play");
    await firstPicture(page);
    assert.strictEqual((await report(page)).exitStatus, null);
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
    child.kill();
  }
});

// Headless Chromium holds its animation frames to 60 a second: a display of
// any rate is stood in for by one every 2 ms.
function animationFramesEvery2Ms() {
  window.requestAnimationFrame = (callback) => setTimeout(() => callback(performance.now()), 2);
}

test("on a fast display the demo scans out at most once per tick of its clock",
     () => withBrowser(["--autoplay-policy=no-user-gesture-required"], async (browser) => {
  const { page, errors } = await open(browser, origin, "?autoplay&start-scene=3", { width: 640, height: 480 },
                                      animationFramesEvery2Ms);
  await firstPicture(page);
  const counts = () => page.evaluate(() => ({ at: performance.now(), ...window.retrace }));
  const before = await counts();
  await page.waitForTimeout(3000);
  const after = await counts();
  const seconds = (after.at - before.at) / 1000;
  const scanouts = (after.scanouts - before.scanouts) / seconds;
  const pictures = (after.pictures - before.pictures) / seconds;
  assert.ok(scanouts <= 76 && scanouts > 5, `${scanouts.toFixed(1)} scan-outs a second`);
  assert.ok(pictures <= scanouts, `${pictures.toFixed(1)} pictures a second`);
  assert.deepStrictEqual(errors, []);
}));

// The two views of picture_view.js, each given a picture of 4x2 pixels to
// show at ten times its size: nearest, both give the picture's pixels as
// blocks, the first row at the top; sharp, each pixel's middle is its colour.
test("WebGL and the 2D canvas show the picture the right way up, at its colours",
     () => withBrowser([], async (browser) => {
  const page = await browser.newPage({ viewport: { width: 200, height: 100 } });
  await page.goto(`${origin}/files.json`);
  await page.setContent('<body style="margin:0;background:#000">' +
    '<canvas id="a" style="position:absolute;left:0;top:0;width:40px;height:20px"></canvas>' +
    '<canvas id="b" style="position:absolute;left:100px;top:0;width:40px;height:20px"></canvas></body>');
  await page.addScriptTag({ url: `${origin}/picture_view.js` });
  const pixels = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 255],
                  [255, 255, 0], [0, 255, 255], [255, 0, 255], [128, 128, 128]];
  for (const filter of [0, 1]) {
    const kinds = await page.evaluate(({ pixels, filter }) => {
      const rgba = new Uint8Array(pixels.flatMap((p) => [...p, 255]));
      return ["a", "b"].map((id, i) => {
        const view = retracePictureView(document.getElementById(id), i === 0 ? "webgl" : "2d");
        view.canvas.id = id;
        view.place(40, 20);
        view.filter = filter;
        view.show(rgba, 4, 2);
        return view.kind;
      });
    }, { pixels, filter });
    assert.deepStrictEqual(kinds, ["webgl", "2d canvas"]);
    const png = readPng(await page.screenshot());
    for (const [left, kind] of [[0, "webgl"], [100, "2d canvas"]])
      pixels.forEach((colour, i) => {
        const x = left + 10 * (i % 4) + 5, y = 10 * Math.floor(i / 4) + 5;
        const at = 4 * (y * png.width + x);
        const got = [png.rgba[at], png.rgba[at + 1], png.rgba[at + 2]];
        assert.ok(got.every((c, k) => Math.abs(c - colour[k]) <= 2),
                  `${kind}, filter ${filter}, pixel ${i}: ${got} for ${colour}`);
      });
  }
}));
