// The timeline bar at the bottom of the picture: the time of the run and its
// length, the scenes as named segments as long as each one's share of the
// run, the part played so far and a handle. A click, a tap or a drag on the
// track seeks to the tick under the pointer; Home and End on the focused
// track seek to the first and the last tick. It seeks nothing itself: the
// page hands it what to do on a seek and while a drag lasts, and tells it
// where the run is.
//   const bar = retraceTimelineBar(element, timeline, { seek(tick) {}, dragging(active) {} });
//   bar.at(tick); bar.shareLink(tick);
// timeline is the site's timeline.json. Times are m:ss.cc, read as the demo
// reads --start-at: the tick is floor(hundredths * 75 / 100).
"use strict";
(function (exports) {
  const kTicksPerSecond = 75;  // the demo's clock
  const kHundredthsPerSecond = 100;
  const kSecondsPerMinute = 60;
  const kTimeParameter = "t";
  // After a seek the bar shows the tick sought until the run reports it or
  // one a little after it (the run shows its first picture at tick 1, and a
  // playing run may be past the tick by the time the page says), or for this
  // long where the run never comes there.
  const kSeekHoldMs = 2000;
  const kSeekLandingTicks = 8;
  // The narrowest segment that shows a name cut short rather than a number.
  const kLeastCutNameEm = 6;

  // The demo reads a time as the tick hundredths * 75 / 100 rounded down, so
  // the hundredths that name tick T are T * 100 / 75 rounded up: the fewest
  // that read back as T.
  function formatTime(tick) {
    const hundredths = Math.floor((tick * kHundredthsPerSecond + kTicksPerSecond - 1) / kTicksPerSecond);
    const seconds = Math.floor(hundredths / kHundredthsPerSecond);
    const two = (n) => String(n).padStart(2, "0");
    return `${Math.floor(seconds / kSecondsPerMinute)}:${two(seconds % kSecondsPerMinute)}.${two(hundredths % kHundredthsPerSecond)}`;
  }

  // "m:ss" or "m:ss.cc" as the demo takes them: up to nine digits of minutes,
  // two of seconds (00 to 59) and two of hundredths; anything else is null.
  function parseTime(text) {
    const match = /^(\d{1,9}):([0-5]\d)(?:\.(\d\d))?$/.exec(String(text));
    if (!match) return null;
    const [minutes, seconds, hundredths] = [match[1], match[2], match[3] || "0"].map(Number);
    const total = (minutes * kSecondsPerMinute + seconds) * kHundredthsPerSecond + hundredths;
    return Math.floor((total * kTicksPerSecond) / kHundredthsPerSecond);
  }

  // This page's address with its other parameters but ?autoplay (a link
  // handed on waits for its reader's click), opening at tick, or where the
  // page begins when tick is null.
  function shareLink(tick) {
    const url = new URL(location.href);
    const query = new URLSearchParams(url.search);
    query.delete(kTimeParameter);
    query.delete("autoplay");
    const others = query.toString().replace(/=(&|$)/g, "$1");
    const time = tick === null ? "" : `${kTimeParameter}=${formatTime(tick)}`;
    const text = [others, time].filter(Boolean).join("&");
    url.search = text ? `?${text}` : "";
    return url.href;
  }

  function make(tag, className, parent) {
    const element = document.createElement(tag);
    element.className = className;
    parent.appendChild(element);
    return element;
  }

  function retraceTimelineBar(element, timeline, { seek, dragging }) {
    if (timeline.ticks_per_second !== kTicksPerSecond)
      throw new Error(`a timeline of ${timeline.ticks_per_second} ticks a second, where the demo's has ${kTicksPerSecond}`);
    const endTick = timeline.end_tick;
    const lastTick = endTick - 1;
    const percent = (tick) => `${(100 * tick) / endTick}%`;
    // The scene playing at a tick: the last to have started by then.
    const sceneAt = (tick) => timeline.scenes.reduce((found, scene) => (scene.first_tick <= tick ? scene : found),
                                                     timeline.scenes[0]);

    element.classList.add("timeline-bar");
    element.textContent = "";
    const readout = make("div", "timeline-readout", element);
    const clock = make("span", "timeline-time", readout);
    const now = make("span", "timeline-now", clock);
    clock.append(" / ");
    make("span", "timeline-length", clock).textContent = formatTime(endTick);
    const sceneName = make("span", "timeline-scene", readout);
    const track = make("div", "timeline-track", element);
    track.tabIndex = 0;
    track.setAttribute("role", "slider");
    track.setAttribute("aria-label", "Time in the demo");
    track.setAttribute("aria-valuemin", "0");
    track.setAttribute("aria-valuemax", String(lastTick));
    const segments = timeline.scenes.map((scene) => {
      const segment = make("div", "timeline-segment", track);
      segment.style.left = percent(scene.first_tick);
      segment.style.width = percent(scene.end_tick - scene.first_tick);
      const label = `Scene ${scene.number}: ${scene.name}`;
      segment.title = label;
      segment.setAttribute("aria-label", label);
      const name = make("span", "timeline-name", segment);
      return { name, scene };
    });
    const played = make("div", "timeline-played", track);
    const handle = make("div", "timeline-handle", track);

    // Each segment shows its scene's name where it fits, in one line or two;
    // else, in a segment wide enough for a few words, the name in one line
    // cut short with an ellipsis; else the scene's number where that fits,
    // else nothing (the title and the readout say it all the same).
    function fitNames() {
      for (const { name, scene } of segments) {
        name.classList.remove("cut");
        name.textContent = scene.name;
        const fits = () => name.scrollWidth <= name.clientWidth && name.scrollHeight <= name.clientHeight;
        if (fits()) continue;
        if (name.clientWidth >= kLeastCutNameEm * parseFloat(getComputedStyle(name).fontSize)) {
          name.classList.add("cut");
          continue;
        }
        name.textContent = String(scene.number);
        if (!fits()) name.textContent = "";
      }
    }
    new ResizeObserver(fitNames).observe(track);

    let shownTick = -1;
    let dragPointer = null;
    let soughtTick = null;  // the last tick handed to seek
    let soughtAt = 0;

    function show(tick) {
      if (tick === shownTick) return;
      shownTick = tick;
      played.style.width = percent(tick);
      handle.style.left = percent(tick);
      now.textContent = formatTime(tick);
      const scene = sceneAt(tick);
      sceneName.textContent = scene.name;
      track.setAttribute("aria-valuenow", String(tick));
      track.setAttribute("aria-valuetext", `${formatTime(tick)}, scene ${scene.number}: ${scene.name}`);
    }

    // A seek shows the tick sought at once, and keeps showing it while a drag
    // lasts and until the run reports it, not where the run is on its way.
    function seekTo(tick) {
      if (tick === soughtTick) return;
      soughtTick = tick;
      soughtAt = performance.now();
      show(tick);
      seek(tick);
    }
    // Whether the bar still waits for the run to come to the tick sought.
    const holding = (runTick) => soughtTick !== null && performance.now() - soughtAt < kSeekHoldMs &&
                                 !(runTick >= soughtTick && runTick <= soughtTick + kSeekLandingTicks);

    function tickUnder(event) {
      const box = track.getBoundingClientRect();
      const tick = Math.floor(((event.clientX - box.left) / box.width) * endTick);
      return Math.min(lastTick, Math.max(0, tick));
    }

    const follow = (event) => seekTo(tickUnder(event));

    track.addEventListener("pointerdown", (event) => {
      if (dragPointer !== null || (event.pointerType === "mouse" && event.button !== 0)) return;
      event.preventDefault();
      dragPointer = event.pointerId;
      track.setPointerCapture(event.pointerId);
      track.classList.add("dragging");
      soughtTick = null;
      dragging(true);
      follow(event);
    });
    track.addEventListener("pointermove", (event) => {
      if (event.pointerId === dragPointer) follow(event);
    });
    function release(event) {
      if (event.pointerId !== dragPointer) return;
      dragPointer = null;
      track.classList.remove("dragging");
      dragging(false);
    }
    track.addEventListener("pointerup", release);
    track.addEventListener("pointercancel", release);
    track.addEventListener("lostpointercapture", release);
    // A click on the bar is the bar's: the page's own meaning of a click or a
    // double click on the picture (pause, full screen) stays off it.
    for (const type of ["click", "dblclick"]) element.addEventListener(type, (event) => event.stopPropagation());

    // Left and Right are the page's keys; Home and End are the slider's.
    track.addEventListener("keydown", (event) => {
      if (event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
      const tick = event.key === "Home" ? 0 : event.key === "End" ? lastTick : null;
      if (tick === null) return;
      event.preventDefault();
      event.stopPropagation();
      soughtTick = null;
      seekTo(tick);
    });

    show(0);
    return {
      at(tick) {
        const runTick = Math.min(lastTick, Math.max(0, tick));
        if (dragPointer !== null || holding(runTick)) return;
        soughtTick = null;
        show(runTick);
      },
      shareLink,
    };
  }

  retraceTimelineBar.shareLink = shareLink;
  retraceTimelineBar.parseTime = parseTime;
  retraceTimelineBar.formatTime = formatTime;
  exports.retraceTimelineBar = retraceTimelineBar;
})(typeof window !== "undefined" ? window : module.exports);
