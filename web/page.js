// The page: loads the browser build, shows its text screen and its canvas,
// hands it the page's keys, and plays the rendered song with Web Audio, whose
// output clock, latency taken off, is the clock the demo keeps time by. Where
// the browser allows sound only after a gesture, the demo starts on the
// first key or click. ?headless plays the simulated run of every display
// format instead and shows the digests. Other parameters are the demo's own
// options: ?sound=device&format=1 answers the set-up and the menu.
"use strict";
(function () {
  if (window.retraceUnloaded && window.retraceUnloaded.length) return;  // index.html has said which
  const screen = document.getElementById("screen");
  const canvas = document.getElementById("picture");
  const notice = document.getElementById("notice");
  const message = document.getElementById("message");
  const query = new URLSearchParams(location.search);

  const kTextColumns = 80, kTextRows = 25;
  const kFilters = ["nearest", "sharp", "linear"];  // ScaleFilter's order

  // A file of the site; a failure names it.
  function fetchFile(name) {
    return fetch(name).then((response) => {
      if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
      return response;
    }, (error) => { throw new Error(`${name}: ${error.message}`); });
  }
  const fetchBytes = (name) => fetchFile(name).then((response) => response.arrayBuffer());
  const wasmFile = fetchBytes("retrace.wasm");
  const tableFile = fetchBytes("vq-ru8r.ticks");

  // What the page tells whoever drives it (the tests): every line printed,
  // when the first picture was shown, how the run ended.
  const report = (window.retrace = { output: [], firstFrameMs: null, exitStatus: null, digests: {} });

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
  let fill = true, scale = 3, filter = 1;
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
    canvas.width = Math.round(width * devicePixelRatio);
    canvas.height = Math.round(height * devicePixelRatio);
    drawPicture();
  }
  addEventListener("resize", layout);

  // --- The canvas. Sharp scaling, as the desktop's window: nearest-neighbour
  // to the largest whole multiple of the picture that fits, then smoothly to
  // the final size.
  const picture = document.createElement("canvas");
  const pictureContext = picture.getContext("2d");
  const multiple = document.createElement("canvas");
  let image = null;
  let shown = false;

  function drawPicture() {
    if (!shown) return;
    const out = canvas.getContext("2d");
    const name = kFilters[filter];
    if (name === "sharp") {
      const across = Math.max(1, Math.floor(canvas.width / picture.width));
      const down = Math.max(1, Math.floor(canvas.height / picture.height));
      if (multiple.width !== across * picture.width || multiple.height !== down * picture.height) {
        multiple.width = across * picture.width;
        multiple.height = down * picture.height;
      }
      const step = multiple.getContext("2d");
      step.imageSmoothingEnabled = false;
      step.drawImage(picture, 0, 0, multiple.width, multiple.height);
      out.imageSmoothingEnabled = true;
      out.drawImage(multiple, 0, 0, canvas.width, canvas.height);
    } else {
      out.imageSmoothingEnabled = name === "linear";
      out.drawImage(picture, 0, 0, canvas.width, canvas.height);
    }
  }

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

  // --- The sound: the rendered song in parts of whole seconds
  // (web/encode_song.sh), each decoded when first needed and played back to
  // back, crossfaded over the overlap each has into the next.
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  const audio = AudioContextClass ? new AudioContextClass({ latencyHint: "interactive" }) : null;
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
    source.connect(gain).connect(audio.destination);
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
    if (!song) return;
    heardBeforeUs = pageHost.heardClockUs();
    for (const source of song.sources) source.stop();
    song = null;
  }

  function songPlay(frame, loopFrame, rate, audible, wakeUp) {
    songStop();
    const begin = (parts) => {
      const playing = { at: audio ? audio.currentTime : performance.now() / 1000, frame, sources: [] };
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

  const pageHost = {
    openCanvas(fillPage, windowScale, scaleFilter) {
      fill = fillPage;
      scale = windowScale;
      filter = scaleFilter;
      shown = false;
      screen.style.display = "none";
      canvas.style.display = "block";
      layout();
    },
    closeCanvas() {
      canvas.style.display = "none";
      screen.style.display = "block";
      message.hidden = true;
      shown = false;
    },
    showPicture(rgba, width, height) {
      if (!image || image.width !== width || image.height !== height) {
        picture.width = width;
        picture.height = height;
        image = pictureContext.createImageData(width, height);
      }
      image.data.set(rgba);
      pictureContext.putImageData(image, 0, 0);
      shown = true;
      drawPicture();
      if (report.firstFrameMs === null) report.firstFrameMs = performance.now();
    },
    waitFrame(wakeUp) { requestAnimationFrame(() => wakeUp()); },
    // A page is not told its display's rate; the demo needs only to know it
    // has one, and keeps its 75 Hz ticks by the sound.
    refreshMillihertz() { return 60000; },
    clearText,
    nextKey() { return keys.length ? keys.shift() : -1; },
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

  // The page's parameters as the demo's options; the page fills itself with
  // the picture unless told a scale, where there is a picture to show.
  function demoArguments() {
    const args = [];
    for (const [name, value] of query) {
      args.push("--" + name);
      if (value !== "") args.push(value);
    }
    if (!["scale", "headless", "record"].some((name) => query.has(name))) args.push("--fullscreen");
    return args;
  }

  // The lines in which the program said what was wrong: its usage text
  // follows them and would push them off the 25 rows.
  const reasons = (output) => output.filter((line) => line.startsWith("retrace: "));

  // A run that stopped at its options shows why first, and where the
  // options are told.
  function showReasons(output) {
    const said = reasons(output);
    if (said.length === 0) return;
    clearText();
    for (const line of said) print(line);
    print("(?help lists the page's parameters: each is an option of the demo, ?name=value for --name value)");
  }

  function failed(error) {
    pageHost.closeCanvas();
    print(`retrace: ${error.message || error}`);
    report.exitStatus = -1;
  }

  const kUsageError = 2;  // the exit status of options the demo refused

  let started = false;
  function start() {
    if (started) return;
    started = true;
    notice.hidden = true;
    if (audio && audio.state !== "running") audio.resume();
    // What a whole run hears first; a failure is said when the part is needed.
    if (audio) songParts.then((parts) => decodedPart(parts, 0)).catch(() => {});
    clearText();
    const output = [];
    runDemo(pageHost, demoArguments(), (line) => { output.push(line); print(line); }).then((status) => {
      songStop();
      pageHost.closeCanvas();
      if (status === kUsageError) showReasons(output);
      report.exitStatus = status;
    }, failed);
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
    runHeadless().catch(failed);
    return;
  }
  addEventListener("keydown", (event) => {
    if (!started) {
      event.preventDefault();
      start();  // the key that starts the page is no key of the demo's
      return;
    }
    if (event.repeat) return;
    const byte = keyByte(event);
    if (byte === null) return;
    event.preventDefault();
    keyPressed(byte);
  });
  addEventListener("pointerdown", start);
  // A hidden page draws no frames; its sound, and so the demo's clock, wait
  // for it, as a machine that was paused would, rather than the song going
  // on past the ends of scenes that are not drawn.
  document.addEventListener("visibilitychange", () => {
    if (!audio || !started) return;
    if (document.hidden) audio.suspend();
    else audio.resume();
  });
  if (!audio || audio.state === "running") {
    start();
  } else {
    audio.addEventListener("statechange", () => { if (audio.state === "running") start(); });
    notice.hidden = false;
  }
})();
