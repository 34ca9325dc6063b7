// The browser build starts no encoder: it records no video, and says so when
// asked to.

#include "platform/host/recorder.h"

bool recorder_find_encoder(std::string* why) {
    *why = "the browser build records no video";
    return false;
}

bool recorder_start(const RecordSettings&, std::string* why) { return recorder_find_encoder(why); }

bool recorder_active() { return false; }

bool recorder_frame(std::uint64_t, const MonitorPicture&) { return true; }

const std::string& recorder_failure() {
    static const std::string none;
    return none;
}

void recorder_audio(const std::int16_t*, int, int, std::uint64_t) {}

bool recorder_finish() { return true; }

void recorder_abandon() {}

void recorder_end_progress_line() {}
