// The page's side of the browser's backends (platform/host/page.h): each call
// goes to the host object that the page's script, or the node runner, hands
// the module as its "host" setting. The yielding ones return to the browser
// (Asyncify) until the host calls wakeUp.
mergeInto(LibraryManager.library, {
  page_open_canvas: function (fill, scale, filter) { Module["host"].openCanvas(!!fill, scale, filter); },
  page_close_canvas: function () { Module["host"].closeCanvas(); },
  page_show_picture: function (rgba, width, height) {
    Module["host"].showPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  page_wait_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) { Module["host"].waitFrame(wakeUp); });
  },
  page_refresh_millihertz: function () { return Module["host"].refreshMillihertz(); },
  page_clear_text: function () { Module["host"].clearText(); },
  page_next_key: function () { return Module["host"].nextKey(); },
  page_wait_key: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) { Module["host"].waitKey(milliseconds, wakeUp); });
  },
  page_next_player_key: function () { return Module["host"].nextPlayerKey(); },
  page_next_seek: function () { return Module["host"].nextSeek(); },
  page_player_at: function (tick, scene, paused) { Module["host"].playerAt(tick, scene, !!paused); },
  page_audio_available: function () { return Module["host"].audioAvailable() ? 1 : 0; },
  page_heard_clock_us: function () { return Module["host"].heardClockUs(); },
  page_song_play: function (frame, loopFrame, rate, audible) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module["host"].songPlay(frame, loopFrame, rate, !!audible, wakeUp);
    });
  },
  page_song_frame_heard: function (rate) { return Module["host"].songFrameHeard(rate); },
  page_song_stop: function () { Module["host"].songStop(); },
});
