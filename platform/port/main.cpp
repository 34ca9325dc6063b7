// The platform's start-up code: reads the port's options (bounded by the
// demo's scenes, which it hands to the port), sets up the host, then calls the
// demo's entry routine as a DOS program's main would be called.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos_port.h"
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

constexpr char kIndexHeader[] = "scanout,tick,position,row,scene\n";

// An index with a row in it: one that holds only its first line is what a
// run that ended before its first frame left.
bool index_has_rows(const std::string& file) {
    std::FILE* index = std::fopen(file.c_str(), "r");
    if (!index) return false;
    char start[sizeof kIndexHeader + 1] = {};
    const std::size_t got = std::fread(start, 1, sizeof start - 1, index);
    std::fclose(index);
    return got != sizeof kIndexHeader - 1 || std::strcmp(start, kIndexHeader) != 0;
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
        if (frame || (name == "index.csv" && index_has_rows(path + "/" + name))) found = true;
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
    bool ok = file && std::fputs(kIndexHeader, file) >= 0;
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok) *why = index + ": " + std::strerror(errno);
    return ok;
}

// Standard input, output and error closed by whoever started the program
// would be the first descriptors a later open got: a recording's sound file
// would take the messages meant for the terminal. Each one closed is held by
// /dev/null, read-only, so that writes to it still fail as they did.
bool hold_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDONLY) != fd) return false;
    return true;
}

// What was asked for (the usage, the version) on standard output: 1 when it
// could not be written there.
int print_asked(const char* what, const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "retrace: cannot write the %s: %s\n", what, std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!hold_standard_descriptors()) return 2;
    PortOptions options;
    std::string error;
    std::vector<std::string> warnings;
    switch (parse_options(argc, argv, g_timeline_scenes, &options, &error, &warnings)) {
    case OptionsResult::help:
        return print_asked("usage", usage_text(g_timeline_scenes));
    case OptionsResult::version:
        return print_asked("version", std::string("retrace ") + RETRACE_VERSION + "\n");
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
