// The site in Debian's Chromium (headless), driven by playwright-core, as a
// person would use it, from a static server of its own on loopback:
//   node web/test/page_test.js SITE_DIR EXPECTED
// EXPECTED holds the desktop build's answers: "digest FORMAT HASH" and its
// timeline's "scene N ..." lines. The page is opened where sound needs a
// gesture: a click starts it, keys answer the set-up and the menu, scene 1
// plays for some seconds and the screenshot shows it (4:3 between black
// bars, scene 1's colours); a key ends it. A whole run ends every scene where
// the desktop's ends it; the ?headless page gives the desktop's digests.
"use strict";
const assert = require("assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const path = require("path");
const test = require("node:test");
const { chromium } = require("playwright-core");
const { readPng } = require("./png.js");

const [site, expectedFile] = process.argv.slice(2);
const expected = fs.readFileSync(expectedFile, "utf8").split("\n");
const desktopDigests = Object.fromEntries(
  expected.filter((line) => line.startsWith("digest ")).map((line) => line.split(" ").slice(1)));
const desktopTimeline = expected.filter((line) => line.startsWith("scene "));

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".json": "application/json",
                 ".wasm": "application/wasm", ".opus": "audio/ogg", ".ticks": "application/octet-stream" };

// Any static server serves the site: this one sends the files as they are,
// but for those a test takes away (404) or spoils (bytes that are no file
// of their kind).
const missing = new Set(), spoilt = new Set();
function serve(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile() ||
        missing.has(path.basename(file))) {
      response.writeHead(404).end();
      return;
    }
    if (spoilt.has(path.basename(file))) {
      response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] }).end("not what the name says");
      return;
    }
    response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Debian's chromium, or the one CHROMIUM names.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
}

async function launch(extraArgs) {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", ...extraArgs],
  });
}

// Headless Chromium lets a page start its sound without a gesture, whatever
// its autoplay switch says; this holds the page to the rule a browser with
// its usual settings applies: the context stays suspended until resumed
// during a user's gesture, and nothing sounds before.
function soundNeedsAGesture() {
  const Real = window.AudioContext;
  window.soundBeforeGesture = 0;
  window.AudioContext = class extends Real {
    constructor(options) {
      super(options);
      this.allowed = false;
      super.suspend();
    }
    get state() { return this.allowed ? super.state : "suspended"; }
    resume() {
      if (!navigator.userActivation.isActive) return Promise.reject(new Error("no gesture"));
      this.allowed = true;
      return super.resume().then(() => this.dispatchEvent(new Event("statechange")));
    }
    createBufferSource() {
      const source = super.createBufferSource();
      const start = source.start.bind(source);
      source.start = (...args) => {
        if (!this.allowed) ++window.soundBeforeGesture;
        start(...args);
      };
      return source;
    }
  };
}

// Opens the page; every request it makes must go to our server.
async function open(browser, origin, query, viewport, initScript) {
  const page = await browser.newPage({ viewport });
  if (initScript) await page.addInitScript(initScript);
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("request", (request) => {
    if (!request.url().startsWith(origin) && !request.url().startsWith("data:"))
      errors.push("a request elsewhere: " + request.url());
  });
  await page.goto(`${origin}/${query}`);
  return { page, errors };
}

const report = (page) => page.evaluate(() => window.retrace);
const ended = (page, timeout) =>
  page.waitForFunction(() => window.retrace.exitStatus !== null, null, { timeout, polling: 500 });
const screenText = (page) => page.evaluate(() => document.getElementById("screen").textContent);

// Shares of the pixels inside box: black, and the glows of scene 1's sphere
// of sprites (green, blue and orange on black).
function colours(png, box) {
  const count = { black: 0, green: 0, blue: 0, orange: 0 };
  let all = 0;
  for (let y = Math.ceil(box.y); y < Math.floor(box.y + box.height); ++y)
    for (let x = Math.ceil(box.x); x < Math.floor(box.x + box.width); ++x) {
      const i = 4 * (y * png.width + x);
      const r = png.rgba[i], g = png.rgba[i + 1], b = png.rgba[i + 2];
      const high = Math.max(r, g, b);
      ++all;
      if (high < 32) ++count.black;
      else if (g === high && g > 2 * r && g > 2 * b) ++count.green;
      else if (b === high && b > 1.5 * r && b > 1.2 * g) ++count.blue;
      else if (r === high && r > 1.3 * g && g > 1.3 * b) ++count.orange;
    }
  return Object.fromEntries(Object.entries(count).map(([name, n]) => [name, n / all]));
}

// The screenshot's pixels outside box, which must all be the black bars.
function brightestOutside(png, box) {
  let brightest = 0;
  for (let y = 0; y < png.height; ++y)
    for (let x = 0; x < png.width; ++x) {
      if (x >= box.x - 1 && x < box.x + box.width + 1 && y >= box.y - 1 && y < box.y + box.height + 1) continue;
      const i = 4 * (y * png.width + x);
      brightest = Math.max(brightest, png.rgba[i], png.rgba[i + 1], png.rgba[i + 2]);
    }
  return brightest;
}

// "scene N first_tick A last_tick B frames C end_pos P end_row R name "NAME"":
// the scene, where the song stood when it ended, and its name.
const sceneEnds = (lines) => lines.filter((line) => line.startsWith("scene "))
  .map((line) => line.replace(/ first_tick \d+ last_tick \d+ frames \d+/, ""));

let server, origin;
test.before(async () => {
  server = await serve(site);
  origin = `http://127.0.0.1:${server.address().port}`;
});
test.after(() => server.close());

test("a click starts the page; keys answer the set-up and the menu; scene 1 shows at 4:3", async () => {
  const browser = await launch([]);
  try {
    const { page, errors } = await open(browser, origin, "?timeline", { width: 1000, height: 600 }, soundNeedsAGesture);
    await page.waitForSelector("#notice", { state: "visible" });
    await page.waitForTimeout(500);
    assert.strictEqual((await report(page)).output.length, 0, "nothing runs before the click");
    await page.mouse.click(500, 300);
    await page.waitForFunction(() => document.getElementById("screen").textContent.includes("Enter accepts"));
    assert.match(await screenText(page), /1 {2}output: audio device/);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("screen").textContent.includes("5 - BW"));
    await page.keyboard.press("1");
    await page.waitForFunction(() => window.retrace.firstFrameMs !== null);
    // The sphere of sprites is at full brightness from 8 s into the song until 15 s.
    await page.waitForTimeout(10000);
    const box = await page.locator("#picture").boundingBox();
    const shotFile = path.join(path.dirname(path.resolve(site)), "page-scene1.png");
    const shot = await page.screenshot({ path: shotFile });
    console.log(`# the screenshot of scene 1: ${shotFile}`);
    await page.keyboard.press("x");  // any key ends the demo
    await ended(page, 10000);
    const run = await report(page);
    assert.deepStrictEqual(errors, []);
    assert.strictEqual(await page.evaluate(() => window.soundBeforeGesture), 0);
    assert.strictEqual(run.exitStatus, 0);
    assert.ok(await page.locator("#screen").isVisible(), "the text screen is back");
    assert.match(sceneEnds(run.output).join("\n"), /^scene 1 end_pos 1 end_row \d+ name "sprite sphere and its pictures"$/);

    // 4:3 and centred, filling the page's height, between black bars.
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, JSON.stringify(box));
    assert.ok(Math.abs(box.height - 600) <= 1 && Math.abs(box.x + box.width / 2 - 500) <= 1, JSON.stringify(box));
    const png = readPng(shot);
    assert.strictEqual(brightestOutside(png, box), 0);
    const share = colours(png, box);
    assert.ok(share.black > 0.15 && share.black < 0.7, JSON.stringify(share));
    assert.ok(share.green > 0.04 && share.blue > 0.08 && share.orange > 0.04, JSON.stringify(share));
  } finally {
    await browser.close();
  }
});

test("a whole run in the page ends every scene where the desktop's run ends it", async () => {
  const browser = await launch(["--autoplay-policy=no-user-gesture-required"]);
  try {
    const { page, errors } =
      await open(browser, origin, "?sound=device&format=1&timeline", { width: 640, height: 480 });
    await ended(page, 300000);
    const run = await report(page);
    assert.deepStrictEqual(errors, []);
    assert.strictEqual(run.exitStatus, 0);
    assert.deepStrictEqual(sceneEnds(run.output), sceneEnds(desktopTimeline));
    console.log(`# first frame ${run.firstFrameMs.toFixed(0)} ms after the page was opened`);
  } finally {
    await browser.close();
  }
});

test("the headless page gives the desktop's digest in every format", async () => {
  const browser = await launch([]);
  try {
    const { page, errors } = await open(browser, origin, "?headless", { width: 640, height: 480 });
    await ended(page, 300000);
    const run = await report(page);
    assert.deepStrictEqual(errors, []);
    assert.strictEqual(run.exitStatus, 0);
    assert.deepStrictEqual(run.digests, desktopDigests);
  } finally {
    await browser.close();
  }
});

// The page opened with sound allowed, from a site that lacks the files named.
async function openWithout(browser, files, query) {
  missing.clear();
  for (const name of files) missing.add(name);
  return open(browser, origin, query, { width: 640, height: 480 });
}

test("a file the site lacks is named on the screen", async () => {
  const browser = await launch(["--autoplay-policy=no-user-gesture-required"]);
  try {
    for (const name of ["page.js", "retrace.js", "headless_host.js", "retrace.wasm", "vq-ru8r.ticks"]) {
      const { page, errors } = await openWithout(browser, [name], "?sound=device&format=1");
      await ended(page, 20000);
      assert.deepStrictEqual(errors, [], name);
      assert.strictEqual((await report(page)).exitStatus, -1, name);
      assert.ok(await page.locator("#screen").isVisible(), name);
      assert.match(await screenText(page), new RegExp(`^retrace: .*${name.replace(".", "\\.")}`), name);
      await page.close();
    }
  } finally {
    missing.clear();
    await browser.close();
  }
});

// The usage text follows the line that names the fault; on 25 rows it would
// push that line off the screen.
test("a wrong page parameter shows its reason first", async () => {
  const browser = await launch(["--autoplay-policy=no-user-gesture-required"]);
  try {
    const cases = [
      ["?format=9", 2, "option --format needs a number from 1 to 5"],
      ["?scale=0", 2, "option --scale needs a whole number from 1 to 16"],
      ["?sound=xyz", 2, "option --sound needs device, none or offline"],
      ["?start-scene=99", 2, "option --start-scene needs a scene number"],
      ["?foo", 2, "unknown option '--foo'"],
      ["?record=x.mp4", 2, "the browser build records no video"],
      ["?headless&format=9", -1, "option --format needs a number from 1 to 5"],
    ];
    for (const [query, status, reason] of cases) {
      const { page, errors } = await open(browser, origin, query, { width: 640, height: 480 });
      await ended(page, 60000);
      assert.deepStrictEqual(errors, [], query);
      assert.strictEqual((await report(page)).exitStatus, status, query);
      const text = await screenText(page);
      assert.ok(text.split("\n").slice(0, 3).some((line) => line.includes(reason)), `${query}:\n${text}`);
      assert.doesNotMatch((await report(page)).output.join("\n"), /does nothing/, query);
      await page.close();
    }
  } finally {
    await browser.close();
  }
});

// Part 00 missing and part 01 spoilt: each is said over the picture, and the
// sound goes on with part 02 at its time.
test("a song part that cannot be played is said over the picture and the next one is heard", async () => {
  const browser = await launch(["--autoplay-policy=no-user-gesture-required"]);
  try {
    spoilt.add("vq-ru8r-01.opus");
    const countSources = () => {
      window.sourcesStarted = 0;
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (...args) {
        ++window.sourcesStarted;
        return start.apply(this, args);
      };
    };
    missing.clear();
    missing.add("vq-ru8r-00.opus");
    const { page, errors } = await open(browser, origin, "?sound=device&format=1", { width: 640, height: 480 },
                                        countSources);
    await page.waitForFunction(() => window.retrace.firstFrameMs !== null && window.sourcesStarted > 0,
                               null, { timeout: 30000 });
    const said = (await report(page)).output.filter((line) => line.startsWith("(a part of the song"));
    assert.strictEqual(said.length, 2, said.join("\n"));
    assert.match(said[0], /vq-ru8r-00\.opus: 404/);
    assert.match(said[1], /vq-ru8r-01\.opus/);
    assert.ok(await page.locator("#picture").isVisible());
    assert.ok(await page.locator("#message").isVisible());
    assert.match(await page.locator("#message").textContent(), /vq-ru8r-01\.opus/);
    await page.keyboard.press("x");
    await ended(page, 10000);
    assert.deepStrictEqual(errors, []);
    assert.strictEqual((await report(page)).exitStatus, 0);
  } finally {
    missing.clear();
    spoilt.clear();
    await browser.close();
  }
});
