// The page: loads the browser build, shows its text screen and its canvas,
// hands it the page's keys, and plays the rendered song with Web Audio. The
// demo runs as the desktop's player does: every scan-out is one period of
// the simulated 75 Hz display, so that each picture is the very one a run
// from the start shows there, and the page shows each when the song heard
// with Web Audio, latency taken off, has come to it. The player (player.js)
// opens on a still; a click plays with the sound device in 32 bits, or, with
// ?dos, through the set-up and the menu, whose keys are the demo's. While the
// demo plays, the player's keys pause, step and seek, and only Esc ends it;
// every end offers to play again. ?t=1:23.45 opens on the picture at that
// time. ?autoplay plays at once where the browser lets sound start without a
// gesture. ?headless plays the simulated run of every display format instead
// and shows the digests. Other parameters are the demo's own options:
// ?format=5 answers the menu, ?start-scene=3.
"use strict";
(function () {
  if (window.retraceUnloaded && window.retraceUnloaded.length) return;  // index.html has said which
  const screen = document.getElementById("screen");
  const message = document.getElementById("message");
  const query = new URLSearchParams(location.search);
  const kPageParameters = ["dos", "autoplay", "view", "t"];  // the page's own, not the demo's options
  const view = retracePictureView(document.getElementById("picture"), query.get("view"));
  const canvas = view.canvas;

  const kTextColumns = 80, kTextRows = 25;
  const kTicksPerSecond = 75;  // the simulated display's scan-outs, and the demo's ticks with them
  const kLateSeconds = 0.25;   // pictures this far behind the song start the song again where they are
  const kEndFadeSeconds = { least: 1, most: 3 };  // the last picture fades as the song's end does

  // A file of the site; a failure names it.
  function fetchFile(name) {
    return fetch(name).then((response) => {
      if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
      return response;
    }, (error) => { throw new Error(`${name}: ${error.message}`); });
  }
  // Its bytes, counted by the loading bar as they come.
  const fetchBytes = (name) => fetchFile(name).then((response) => retraceLoading.read(name, response));
  if (location.protocol === "file:") {
    retracePlayer({}).cannotPlay("This page plays from a web server, not from a file: start one in the "
      + "site's folder (./scripts/web.sh serves the built site, or any static server does, e.g. "
      + "python3 -m http.server) and open its address.");
    window.retrace = { output: [], firstFrameMs: null, exitStatus: -1, digests: {} };
    return;
  }
  const wasmFile = fetchBytes("retrace.wasm");
  const tableFile = fetchBytes("vq-ru8r.ticks");

  // What the page tells whoever drives it (the tests): every line printed,
  // when the first picture was shown, how the run ended, where it stands,
  // the tick the bar asked for last, each start of the song (the second of
  // the song it starts at, and the tick of the picture shown then), and,
  // where a test asks for them before the page loads
  // (window.retraceHashPictures), each picture's tick and hash.
  let player = null;
  const report = (window.retrace = {
    output: [], firstFrameMs: null, exitStatus: null, digests: {}, runs: 0, scanouts: 0, lastSeek: null, songStarts: [],
    pictureHashes: window.retraceHashPictures ? [] : null,
    view: view.kind,
    get pictures() { return view.pictures; },
    get screen() { return player ? player.state : null; },
    get place() { return place; },
  });

  // --- The text screen: the last 25 lines printed, as on a DOS screen.
  let lines = [];
  function print(line) {
    report.output.push(line);
    lines.push(...line.split("\n"));
    if (lines.length > kTextRows) lines = lines.slice(lines.length - kTextRows);
    screen.textContent = lines.join("\n");
  }
  function clearText() {
    lines = [];
    screen.textContent = "";
  }

  // A notice about the sound: on the text screen, and over the picture for a
  // while when the canvas is what shows.
  let messageTimer = null;
  function notify(line) {
    print(line);
    if (canvas.style.display !== "block") return;
    message.textContent = line;
    message.hidden = false;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => { message.hidden = true; }, 8000);
  }

  // --- Where the picture goes: the largest 4:3 place in the page, or a fixed
  // size; the rest of the page is the black bars.
  let fill = true, scale = 3;
  function layout() {
    let width = fill ? innerWidth : Math.min(innerWidth, scale * 320);
    let height = Math.round((width * 3) / 4);
    if (height > innerHeight) {
      height = fill ? innerHeight : Math.min(innerHeight, scale * 240);
      width = Math.round((height * 4) / 3);
    }
    for (const element of [screen, canvas]) {
      element.style.width = width + "px";
      element.style.height = height + "px";
      element.style.left = Math.floor((innerWidth - width) / 2) + "px";
      element.style.top = Math.floor((innerHeight - height) / 2) + "px";
    }
    const rowHeight = height / kTextRows;
    screen.style.lineHeight = rowHeight + "px";
    screen.style.fontSize = Math.min(rowHeight * 0.9, width / kTextColumns / 0.6) + "px";
    view.place(Math.round(width * devicePixelRatio), Math.round(height * devicePixelRatio));
  }
  addEventListener("resize", layout);

  // --- The page's keys, as the bytes a DOS program reads.
  const keys = [];
  let keyWaiter = null;
  const kIgnored = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock", "ScrollLock"]);
  const kNamed = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

  function keyByte(event) {
    if (kIgnored.has(event.key)) return null;
    if (event.ctrlKey && event.key.toLowerCase() === "c") return 3;
    if (event.ctrlKey || event.metaKey || event.altKey) return null;  // the browser's own shortcuts
    if (event.key in kNamed) return kNamed[event.key];
    if (event.key.length === 1) return event.key.charCodeAt(0) < 128 ? event.key.charCodeAt(0) : 0;
    return 0;  // arrows, function keys: a key all the same, as the desktop's window gives them
  }

  function keyPressed(byte) {
    keys.push(byte);
    if (keyWaiter) keyWaiter();
  }

  // A player's keys, as the demo numbers them, and the tick the timeline bar
  // asks for last (the demo takes one seek at a time, the latest).
  const kPlayerKeys = { pause: 0, left: 1, right: 2, shiftLeft: 3, shiftRight: 4, previousScene: 5,
                        nextScene: 6, home: 7, quit: 11 };
  const playerKeys = [];
  let seekAsked = -1;
  function playerKeyOf(event) {
    const shift = event.shiftKey;
    switch (event.key) {
    case " ": return kPlayerKeys.pause;
    case "ArrowLeft": return shift ? kPlayerKeys.shiftLeft : kPlayerKeys.left;
    case "ArrowRight": return shift ? kPlayerKeys.shiftRight : kPlayerKeys.right;
    case "PageUp": case "[": return kPlayerKeys.previousScene;
    case "PageDown": case "]": return kPlayerKeys.nextScene;
    case "Home": return kPlayerKeys.home;
    case "Escape": return kPlayerKeys.quit;
    }
    return null;
  }

  // --- The sound: the rendered song in parts of whole seconds
  // (web/encode_song.sh), each decoded when first needed and played back to
  // back, crossfaded over the overlap each has into the next.
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  const audio = AudioContextClass ? new AudioContextClass({ latencyHint: "interactive" }) : null;
  const songOutput = audio ? audio.createGain() : null;  // what M mutes
  const songFader = audio ? audio.createGain() : null;   // what the end fades
  if (songOutput) songOutput.connect(songFader).connect(audio.destination);
  const kSongParts = "vq-ru8r.song.json";
  const songParts = fetchFile(kSongParts).then((response) => response.json()).catch((error) => {
    throw error.message.startsWith(kSongParts) ? error : new Error(`${kSongParts}: ${error.message}`);
  });
  const decodedParts = new Map();  // part number: its decoded sound, once asked for
  let song = null;      // what plays: the context time song frame `frame` is heard at, and its sources
  let heardBeforeUs = 0;  // what the songs before it sounded for
  let lastClockUs = 0;

  // A part that cannot be had or decoded is asked for once, and said once.
  function decodedPart(parts, n) {
    if (!decodedParts.has(n)) {
      const name = parts.parts[n];
      // Older browsers answer by the callbacks alone, newer ones by a promise
      // as well, whose rejection is the callback's too.
      decodedParts.set(n, fetchBytes(name).then((bytes) => new Promise((resolve, reject) => {
        const decoding = audio.decodeAudioData(bytes, resolve,
          (error) => reject(new Error(`${name}: ${(error && error.message) || "cannot be decoded"}`)));
        if (decoding) decoding.catch(() => {});
      })));
    }
    return decodedParts.get(n);
  }
  const partsSaid = new Set();
  function partUnheard(n, error) {
    if (partsSaid.has(n)) return;
    partsSaid.add(n);
    notify(`(a part of the song cannot be played: ${error.message}; the sound goes on with the next one)`);
  }

  // The context time of the sound leaving the speakers now.
  function heardTime() {
    if (!audio) return performance.now() / 1000;
    if (audio.getOutputTimestamp) {
      const stamp = audio.getOutputTimestamp();
      if (stamp.contextTime > 0 && stamp.performanceTime > 0)
        return Math.min(audio.currentTime, stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000);
    }
    return audio.currentTime - (audio.baseLatency || 0) - (audio.outputLatency || 0);
  }

  // Part n from song frame `from` on, heard at context time `at`.
  function schedulePart(playing, parts, buffer, n, from, at) {
    const rate = parts.rate;
    const first = n * parts.part_frames;
    const last = Math.min(first + parts.part_frames, parts.frames);  // where the next part begins
    const fade = parts.overlap_frames / rate;
    const now = audio.currentTime;
    const end = at + (last - from) / rate + (last < parts.frames ? fade : 0);
    if (end <= now) return;  // decoded too late to be heard at all
    const source = audio.createBufferSource();
    const gain = audio.createGain();
    source.buffer = buffer;
    source.connect(gain).connect(songOutput);
    const offset = Math.max(0, from - first) / rate + Math.max(0, now - at);
    if (from === first && n > 0 && at >= now) {
      gain.gain.setValueAtTime(0, at);
      gain.gain.linearRampToValueAtTime(1, at + fade);
    }
    if (last < parts.frames) {
      const next = at + (last - from) / rate;
      gain.gain.setValueAtTime(1, next);
      gain.gain.linearRampToValueAtTime(0, next + fade);
    }
    source.start(Math.max(at, now), offset);
    playing.sources.push(source);
  }

  // Schedules the parts in order as they are decoded, a little ahead of
  // what is heard; past the song's end a looping song goes on from loopFrame.
  // A part that cannot be played is silence, and the next one plays on time.
  async function feed(playing, parts, frame, loopFrame) {
    let from = frame, at = playing.at;
    let n = Math.floor(from / parts.part_frames);
    while (song === playing) {
      if (n * parts.part_frames >= parts.frames) {
        if (loopFrame < 0) return;
        at += (parts.frames - from) / parts.rate;
        from = loopFrame;
        n = Math.floor(from / parts.part_frames);
      }
      const buffer = await decodedPart(parts, n).catch((error) => partUnheard(n, error));
      while (song === playing && at - audio.currentTime > 20) await new Promise((wake) => setTimeout(wake, 1000));
      if (song !== playing) return;
      if (buffer) schedulePart(playing, parts, buffer, n, from, at);
      const next = (n + 1) * parts.part_frames;
      at += (next - from) / parts.rate;
      from = next;
      n += 1;
    }
  }

  function songStop() {
    if (!song || ending) return;  // the end's fade stops it when done
    heardBeforeUs = pageHost.heardClockUs();
    for (const source of song.sources) source.stop();
    song = null;
  }

  function songPlay(frame, loopFrame, rate, audible, wakeUp) {
    songStop();
    report.songStarts.push([frame / rate, place ? place.tick : null]);
    const begin = (parts) => {
      const playing = { at: audio ? audio.currentTime : performance.now() / 1000, frame, loopFrame, rate, audible,
                        parts, shown: 0, sources: [] };
      song = playing;
      if (parts) feed(playing, parts, frame, loopFrame).catch((error) => notify(`(the song stopped: ${error.message})`));
      wakeUp();
    };
    if (!audible || !audio) return begin(null);
    songParts.then((parts) => {
      if (parts.rate !== rate) throw new Error(`its parts run at ${parts.rate} Hz, its table at ${rate} Hz`);
      // The song starts once its first part is ready to be heard (or is
      // known to be silence).
      return decodedPart(parts, Math.floor(frame / parts.part_frames)).catch(() => {}).then(() => begin(parts));
    }).catch((error) => {
      notify(`(the song cannot be played here: ${error.message}; it goes on without sound)`);
      begin(null);
    });
  }

  let lastUnpacedMs = -Infinity;
  // Pictures that fall behind the song (a page too slow for the demo, or
  // one the browser held back) start it again where they are.
  function catchUp(playing, scanout) {
    let frame = playing.frame + (scanout * playing.rate) / kTicksPerSecond;
    const end = playing.parts ? playing.parts.frames : Infinity;
    const loop = playing.loopFrame;
    if (frame >= end && loop >= 0) frame = loop + ((frame - loop) % (end - loop));
    songPlay(frame, playing.loopFrame, playing.rate, playing.audible, () => {});
  }

  // At once, but after what else the page has to do.
  const soonChannel = new MessageChannel();
  const soonQueue = [];
  soonChannel.port1.onmessage = () => soonQueue.shift()();
  function soon(callback) {
    soonQueue.push(callback);
    soonChannel.port2.postMessage(0);
  }

  // The end of a run the demo ended itself: the last picture stays and
  // fades as the song, heard on to its end, does; the fade's promise ends it.
  let ending = null;
  function fadeOut() {
    const playing = song;
    const parts = playing && playing.parts;
    const left = parts ? (parts.frames - pageHost.songFrameHeard(playing.rate)) / playing.rate : 0;
    const seconds = Math.min(kEndFadeSeconds.most, Math.max(kEndFadeSeconds.least, left));
    canvas.style.transition = `opacity ${seconds}s linear`;
    canvas.style.opacity = "0";
    if (songFader) {
      songFader.gain.setValueAtTime(1, audio.currentTime);
      songFader.gain.linearRampToValueAtTime(0, audio.currentTime + seconds);
    }
    return new Promise((resolve) => setTimeout(resolve, seconds * 1000)).then(() => {
      ending = null;
      songStop();
      if (songFader) {
        songFader.gain.cancelScheduledValues(audio.currentTime);
        songFader.gain.setValueAtTime(1, audio.currentTime);
      }
      canvas.style.transition = canvas.style.opacity = "";
      pageHost.closeCanvas();
    });
  }

  const pageHost = {
    openCanvas(fillPage, windowScale, scaleFilter) {
      fill = fillPage;
      scale = windowScale;
      view.filter = scaleFilter;
      view.forget();
      canvasOpen = true;
      screen.style.display = "none";
      canvas.style.display = "block";
      layout();
    },
    closeCanvas() {
      if (running && !stopped && canvasOpen && song && !ending) {
        ending = fadeOut();
        return;
      }
      if (ending) return;  // closed once the fade is done
      canvas.style.display = "none";
      screen.style.display = "block";
      message.hidden = true;
      canvasOpen = false;
      view.forget();
    },
    showPicture(rgba, width, height) {
      view.show(rgba, width, height);
      // A test can ask for each picture's hash, by its tick.
      if (report.pictureHashes && place) report.pictureHashes.push([place.tick, pictureHash(rgba)]);
      player.shown();
      if (report.firstFrameMs === null) report.firstFrameMs = performance.now();
    },
    // A scan-out is due when the song started last (at the run's start,
    // and again after every pause and seek) has been heard for its time: one
    // period of the 75 Hz display a scan-out, whatever the display's own
    // rate. While no song plays (paused, or before its sound is ready), at
    // the next animation frame a period after the last.
    waitFrame(wakeUp) {
      ++report.scanouts;
      const playing = song;
      if (!playing) {
        const frame = (now) => {
          if (now - lastUnpacedMs < 1000 / kTicksPerSecond) return requestAnimationFrame(frame);
          lastUnpacedMs = now;
          wakeUp();
        };
        requestAnimationFrame(frame);
        return;
      }
      const scanout = playing.shown++;
      const due = playing.at + scanout / kTicksPerSecond;
      const check = () => {
        const ahead = due - heardTime();
        if (song === playing && ahead > 0) {
          setTimeout(check, ahead * 1000);
          return;
        }
        if (song === playing && -ahead > kLateSeconds) catchUp(playing, scanout);
        soon(wakeUp);
      };
      check();
    },
    // A page is not told its display's rate; the demo needs only to know it
    // has one, and keeps its 75 Hz ticks by the sound.
    refreshMillihertz() { return 60000; },
    clearText,
    nextKey() { return keys.length ? keys.shift() : -1; },
    nextPlayerKey() { return playerKeys.length ? playerKeys.shift() : -1; },
    nextSeek() {
      const tick = seekAsked;
      seekAsked = -1;
      return tick;
    },
    playerAt(tick, scene, paused) {
      place = { tick, scene, paused };
      player.at(place);
    },
    waitKey(milliseconds, wakeUp) {
      const timer = setTimeout(() => { keyWaiter = null; wakeUp(); }, milliseconds);
      keyWaiter = () => { keyWaiter = null; clearTimeout(timer); wakeUp(); };
    },
    audioAvailable() { return audio !== null; },
    // The time the songs have sounded for, never backwards: it stands still
    // while no song is heard (before the first, and while a jump's part is
    // decoded), so that the ticks keep with the song.
    heardClockUs() {
      if (song) lastClockUs = Math.max(lastClockUs, heardBeforeUs + Math.max(0, heardTime() - song.at) * 1e6);
      return lastClockUs;
    },
    songPlay,
    songFrameHeard(rate) { return song ? (heardTime() - song.at) * rate + song.frame : -1; },
    songStop,
  };

  // FNV-1a over the picture's words, for the tests.
  function pictureHash(rgba) {
    const words = new Uint32Array(rgba.buffer, rgba.byteOffset, rgba.byteLength / 4);
    let hash = 0x811c9dc5;
    for (let i = 0; i < words.length; ++i) hash = Math.imul(hash ^ words[i], 0x01000193);
    return (hash >>> 0).toString(16).padStart(8, "0");
  }

  // --- One run of the demo.
  function runDemo(host, args, printLine) {
    return Promise.all([wasmFile, tableFile]).then(([wasm, table]) => new Promise((resolve, reject) => {
      createRetrace({
        arguments: args,
        wasmBinary: wasm,
        host,
        print: printLine,
        printErr: printLine,
        preRun: [(module) => module.FS.writeFile("vq-ru8r.ticks", new Uint8Array(table))],
        // The demo ends by exit(): onExit hears its status; quit() stops the
        // code that called it.
        onExit: resolve,
        quit: (status, toThrow) => { throw toThrow; },
        onAbort: (what) => reject(new Error(what)),
      }).catch(reject);
    }));
  }

  // The demo's options from the page's parameters; without ?dos, the sound
  // device (where the page has sound) and 32 bits answer the set-up and the
  // menu unless the parameters do. The page fills itself with the picture
  // unless told a scale. Neither applies where there is no picture to show.
  // A run as a player (every run with a picture to show) starts where
  // `from` says: undefined, where the page's link does (?t=, if given); 0,
  // at the start; a later tick, there.
  function demoArguments(from) {
    const args = [];
    for (const [name, value] of query) {
      if (kPageParameters.includes(name) || (from > 0 && name === "start-scene")) continue;
      args.push("--" + name);
      if (value !== "") args.push(value);
    }
    if (["headless", "record"].some((name) => query.has(name))) return args;
    args.push("--player");
    if (from > 0) args.push("--start-at", String(from));
    else if (from === undefined && query.get("t")) args.push("--start-at", query.get("t"));
    if (!query.has("dos")) {
      if (!query.has("sound")) args.push("--sound", audio ? "device" : "none");
      if (!query.has("format")) args.push("--format", "1");
    }
    if (!query.has("scale")) args.push("--fullscreen");
    return args;
  }

  // The lines in which the program said what was wrong: its usage text
  // follows them and would push them off the 25 rows.
  const reasons = (output) => output.filter((line) => line.startsWith("retrace: "));

  const kParametersHint = "(?help lists the demo's options, each a parameter of the page: ?name=value for --name value; "
    + "the page's own are ?dos, ?autoplay, ?t=M:SS.CC and ?view=webgl or 2d)";

  // A run that stopped at its options shows why first, and where the
  // options are told.
  function showReasons(said) {
    clearText();
    for (const line of said) print(line);
    print(kParametersHint);
  }

  function failed(error) {
    pageHost.closeCanvas();
    print(`retrace: ${error.message || error}`);
    report.exitStatus = -1;
  }

  const kUsageError = 2;  // the exit status of options the demo refused

  // What the end screen says of a run that ended with `status`, `said` the
  // reasons it printed.
  function whyEnded(status, said) {
    if (status === 0) return stopped ? "Stopped." : "The end. Thanks for watching.";
    if (status === 1) return "No display format was chosen: the menu takes the keys 1 to 5.";
    if (status === kUsageError && said.length > 0) return said.concat(kParametersHint).join("\n");
    const last = report.output.filter((line) => line.trim() !== "").pop();
    return `The demo ended (status ${status})${last ? `: ${last.trim()}` : "."}`;
  }

  let running = false, stopped = false, canvasOpen = false;
  let place = null;  // where the run stands: its tick, scene and whether paused
  // A run from where `from` says (demoArguments).
  function start(from) {
    if (running) return;
    running = true;
    stopped = false;
    place = null;
    ++report.runs;
    report.exitStatus = null;
    if (audio && audio.state !== "running") audio.resume();
    keys.length = playerKeys.length = 0;
    seekAsked = -1;
    lastClockUs = heardBeforeUs = 0;
    clearText();
    const output = [];
    runDemo(pageHost, demoArguments(from), (line) => { output.push(line); print(line); }).then((status) => {
      songStop();
      pageHost.closeCanvas();
      const said = reasons(output);
      if (status === kUsageError && said.length > 0) showReasons(said);
      report.exitStatus = status;
      return whyEnded(status, said);
    }, (error) => {
      songStop();
      failed(error);
      return `The demo failed: ${error.message || error}`;
    }).then((why) => (ending || Promise.resolve()).then(() => {
      running = false;
      // Options the demo refused refuse again: the end offers the page without them.
      player.ended(why, report.exitStatus === 0 && stopped && place ? place.tick : null,
                   report.exitStatus !== kUsageError);
    }));
  }

  // The simulated run of each display format, one after another.
  async function runHeadless() {
    clearText();
    print("Headless: the simulated 75 Hz run of every display format");
    const extra = demoArguments().filter((arg) => arg !== "--headless" && arg !== "--fullscreen");
    for (let format = 1; format <= 5; ++format) {
      let digest = "";
      const began = performance.now();
      const output = [];
      const status = await runDemo(retraceHeadless.headlessHost,
        retraceHeadless.headlessArguments(format).concat(extra), (line) => {
          if (line.startsWith("digest ")) {
            digest = line.slice(7);
            return;
          }
          report.output.push(line);
          output.push(line);
        });
      if (status !== 0)
        throw new Error([`format ${format}: exit status ${status}`].concat(reasons(output)).join("\n"));
      report.digests[format] = digest;
      print(`format ${format} digest ${digest} (${((performance.now() - began) / 1000).toFixed(1)} s)`);
    }
    report.exitStatus = 0;
  }

  // What ends a run unwinds the stack it was called on.
  addEventListener("error", (event) => { if (event.error && event.error.name === "ExitStatus") event.preventDefault(); });

  layout();
  if (query.has("headless")) {
    document.body.classList.add("text-only");  // no player: the text screen is the page
    runHeadless().catch(failed);
    return;
  }
  // Stopping is the player's Esc once the picture shows; before, in the
  // set-up and the menu of ?dos, the Esc they read.
  const stop = () => {
    if (!running) return;
    stopped = true;
    if (canvasOpen) playerKeys.push(kPlayerKeys.quit);
    else keyPressed(kNamed.Escape);
  };
  player = retracePlayer({
    play: start,
    stop,
    setMuted: (muted) => { if (songOutput) songOutput.gain.value = muted ? 0 : 1; },
    pause: () => { if (canvasOpen) playerKeys.push(kPlayerKeys.pause); },
    seek: (tick) => { seekAsked = report.lastSeek = tick; },
  });
  // The rest of the site is kept for offline play once what the first
  // picture needs has come, so as not to slow it down.
  retraceLoading.loaded.then(() => retraceOffline(retraceLoading.manifest, () => player.saved()));
  // What a run needs before its first picture comes while the page waits for
  // the click: the program and the tick table above, the first song part (a
  // part that fails is said when it is needed). Without the program or the
  // table nothing can play: that is said at once, not on the click.
  if (audio) songParts.then((parts) => decodedPart(parts, 0)).catch(() => {});
  Promise.all([wasmFile, tableFile]).catch((error) => {
    if (running) return;  // the run that needed them says it
    const line = `retrace: the page cannot load ${error.message}`;
    print(line);
    report.exitStatus = -1;
    player.cannotPlay(line);
  });
  // The set-up and the menu of ?dos take every key, as on DOS; while the
  // picture shows, the player's keys are the desktop player's, Esc alone
  // ends the run, and the page has its own keys. A held arrow steps on.
  addEventListener("keydown", (event) => {
    const arrow = event.key === "ArrowLeft" || event.key === "ArrowRight";
    if (event.repeat && !(arrow && canvasOpen)) return;
    if (player.state !== "playing") {
      player.key(event);
      return;
    }
    if (player.dos && !canvasOpen) {
      const byte = keyByte(event);
      if (byte === null) return;
      event.preventDefault();
      keyPressed(byte);
      return;
    }
    if (event.ctrlKey || event.metaKey || event.altKey) return;  // the browser's own shortcuts
    const key = playerKeyOf(event);
    if (key === kPlayerKeys.quit) {
      event.preventDefault();
      stop();
    } else if (key !== null) {
      event.preventDefault();
      if (canvasOpen) playerKeys.push(key);
      player.showControls();
    } else if (!player.key(event) && !/^F\d+$/.test(event.key) && !kIgnored.has(event.key)) {
      event.preventDefault();  // no other key ends the demo; the function keys are the browser's
    }
  });
  // A hidden page draws no frames; its sound, and so the demo's clock, wait
  // for it, as a machine that was paused would, rather than the song going
  // on past the ends of scenes that are not drawn.
  document.addEventListener("visibilitychange", () => {
    if (!audio || !running) return;
    if (document.hidden) audio.suspend();
    else audio.resume();
  });
  if (query.has("autoplay") && (!audio || audio.state === "running")) player.play();
})();
