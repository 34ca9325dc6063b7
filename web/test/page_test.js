// The site in Debian's Chromium (headless), driven by playwright-core, as a
// person would use it, from a static server of its own on loopback:
//   node web/test/page_test.js SITE_DIR EXPECTED
// EXPECTED holds the desktop build's answers: "digest FORMAT HASH" and its
// timeline's "scene N ..." lines. The page is opened with ?dos where sound
// needs a gesture: a click starts it, keys answer the set-up and the menu,
// scene 1 plays for some seconds and the screenshot shows it (4:3 between
// black bars, scene 1's colours); keys other than Esc leave it playing, Esc
// ends it. A whole run ends every scene where the desktop's ends it, and the
// page then plays again; the ?headless page gives the desktop's digests. A
// file the site lacks, a wrong parameter and a song part that cannot be
// played are each said on the page.
// The player's own ways (player_test.js) are tested apart.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const test = require("node:test");
const { serve, launch, withBrowser, soundNeedsAGesture, open, report, ended, screenText } = require("./browser.js");
const { readPng } = require("./png.js");

const [site, expectedFile] = process.argv.slice(2);
const expected = fs.readFileSync(expectedFile, "utf8").split("\n");
const desktopDigests = Object.fromEntries(
  expected.filter((line) => line.startsWith("digest ")).map((line) => line.split(" ").slice(1)));
const desktopTimeline = expected.filter((line) => line.startsWith("scene "));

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

// The files the server takes away or spoils for the test that runs.
const missing = new Set(), spoilt = new Set();
let server, origin;
test.before(async () => {
  server = await serve(site, { missing, spoilt });
  origin = `http://127.0.0.1:${server.address().port}`;
});
test.after(() => server.close());

test("?dos: a click starts the page; keys answer the set-up and the menu; scene 1 shows at 4:3",
     () => withBrowser([], async (browser) => {
  const { page, errors } = await open(browser, origin, "?dos&timeline", { width: 1000, height: 600 }, soundNeedsAGesture);
  await page.waitForSelector("#start", { state: "visible" });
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
  for (const key of ["x", "Space", "ArrowRight", "Enter", "F11", "1"]) await page.keyboard.press(key);
  await page.waitForTimeout(1000);
  assert.strictEqual((await report(page)).exitStatus, null, "no key but Esc ends the demo in the page");
  await page.keyboard.press("Escape");
  await ended(page, 10000);
  await page.waitForSelector("#again", { state: "visible" });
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
}));

test("a whole run in the page ends every scene where the desktop's run ends it",
     () => withBrowser(["--autoplay-policy=no-user-gesture-required"], async (browser) => {
  const { page, errors } =
    await open(browser, origin, "?autoplay&timeline", { width: 640, height: 480 });
  await ended(page, 300000);
  await page.waitForSelector("#again", { state: "visible" });
  const run = await report(page);
  assert.deepStrictEqual(errors, []);
  assert.strictEqual(run.exitStatus, 0);
  assert.deepStrictEqual(sceneEnds(run.output), sceneEnds(desktopTimeline));
  console.log(`# first frame ${run.firstFrameMs.toFixed(0)} ms after the page was opened`);

  // The end offers to play again, and that plays from the start.
  assert.strictEqual(run.screen, "end");
  assert.match(await page.locator("#end-why").textContent(), /The end/);
  await page.click("#again");
  await page.waitForFunction((before) => window.retrace.runs === 2 && window.retrace.pictures > before + 10,
                             run.pictures, { timeout: 20000 });
  assert.strictEqual((await report(page)).exitStatus, null);
}));

test("the headless page gives the desktop's digest in every format", () => withBrowser([], async (browser) => {
  const { page, errors } = await open(browser, origin, "?headless", { width: 640, height: 480 });
  await ended(page, 300000);
  const run = await report(page);
  assert.deepStrictEqual(errors, []);
  assert.strictEqual(run.exitStatus, 0);
  assert.deepStrictEqual(run.digests, desktopDigests);
}));

// The page opened with sound allowed, from a site that lacks the files named.
async function openWithout(browser, files, query) {
  missing.clear();
  for (const name of files) missing.add(name);
  return open(browser, origin, query, { width: 640, height: 480 });
}

// Without a script, the program or the tick table nothing can play: the page
// says which it lacks at once, with no button that would only fail again.
test("a file the site lacks is named on the screen", async () => {
  const browser = await launch(["--autoplay-policy=no-user-gesture-required"]);
  try {
    for (const name of ["page.js", "retrace.js", "headless_host.js", "player.js", "retrace.wasm", "vq-ru8r.ticks"]) {
      const { page, errors } = await openWithout(browser, [name], "");
      await ended(page, 20000);
      assert.deepStrictEqual(errors, [], name);
      assert.strictEqual((await report(page)).exitStatus, -1, name);
      const named = new RegExp(`retrace: .*${name.replace(".", "\\.")}`);
      assert.match(await screenText(page), new RegExp("^" + named.source), name);
      assert.ok(await page.locator("#end-why").isVisible(), name);
      assert.match(await page.locator("#end-why").textContent(), named, name);
      assert.ok(!(await page.locator("#again").isVisible()), name);
      await page.close();
    }
  } finally {
    missing.clear();
    await browser.close();
  }
});

// The usage text follows the line that names the fault; on 25 rows it would
// push that line off the screen.
test("a wrong page parameter shows its reason first",
     () => withBrowser(["--autoplay-policy=no-user-gesture-required"], async (browser) => {
  const cases = [
    ["?format=9", 2, "option --format needs a number from 1 to 5"],
    ["?scale=0", 2, "option --scale needs a whole number from 1 to 16"],
    ["?sound=xyz", 2, "option --sound needs device, none or offline"],
    ["?start-scene=99", 2, "option --start-scene needs a scene number"],
    ["?foo", 2, "unknown option '--foo'"],
    ["?record=x.mp4", 2, "the browser build records no video"],
    ["?t=1:99", 2, "option --start-at needs a tick, a time m:ss.cc"],
    ["?headless&format=9", -1, "option --format needs a number from 1 to 5"],
  ];
  for (const [query, status, reason] of cases) {
    const { page, errors } = await open(browser, origin, `${query}&autoplay`, { width: 640, height: 480 });
    await ended(page, 60000);
    assert.deepStrictEqual(errors, [], query);
    assert.strictEqual((await report(page)).exitStatus, status, query);
    const text = await screenText(page);
    assert.ok(text.split("\n").slice(0, 3).some((line) => line.includes(reason)), `${query}:\n${text}`);
    // The text screen is there to read, not the still; the end says why too.
    assert.ok(!(await page.locator("#still").isVisible()), query);
    if (status === 2) {
    assert.ok((await page.locator("#end-why").textContent()).includes(reason), query);
    // The same parameters would be refused again: the page offers itself without them.
    assert.ok(!(await page.locator("#again").isVisible()) && await page.locator("#plain-link").isVisible(), query);
  }
    else assert.ok(!(await page.locator("#start").isVisible()), query);
    assert.doesNotMatch((await report(page)).output.join("\n"), /does nothing/, query);
    await page.close();
  }
}));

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
    const { page, errors } = await open(browser, origin, "?autoplay", { width: 640, height: 480 }, countSources);
    await page.waitForFunction(() => window.retrace.firstFrameMs !== null && window.sourcesStarted > 0,
                               null, { timeout: 30000 });
    const said = (await report(page)).output.filter((line) => line.startsWith("(a part of the song"));
    assert.strictEqual(said.length, 2, said.join("\n"));
    assert.match(said[0], /vq-ru8r-00\.opus: 404/);
    assert.match(said[1], /vq-ru8r-01\.opus/);
    assert.ok(await page.locator("#picture").isVisible());
    assert.ok(await page.locator("#message").isVisible());
    assert.match(await page.locator("#message").textContent(), /vq-ru8r-01\.opus/);
    await page.keyboard.press("Escape");
    await ended(page, 10000);
    assert.deepStrictEqual(errors, []);
    assert.strictEqual((await report(page)).exitStatus, 0);
  } finally {
    missing.clear();
    spoilt.clear();
    await browser.close();
  }
});
