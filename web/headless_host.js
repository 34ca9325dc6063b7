// The host a headless run of the browser build is given, under node and in
// the page alike: nothing to show, no key can ever come, no sound. The
// simulated display never waits, so none of these is asked to.
(function (exports) {
  "use strict";
  exports.headlessHost = {
    openCanvas() {},
    closeCanvas() {},
    showPicture() {},
    waitFrame(wakeUp) { setTimeout(wakeUp, 0); },
    refreshMillihertz() { return 75000; },
    clearText() {},
    nextKey() { return -2; },
    waitKey(milliseconds, wakeUp) { setTimeout(wakeUp, milliseconds); },
    audioAvailable() { return false; },
    heardClockUs() { return 0; },
    songPlay(frame, loopFrame, rate, audible, wakeUp) { setTimeout(wakeUp, 0); },
    songFrameHeard() { return -1; },
    songStop() {},
  };
  // The command line of the simulated run of one display format.
  exports.headlessArguments = (format) => ["--headless", "--sound", "offline", "--format", String(format), "--digest"];
})(typeof module === "object" ? module.exports : (self.retraceHeadless = {}));
