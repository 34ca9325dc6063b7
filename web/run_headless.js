// Plays the browser build's simulated run under node, as the desktop's
// headless run plays it: a 75 Hz display with no window, the song's unheard
// mix, no keys. Prints what the demo prints.
//   node web/run_headless.js SITE_DIR [retrace options...]
// e.g. node web/run_headless.js site --headless --sound offline --format 1 --digest
"use strict";
const fs = require("fs");
const path = require("path");
const { performance } = require("perf_hooks");

// Nothing to show and no key can come: a headless run never waits.
const headlessHost = {
  openCanvas() {}, closeCanvas() {}, showPicture() {},
  waitFrame(wakeUp) { setImmediate(wakeUp); },
  refreshMillihertz() { return 75000; },
  clearText() {},
  nextKey() { return -2; },
  waitKey(milliseconds, wakeUp) { setTimeout(wakeUp, milliseconds); },
  audioAvailable() { return false; },
  heardClockUs() { return performance.now() * 1000; },
  songPlay(frame, rate, audible, wakeUp) { setImmediate(wakeUp); },
  songFrameHeard() { return -1; },
  songStop() {},
};

// One run of the demo in a fresh instance; resolves to its exit status.
function runOnce(site, args, print) {
  const createRetrace = require(path.resolve(site, "retrace.js"));
  const song = fs.readFileSync(path.join(site, "vq-ru8r.ticks"));
  return new Promise((resolve, reject) => {
    let settled = false;
    const finish = (status) => { if (!settled) { settled = true; resolve(status); } };
    createRetrace({
      arguments: args,
      wasmBinary: fs.readFileSync(path.join(site, "retrace.wasm")),
      host: headlessHost,
      print,
      printErr: (line) => process.stderr.write(line + "\n"),
      preRun: [(module) => module.FS.writeFile("vq-ru8r.ticks", song)],
      quit: (status, toThrow) => { finish(status); throw toThrow; },
      onExit: finish,
      onAbort: (what) => { if (!settled) { settled = true; reject(new Error("aborted: " + what)); } },
    }).catch(reject);
  });
}

module.exports = { runOnce };

if (require.main === module) {
  const [site, ...args] = process.argv.slice(2);
  if (!site) {
    process.stderr.write("usage: node web/run_headless.js SITE_DIR [retrace options...]\n");
    process.exit(2);
  }
  runOnce(site, args, (line) => process.stdout.write(line + "\n")).then(
    (status) => process.exit(status),
    (error) => { process.stderr.write(String(error) + "\n"); process.exit(1); });
}
