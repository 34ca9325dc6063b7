// The platform's start-up code: reads the port's options (bounded by the
// demo's scenes, which it hands to the port), sets up the host, then calls the
// demo's entry routine as a DOS program's main would be called.

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos_internal.h"
#include "platform/entry.h"
#include "platform/host/recorder.h"
#include "platform/host/terminal.h"
#include "platform/kept_state.h"
#include "platform/music/music.h"
#include "platform/port/kept_frames.h"
#include "platform/port/options.h"
#include "platform/port/port.h"
#include "platform/timeline.h"

namespace {

bool left = false;

// On every way out: threads stopped, a recording finished (after a normal end)
// or removed, window and audio closed, the reports printed, the terminal as
// it was. False when the recording or a report could not be written.
bool leave_platform(bool normal_end) {
    if (left) return true;
    left = true;
    music_close();
    const bool finished = port_shutdown(normal_end);
    terminal_restore();
    return finished;
}

// An exit from inside the run (a music error, a display that cannot be set
// up, a failed write) has its status already.
void leave_platform_at_exit() { leave_platform(false); }

bool make_directory(const std::string& path, std::string* why) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
        *why = path + ": not a directory";
        return false;
    }
    *why = path + ": " + std::strerror(errno);
    return false;
}

// Frames of an earlier run would mix with this one's under a new index.
bool holds_earlier_frames(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const bool frame = name.size() == 10 && name.compare(6, 4, ".png") == 0 &&
                           name.find_first_not_of("0123456789") == 6;
        if (frame || name == "index.csv") found = true;
    }
    closedir(dir);
    return found;
}

// The folder for --frames, with the index's first line: what cannot be
// written there stops the run before it starts.
bool prepare_frames(const PortOptions& options, std::string* why) {
    if (!make_directory(options.frames_dir, why)) return false;
    if (!options.force && holds_earlier_frames(options.frames_dir)) {
        *why = options.frames_dir + " holds frames of an earlier run: add --force to write over them";
        return false;
    }
    const std::string index = options.frames_dir + "/index.csv";
    std::FILE* file = std::fopen(index.c_str(), "w");
    bool ok = file && std::fputs("scanout,tick,position,row,scene\n", file) >= 0;
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok) *why = index + ": " + std::strerror(errno);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    PortOptions options;
    std::string error;
    std::vector<std::string> warnings;
    switch (parse_options(argc, argv, g_timeline_scenes, &options, &error, &warnings)) {
    case OptionsResult::help:
        std::fputs(usage_text(g_timeline_scenes).c_str(), stdout);
        return 0;
    case OptionsResult::version:
        std::printf("retrace %s\n", RETRACE_VERSION);
        return 0;
    case OptionsResult::error:
        std::fprintf(stderr, "retrace: %s\n\n%s", error.c_str(), usage_text(g_timeline_scenes).c_str());
        return 2;
    case OptionsResult::run:
        break;
    }
    for (const std::string& warning : warnings) std::fprintf(stderr, "retrace: warning: %s\n", warning.c_str());
    if (!options.frames_dir.empty() && !prepare_frames(options, &error)) {
        std::fprintf(stderr, "retrace: cannot write frames: %s\n", error.c_str());
        return 2;
    }
    if (!options.record_file.empty() && !recorder_find_encoder(&error)) {
        std::fprintf(stderr, "retrace: %s\n", error.c_str());
        return 2;
    }
    port_configure(options, g_timeline_scenes);
    kept_frames_configure(g_kept_state);
    if (!options.record_file.empty() && !port_start_recording(&error)) {
        std::fprintf(stderr, "retrace: cannot record: %s\n", error.c_str());
        return 2;
    }
    if (options.format_key) keyboard_answer_prompt(static_cast<std::uint8_t>(options.format_key));
    if (!port_open_display(&error)) {
        std::fprintf(stderr, "retrace: cannot open a window (%s)\n"
                             "Run 'retrace --headless' to play the demo without one, or\n"
                             "'retrace --record FILE.mp4' to record it into a video.\n", error.c_str());
        return 2;
    }
    terminal_enter_raw();
    if (!options.record_file.empty()) terminal_let_signals_stop_the_run();
    std::atexit(leave_platform_at_exit);
    const int status = demo_main();
    if (!leave_platform(status == 0)) std::exit(1);
    terminal_end_by_stop_signal();
    // As returning would; the browser's runtime, once main has yielded to the
    // page, hears of the end only this way.
    std::exit(status);
}
