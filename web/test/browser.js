// What the page's tests and its benchmark share: a static server of our own
// on loopback for the site, and Debian's Chromium (headless) driven by
// playwright-core.
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { chromium } = require("playwright-core");

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".json": "application/json",
                 ".wasm": "application/wasm", ".opus": "audio/ogg", ".ticks": "application/octet-stream",
                 ".png": "image/png", ".css": "text/css" };

// Any static server serves the site: this one sends the files as they are,
// but for those a test takes away (404, the names in `missing`) or spoils
// (bytes that are no file of their kind, the names in `spoilt`).
function serve(dir, { missing = new Set(), spoilt = new Set() } = {}) {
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

// A test's browser, closed when the test is done with it, however it ends.
async function withBrowser(extraArgs, use) {
  const browser = await launch(extraArgs);
  try {
    return await use(browser);
  } finally {
    await browser.close();
  }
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

// Opens the page (in a context of its own when given one's options); every
// request it makes must go to our server.
async function open(browser, origin, query, viewport, initScript, contextOptions) {
  const page = contextOptions ? await (await browser.newContext({ viewport, ...contextOptions })).newPage()
                              : await browser.newPage({ viewport });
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

module.exports = { serve, launch, withBrowser, soundNeedsAGesture, open, report, ended, screenText };
