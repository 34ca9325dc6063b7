// The page the browser build runs in: what its script does for the browser's
// backends (platform/host/page_library.js binds these to the page's host
// object). Calls marked "yields" return to the browser until they are done,
// so the page never freezes while the demo waits.
#pragma once

#include <cstdint>

extern "C" {
// The canvas, shown in place of the text screen while a graphics mode is set:
// filling the page or fill == 0 at scale x 320x240, filtered as ScaleFilter.
void page_open_canvas(int fill, int scale, int filter);
void page_close_canvas();
// width x height pixels, 4 bytes each: red, green, blue, 255.
void page_show_picture(const std::uint8_t* rgba, int width, int height);
// Yields until the page's next animation frame.
void page_wait_frame();
std::uint32_t page_refresh_millihertz();

void page_clear_text();
// The oldest key pressed in the page and not read yet; -1 when none is
// waiting, -2 when no key can ever come (no page: a run under node).
int page_next_key();
// Yields until a key is pressed or milliseconds have passed.
void page_wait_key(int milliseconds);
// The oldest key of a player's run pressed in the page and not read yet, as
// WindowKey numbers it (space 0 ... quit 11); -1 when none is waiting.
int page_next_player_key();
// The tick the page last asked a player's run to seek to, once; -1 when it
// has asked for none since.
double page_next_seek();
// Where a player's run stands, at each picture shown.
void page_player_at(double tick, int scene, int paused);

bool page_audio_available();
// The audio clock at the sound leaving the speakers now, output latency
// taken off: the microseconds for which the songs played have been heard.
double page_heard_clock_us();
// Plays the rendered song from song_frame, sounding or (audible == false)
// keeping its time alone, and past its end from loop_frame again (none when
// negative); yields until its sound is decoded.
void page_song_play(double song_frame, double loop_frame, int rate, bool audible);
// The frame of the song being heard (rate frames a second), negative before
// the frame it was started at is heard.
double page_song_frame_heard(int rate);
void page_song_stop();
}
