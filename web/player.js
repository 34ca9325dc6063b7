// The player around the demo: the start screen (a still of the demo, a play
// button, a line of help, the loading bar), the end screen that offers to
// play again (and, after a stop, to go on from there) with a link to share,
// the list of keys, and what a pointer, a tap or a key brings up while the
// demo plays: the timeline bar (timeline_bar.js) and the buttons (pause,
// stop, mute, full screen). They stay while paused and hide while playing.
// It runs nothing itself: page.js hands it what to do on play, stop, pause,
// seek and mute, and tells it how the run goes.
"use strict";
(function (exports) {
  const kControlsShownMs = 2500;
  const kDoubleClickMs = 250;  // a click on the picture pauses unless a second one makes it a double click
  const kMegabyte = 1e6;

  exports.retracePlayer = function ({ play, stop, setMuted, pause, seek }) {
    const $ = (id) => document.getElementById(id);
    const body = document.body;
    const start = $("start"), end = $("end"), help = $("help"), controls = $("controls");
    const loading = $("loading");
    let state = "start";  // "start", "playing" or "end"
    let muted = false, paused = false, dragging = false;
    let firstPicture = false;
    let controlsTimer = null, clickTimer = null;
    let bar = null;       // the timeline bar, once the site's timeline has come
    let resumeAt = null;  // the tick a stopped run goes on from
    let tickNow = 0;      // the tick of the picture shown

    function show(next) {
      state = next;
      start.hidden = next !== "start";
      end.hidden = next !== "end";
      body.classList.toggle("playing", next === "playing");
      if (next !== "end") body.classList.remove("reading");
      if (next !== "playing") {
        help.hidden = true;
        controls.hidden = true;
        setPaused(false);
      }
      const button = next === "start" ? $("play") : next === "end" ? $("again") : null;
      if (button) button.focus({ preventScroll: true });
    }

    function begin(from) {
      if (state === "playing") return;
      firstPicture = false;
      show("playing");
      // Until the first picture the bar stays, alone on the black page.
      if (!loading.classList.contains("finished")) {
        loading.classList.add("alone");
        loading.hidden = false;
        body.appendChild(loading);
      }
      goingTo = from > 0 ? retraceTimelineBar.formatTime(from)
        : from === undefined ? new URLSearchParams(location.search).get("t") : null;
      drawLoading();
      play(from);
    }

    function fullScreen() {
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
    }

    function toggleMute() {
      muted = !muted;
      $("mute").textContent = muted ? "Sound on" : "Mute";
      setMuted(muted);
    }

    function setPaused(now) {
      paused = now;
      body.classList.toggle("paused", now);
      $("pause").innerHTML = now ? "&#9654; Play" : "&#10074;&#10074; Pause";
    }

    // While playing, a move of the pointer, a tap or a player's key shows
    // the pointer, the bar and the buttons for a while; paused or dragging
    // the bar, they stay.
    function showControls() {
      if (state !== "playing") return;
      controls.hidden = false;
      body.classList.add("pointer");
      clearTimeout(controlsTimer);
      controlsTimer = setTimeout(hideControls, kControlsShownMs);
    }
    function hideControls() {
      if (paused || dragging) return;
      controls.hidden = $("link-line").hidden = true;
      body.classList.remove("pointer");
    }

    $("play").addEventListener("click", () => begin());
    // Playing again is from the start, wherever the page's link began.
    $("again").addEventListener("click", () => begin(0));
    $("resume").addEventListener("click", () => begin(resumeAt));
    $("pause").addEventListener("click", () => pause());
    $("stop").addEventListener("click", stop);
    $("mute").addEventListener("click", toggleMute);
    $("full").addEventListener("click", fullScreen);
    // The link to the picture shown, copied; where the page may not write
    // the clipboard, shown to be copied by hand.
    $("copy-link").addEventListener("click", () => {
      const link = retraceTimelineBar.shareLink(tickNow);
      const button = $("copy-link");
      const written = navigator.clipboard ? navigator.clipboard.writeText(link) : Promise.reject(new Error("no clipboard"));
      written.then(() => {
        button.textContent = "Link copied";
        setTimeout(() => { button.textContent = "Copy link"; }, kControlsShownMs);
      }, () => {
        $("link-now").href = $("link-now").textContent = link;
        $("link-line").hidden = false;
      });
    });
    // A button pressed leaves the keys to the player: Space is its pause.
    controls.addEventListener("click", (event) => {
      const button = event.target.closest("button");
      if (button) button.blur();
    });
    // A click or tap anywhere on the start screen plays, but on its link;
    // it is no click on the picture.
    start.addEventListener("click", (event) => {
      if (event.target.closest("a")) return;
      event.stopPropagation();
      if (!event.target.closest("button")) begin();
    });
    addEventListener("pointermove", (event) => { if (event.pointerType === "mouse") showControls(); });
    addEventListener("pointerdown", (event) => { if (!event.target.closest("#controls")) showControls(); });
    // A click or a tap on the picture pauses and plays; a double click is
    // full screen instead.
    addEventListener("click", (event) => {
      if (state !== "playing" || event.target.closest("#controls, #help, a, button")) return;
      clearTimeout(clickTimer);
      clickTimer = setTimeout(pause, kDoubleClickMs);
    });
    addEventListener("dblclick", (event) => {
      if (state !== "playing" || event.target.closest("#controls, #start, #end")) return;
      clearTimeout(clickTimer);
      fullScreen();
    });
    // The DOS set-up is one link away, and back.
    const dos = new URLSearchParams(location.search).has("dos");
    if (dos) {
      $("play").innerHTML = "&#9654; Start the set-up";
      $("start-help").textContent = "Click, tap, Enter or Space starts the sound set-up and the display menu, "
        + "as on DOS: their keys are the ones they name. Esc stops the demo.";
    }
    for (const link of [$("dos-link"), ...document.querySelectorAll(".dos-switch")]) {
      const other = new URLSearchParams(location.search);
      if (dos) other.delete("dos");
      else other.set("dos", "");
      link.href = "?" + other.toString().replace(/=(&|$)/g, "$1");
      if (dos) link.textContent = "play with the defaults";
    }

    // What the first picture needs, as it comes; once it has come, a run
    // from the set-up leaves its text screen to read, and a run from a
    // later point says that it is on its way there.
    let progress = { received: 0, expected: 0, waiting: [] };
    let goingTo = null;  // the time a run starts at, as the page's link gives it
    function drawLoading() {
      if (loading.classList.contains("finished")) return;
      const { received, expected, waiting } = progress;
      const megabytes = (bytes) => (bytes / kMegabyte).toFixed(2);
      loading.querySelector(".done").style.width = expected ? `${(100 * received) / expected}%` : "0";
      loading.querySelector(".what").textContent = waiting.length > 0
        ? `Loading ${megabytes(received)} of ${megabytes(expected)} MB: ${waiting.join(", ")}`
        : `Loaded ${megabytes(expected)} MB` + (state === "playing" && goingTo ? `; going to ${goingTo}` : "");
      if (waiting.length === 0 && dos && loading.classList.contains("alone")) loading.hidden = true;
    }
    retraceLoading.onProgress((now) => {
      progress = now;
      drawLoading();
    });

    // The bar needs the site's timeline of the scenes; without it the player
    // plays on without a bar.
    fetch("timeline.json").then((response) => (response.ok ? response.json() : null)).then((timeline) => {
      if (!timeline) return;
      $("copy-link").hidden = false;
      bar = retraceTimelineBar($("timeline"), timeline, {
        seek(tick) {
          seek(tick);
          showControls();
        },
        dragging(active) {
          dragging = active;
          if (!active) showControls();
        },
      });
    }).catch(() => {});

    show("start");
    return {
      get state() { return state; },
      dos,
      play: begin,
      showControls,
      // The first picture of a run is on the canvas: loading is over.
      shown() {
        if (firstPicture) return;
        firstPicture = true;
        loading.classList.add("finished");
        loading.hidden = true;
      },
      // Where the run stands: the bar follows it; paused, the controls stay.
      at({ tick, paused: now }) {
        tickNow = tick;
        if (bar) bar.at(tick);
        if (now === paused) return;
        setPaused(now);
        clearTimeout(controlsTimer);
        if (now) showControls();
        else controlsTimer = setTimeout(hideControls, kControlsShownMs);
      },
      // The run ended: why, in a line or a few; stoppedAt, the tick a run
      // that was stopped stood at; again, whether playing again can go
      // otherwise (the page's parameters refused cannot). A run that showed
      // no picture leaves its text screen to read.
      ended(why, stoppedAt, again) {
        $("end-why").textContent = why;
        $("again").hidden = end.querySelector(".help").hidden = !again;
        $("plain-link").hidden = again;
        resumeAt = stoppedAt;
        $("resume").hidden = stoppedAt === null;
        if (stoppedAt !== null)
          $("resume").textContent = `\u25B6 Go on from ${retraceTimelineBar.formatTime(stoppedAt)}`;
        const link = retraceTimelineBar.shareLink(firstPicture ? stoppedAt : null);
        $("share").href = $("share").textContent = link;
        $("share-line").hidden = !firstPicture;
        show("end");
        body.classList.toggle("reading", !firstPicture);
        if (!firstPicture) loading.hidden = true;
      },
      // The page cannot play here at all.
      cannotPlay(why) {
        show("end");
        $("end-why").textContent = why;
        for (const element of [$("again"), $("resume"), $("share-line"), end.querySelector(".help")])
          element.hidden = true;
        loading.hidden = true;
      },
      saved() { $("offline").textContent = "· saved: plays offline from now on"; },
      // A key on the start or end screen, or a key of the page's own while
      // the demo plays (full screen, mute, the list of keys); true when it
      // was one of them.
      key(event) {
        if (state !== "playing") {
          if ((event.key === "Enter" || event.key === " ") && !event.target.closest("a, button")) {
            event.preventDefault();
            if (state === "start") begin();
            else if (!$("again").hidden) begin(0);
            return true;
          }
          if (event.key.toLowerCase() === "d" && !event.ctrlKey && !event.metaKey && !event.altKey) {
            location.href = $("dos-link").href;
            return true;
          }
          return true;
        }
        if (event.ctrlKey || event.metaKey || event.altKey) return false;
        const name = event.key.length === 1 ? event.key.toLowerCase() : event.key;
        if (name === "f") fullScreen();
        else if (name === "m") toggleMute();
        else if (name === "?" || name === "h") help.hidden = !help.hidden;
        else return false;
        event.preventDefault();
        return true;
      },
    };
  };
})(window);
