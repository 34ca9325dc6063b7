// The platform's start-up code: reads the port's options, sets up the host,
// then calls the demo's entry routine as a DOS program's main would be called.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_internal.h"
#include "platform/entry.h"
#include "platform/host/recorder.h"
#include "platform/host/terminal.h"
#include "platform/music/kit_internal.h"
#include "platform/port/options.h"
#include "platform/port/port.h"

namespace {

// On every way out: threads stopped, window and audio closed, the timeline
// printed, the terminal as it was.
void leave_platform() {
    music_close();
    const bool finished = port_shutdown();
    terminal_restore();
    if (!finished) std::_Exit(1);
}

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

}  // namespace

int main(int argc, char** argv) {
    PortOptions options;
    std::string error;
    switch (parse_options(argc, argv, &options, &error)) {
    case OptionsResult::help:
        std::fputs(kUsage, stdout);
        return 0;
    case OptionsResult::version:
        std::printf("retrace %s\n", RETRACE_VERSION);
        return 0;
    case OptionsResult::error:
        std::fprintf(stderr, "retrace: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    case OptionsResult::run:
        break;
    }
    if (!options.frames_dir.empty() && !make_directory(options.frames_dir, &error)) {
        std::fprintf(stderr, "retrace: cannot write frames: %s\n", error.c_str());
        return 2;
    }
    if (!options.record_file.empty() && !recorder_find_encoder(&error)) {
        std::fprintf(stderr, "retrace: %s\n", error.c_str());
        return 2;
    }
    port_configure(options);
    if (!options.record_file.empty() && !port_start_recording(&error)) {
        std::fprintf(stderr, "retrace: cannot record: %s\n", error.c_str());
        return 2;
    }
    if (options.format_key) keyboard_answer_prompt(static_cast<std::uint8_t>(options.format_key));
    if (!port_open_display(&error)) {
        std::fprintf(stderr, "retrace: cannot open a window (%s)\n"
                             "Run 'retrace --headless' to play the demo without one.\n", error.c_str());
        return 2;
    }
    terminal_enter_raw();
    std::atexit(leave_platform);
    // As returning would; the browser's runtime, once main has yielded to the
    // page, hears of the end only this way.
    std::exit(demo_main());
}
