// What watching the page costs, in headless Chromium without a GPU: the CPU
// of its renderer (the page's process: the demo, and whatever scaling the
// page's thread does) and of its GPU process (the compositor, and WebGL,
// which runs on the CPU there), over 20 s of scene 3, at pixel ratio 1 and 2
// and with the frame rate unlimited (a stand-in for a 120 or 144 Hz
// display); once with the view the page takes here (the 2D canvas, as WebGL
// would be drawn by the CPU) and once with WebGL forced (the page's way with
// a GPU, here on the CPU in the GPU process). Then the time from
// opening the page to its first picture where it may play at once.
//   node web/test/page_bench.js SITE_DIR
"use strict";
const { serve, launch } = require("./browser.js");

const kSeconds = 20;
const kCases = [
  { name: "pixel ratio 1", ratio: 1, args: [] },
  { name: "pixel ratio 2", ratio: 2, args: [] },
  { name: "frame rate unlimited", ratio: 1, unlimited: true },
];

// Headless Chromium holds its animation frames to 60 a second whatever its
// switches say: the stand-in for a display of any rate gives the page one
// every 2 ms.
function animationFramesEvery2Ms() {
  window.requestAnimationFrame = (callback) => setTimeout(() => callback(performance.now()), 2);
}
const kViews = [{ name: "the page's choice", query: "" }, { name: "WebGL forced", query: "&view=webgl" }];
const kAutoplay = ["--autoplay-policy=no-user-gesture-required"];

// CPU seconds so far of every renderer and of the GPU process.
async function cpuSeconds(cdp) {
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  const sum = (type) => processInfo.filter((p) => p.type === type).reduce((total, p) => total + p.cpuTime, 0);
  return { renderer: sum("renderer"), gpu: sum("GPU") };
}

async function watch(origin, { ratio, unlimited }, query) {
  const browser = await launch(kAutoplay);
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: ratio });
    const page = await context.newPage();
    if (unlimited) await page.addInitScript(animationFramesEvery2Ms);
    await page.goto(`${origin}/?autoplay&sound=device&format=1&start-scene=3${query}`);
    await page.waitForFunction(() => window.retrace.firstFrameMs !== null, null, { timeout: 20000 });
    await page.waitForTimeout(2000);
    const cdp = await browser.newBrowserCDPSession();
    const before = await cpuSeconds(cdp);
    const counts = () => page.evaluate(() => [window.retrace.pictures, window.retrace.scanouts]);
    const [pictures, scanouts] = await counts();
    await page.waitForTimeout(kSeconds * 1000);
    const after = await cpuSeconds(cdp);
    const [picturesAfter, scanoutsAfter] = await counts();
    const run = await page.evaluate(() => window.retrace);
    if (run.exitStatus !== null) throw new Error(`the demo ended during the measurement (status ${run.exitStatus})`);
    return {
      renderer: (after.renderer - before.renderer) / kSeconds,
      gpu: (after.gpu - before.gpu) / kSeconds,
      view: run.view,
      picturesPerSecond: (picturesAfter - pictures) / kSeconds,
      scanoutsPerSecond: (scanoutsAfter - scanouts) / kSeconds,
    };
  } finally {
    await browser.close();
  }
}

// Milliseconds from navigation to the first picture: a first visit, then
// two more in the same browser.
async function firstPictures(origin) {
  const browser = await launch(kAutoplay);
  try {
    const times = [];
    for (let visit = 0; visit < 3; ++visit) {
      const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
      await page.goto(`${origin}/?autoplay`);
      await page.waitForFunction(() => window.retrace.firstFrameMs !== null, null, { timeout: 20000 });
      times.push(await page.evaluate(() => window.retrace.firstFrameMs));
      await page.close();
    }
    return times;
  } finally {
    await browser.close();
  }
}

async function main() {
  const site = process.argv[2];
  if (!site) throw new Error("usage: node web/test/page_bench.js SITE_DIR");
  const server = await serve(site);
  const origin = `http://127.0.0.1:${server.address().port}`;
  try {
    console.log(`the page over ${kSeconds} s of scene 3 at 1280x720 CSS pixels, in cores of this machine:`);
    for (const view of kViews) {
      for (const one of kCases) {
        const m = await watch(origin, one, view.query);
        console.log(`${view.name}, ${one.name}: renderer ${m.renderer.toFixed(3)}, GPU process ${m.gpu.toFixed(3)} ` +
                    `(${m.view}: ${m.scanoutsPerSecond.toFixed(1)} scan-outs, ` +
                    `${m.picturesPerSecond.toFixed(1)} new pictures a second)`);
      }
    }
    const times = await firstPictures(origin);
    console.log(`first picture after opening the page: ${times.map((ms) => ms.toFixed(0)).join(", ")} ms`);
  } finally {
    server.close();
  }
}

main().catch((error) => {
  console.error(String(error));
  process.exit(1);
});
