// The browser's audio: the page's Web Audio context plays the rendered song,
// and its output clock, with the output latency taken off, is the clock the
// kit's timer and play status follow.

#include <cmath>

#include "platform/host/audio.h"
#include "platform/host/page.h"
#include "platform/host/song_audio.h"

namespace {

std::uint64_t heard_clock() { return static_cast<std::uint64_t>(page_heard_clock_us()); }

bool audio_here(std::string* why) {
    if (page_audio_available()) return true;
    *why = "this page has no Web Audio";
    return false;
}

}  // namespace

bool host_audio_open(int, std::string* why) { return audio_here(why); }

bool host_audio_available(std::string* why) { return audio_here(why); }

void host_audio_close() { page_song_stop(); }

HeardClock host_audio_heard_clock() { return heard_clock; }

void host_song_play(std::uint64_t song_frame, std::int64_t loop_frame, int rate, bool audible) {
    page_song_play(static_cast<double>(song_frame), static_cast<double>(loop_frame), rate, audible);
}

std::int64_t host_song_frame_heard(int rate) {
    return static_cast<std::int64_t>(std::floor(page_song_frame_heard(rate)));
}

void host_song_stop() { page_song_stop(); }
