// The player around the demo: the start screen (a still of the demo, a play
// button, a line of help, the loading bar), the end screen that offers to
// play again, the list of keys, and the buttons a pointer or a tap brings up
// while the demo plays (stop, mute, full screen). It runs nothing itself:
// page.js hands it what to do on play, stop and mute, and tells it how the
// run goes.
"use strict";
(function (exports) {
  const kControlsShownMs = 2500;
  const kMegabyte = 1e6;

  exports.retracePlayer = function ({ play, stop, setMuted }) {
    const $ = (id) => document.getElementById(id);
    const body = document.body;
    const start = $("start"), end = $("end"), help = $("help"), controls = $("controls");
    const loading = $("loading");
    let state = "start";  // "start", "playing" or "end"
    let muted = false;
    let firstPicture = false;
    let controlsTimer = null;

    function show(next) {
      state = next;
      start.hidden = next !== "start";
      end.hidden = next !== "end";
      body.classList.toggle("playing", next === "playing");
      if (next !== "end") body.classList.remove("reading");
      if (next !== "playing") {
        help.hidden = true;
        controls.hidden = true;
      }
      const button = next === "start" ? $("play") : next === "end" ? $("again") : null;
      if (button) button.focus({ preventScroll: true });
    }

    function begin() {
      if (state === "playing") return;
      firstPicture = false;
      show("playing");
      // Until the first picture the bar stays, alone on the black page.
      if (!loading.classList.contains("finished")) {
        loading.classList.add("alone");
        loading.hidden = false;
        body.appendChild(loading);
      }
      play();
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

    // While playing, a move of the pointer or a tap shows the pointer and
    // the buttons for a while.
    function showControls() {
      if (state !== "playing") return;
      controls.hidden = false;
      body.classList.add("pointer");
      clearTimeout(controlsTimer);
      controlsTimer = setTimeout(() => {
        controls.hidden = true;
        body.classList.remove("pointer");
      }, kControlsShownMs);
    }

    $("play").addEventListener("click", begin);
    $("again").addEventListener("click", begin);
    $("stop").addEventListener("click", stop);
    $("mute").addEventListener("click", toggleMute);
    $("full").addEventListener("click", fullScreen);
    // A click or tap anywhere on the start screen plays, but on its link.
    start.addEventListener("click", (event) => { if (!event.target.closest("a, button")) begin(); });
    addEventListener("pointermove", (event) => { if (event.pointerType === "mouse") showControls(); });
    addEventListener("pointerdown", (event) => { if (!event.target.closest("#controls")) showControls(); });
    addEventListener("dblclick", () => { if (state === "playing") fullScreen(); });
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

    retraceLoading.onProgress(({ received, expected, waiting }) => {
      if (loading.classList.contains("finished")) return;
      loading.querySelector(".done").style.width = expected ? `${(100 * received) / expected}%` : "0";
      loading.querySelector(".what").textContent = waiting.length === 0 ? `Loaded ${(expected / kMegabyte).toFixed(2)} MB`
        : `Loading ${(received / kMegabyte).toFixed(2)} of ${(expected / kMegabyte).toFixed(2)} MB: ${waiting.join(", ")}`;
    });

    show("start");
    return {
      get state() { return state; },
      dos,
      play: begin,
      // The first picture of a run is on the canvas: loading is over.
      shown() {
        if (firstPicture) return;
        firstPicture = true;
        loading.classList.add("finished");
        loading.hidden = true;
      },
      // The run ended: why, in a line or a few. A run that showed no
      // picture leaves its text screen to read.
      ended(why) {
        $("end-why").textContent = why;
        show("end");
        body.classList.toggle("reading", !firstPicture);
        if (!firstPicture) loading.hidden = true;
      },
      // The page cannot play here at all.
      cannotPlay(why) {
        show("end");
        $("end-why").textContent = why;
        $("again").hidden = true;
        end.querySelector(".help").hidden = true;
        loading.hidden = true;
      },
      saved() { $("offline").textContent = "· saved: plays offline from now on"; },
      // A key on the start or end screen, or a key of the player's own while
      // the demo plays (full screen, mute, the list of keys); true when it
      // was one of them.
      key(event) {
        if (state !== "playing") {
          if ((event.key === "Enter" || event.key === " ") && !event.target.closest("a, button")) {
            event.preventDefault();
            if (!$("again").hidden || state === "start") begin();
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
