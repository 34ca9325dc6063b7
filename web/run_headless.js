// Plays the browser build's simulated run under node, as the desktop's
// headless run plays it: a 75 Hz display with no window, the song's unheard
// mix, no keys. Prints what the demo prints.
//   node web/run_headless.js SITE_DIR [retrace options...]
// With no options it plays every display format and prints each digest.
"use strict";
const fs = require("fs");
const path = require("path");
const { headlessHost, headlessArguments } = require("./headless_host.js");

// One run of the demo in a fresh instance; resolves to its exit status.
function runOnce(site, args, print) {
  const createRetrace = require(path.resolve(site, "retrace.js"));
  const song = fs.readFileSync(path.join(site, "vq-ru8r.ticks"));
  return new Promise((resolve, reject) => {
    createRetrace({
      arguments: args,
      wasmBinary: fs.readFileSync(path.join(site, "retrace.wasm")),
      host: headlessHost,
      print,
      printErr: (line) => process.stderr.write(line + "\n"),
      preRun: [(module) => module.FS.writeFile("vq-ru8r.ticks", song)],
      onExit: resolve,
      quit: (status, toThrow) => { throw toThrow; },
      onAbort: (what) => reject(new Error("aborted: " + what)),
    }).catch(reject);
  });
}

async function main() {
  const [site, ...args] = process.argv.slice(2);
  if (!site) {
    process.stderr.write("usage: node web/run_headless.js SITE_DIR [retrace options...]\n");
    return 2;
  }
  const out = (line) => process.stdout.write(line + "\n");
  if (args.length > 0) return runOnce(site, args, out);
  for (let format = 1; format <= 5; ++format) {
    let digest = "";
    const status = await runOnce(site, headlessArguments(format), (line) => {
      if (line.startsWith("digest ")) digest = line.slice(7);
    });
    if (status !== 0) return status;
    out(`format ${format} digest ${digest}`);
  }
  return 0;
}

main().then((status) => process.exit(status), (error) => {
  process.stderr.write(String(error) + "\n");
  process.exit(1);
});
