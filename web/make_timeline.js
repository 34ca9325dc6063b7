// The site's timeline.json, which the page's timeline bar draws: the run's
// length and each scene's number, name and ticks, from one headless run of
// the native build with --timeline, so that every boundary is the desktop's
// to the tick. A scene covers the ticks from its first_tick up to, not
// including, its end_tick (the next scene's first_tick).
//   node web/make_timeline.js RETRACE MODULE.xm OUT.json
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const kTicksPerSecond = 75;  // the demo's clock: the simulated display's rate
const kSceneLine = /^scene (\d+) first_tick (\d+) last_tick (\d+) frames \d+ end_pos \d+ end_row \d+ name "(.*)"$/;

// The timeline of a run from the lines --timeline printed; a run that seeked,
// skipped a scene or printed no scene is no timeline of the whole demo.
function timelineOf(lines) {
  const scenes = [];
  for (const line of lines) {
    if (line.startsWith("seek ")) throw new Error(`a run with a seek in it: ${line}`);
    if (!line.startsWith("scene ")) continue;
    const match = kSceneLine.exec(line);
    if (!match) throw new Error(`a scene line this script does not read: ${line}`);
    const [number, firstTick, endTick] = match.slice(1, 4).map(Number);
    const previous = scenes[scenes.length - 1];
    const expectedFirst = previous ? previous.end_tick : 0;
    if (number !== scenes.length + 1 || firstTick !== expectedFirst || endTick < firstTick)
      throw new Error(`scene ${number} from tick ${firstTick} to ${endTick} does not follow `
                      + (previous ? `scene ${previous.number}, which ended at ${previous.end_tick}` : "the start at tick 0"));
    scenes.push({ number, name: match[4], first_tick: firstTick, end_tick: endTick });
  }
  if (scenes.length === 0) throw new Error("the run printed no scene");
  return { ticks_per_second: kTicksPerSecond, end_tick: scenes[scenes.length - 1].end_tick, scenes };
}

function main() {
  const [retrace, song, out] = process.argv.slice(2);
  if (!out) {
    process.stderr.write("usage: node web/make_timeline.js RETRACE MODULE.xm OUT.json\n");
    process.exit(2);
  }
  // The demo reads its module from the directory it runs in.
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "retrace-timeline-"));
  try {
    fs.copyFileSync(song, path.join(work, path.basename(song)));
    const printed = execFileSync(path.resolve(retrace), ["--headless", "--sound", "offline", "--format", "1", "--timeline"],
                                 { cwd: work, encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
    fs.writeFileSync(out, JSON.stringify(timelineOf(printed.split("\n")), null, 1) + "\n");
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main();
