// Parsing the port's options. The demo itself never sees them.

#include "platform/host/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Turns the command line into a HostOptions and a verdict: run, help, version or error.
// parse_options walks the arguments once from left to right, storing each setting as it is met and
// passing numbers through parse_number. Rules that tie options to each other wait until the walk
// is over, so the order of the options does not matter to them. The first problem found ends the
// parse with its text in *error; settings stored before it stay in *options.
const char kUsage[] =
    "usage: retrace [options]\n"
    "Plays the demo: a sound set-up dialog, a display-format menu, then the eight\n"
    "scenes in time with the music module vq-ru8r.xm from the current directory.\n"
    "Any key ends it.\n"
    "\n"
    "  --headless          no window and no sound device: a simulated 75 Hz display\n"
    "                      drives the clock, so every run is the same to the byte\n"
    "  --fullscreen        fill the screen (the picture keeps its 4:3 shape)\n"
    "  --scale N           start with a window of N x 320x240 pixels (1-16, default 3)\n"
    "  --filter F          scaling: sharp (default), nearest or linear\n"
    "  --frames DIR        with --headless: write scan-outs as DIR/NNNNNN.png, with\n"
    "                      DIR/index.csv naming tick, song position, row and scene\n"
    "  --every N           with --frames: only every Nth scan-out\n"
    "  --shot-at TICK      with --frames: only the first scan-out at or after TICK\n"
    "                      (may be given more than once)\n"
    "  --timeline          at exit, print one line per scene that ran\n"
    "  --help              print this and exit\n"
    "  --version           print the version and exit\n";

namespace {

// Accepts text only if the whole of it is a decimal number within low..high, both ends included:
// for 1 to 16, "16" passes while "17" and "3x" are refused. *value is written on success alone.
bool parse_number(const char* text, long low, long high, long* value) {
    if (!text || !*text) return false;
    // strtol sets errno when a number overflows but never clears it, so a value left by an earlier
    // call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

}  // namespace

OptionsResult parse_options(int argc, char** argv, HostOptions* options, std::string* error) {
    // The defaults cannot tell whether an option was given: "--every 1" leaves every at 1, as it
    // was.
    bool every_given = false, shots_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only a look ahead, null after the last argument. A branch that uses the value steps i
        // past it, or the loop would read it as an option.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Fills *error and yields the error result, so a branch can refuse its value in one
        // return.
        auto needs = [&](const char* what) {
            *error = "option " + arg + " needs " + what;
            return OptionsResult::error;
        };
        long n = 0;
        // Returns at once, so later arguments go unchecked, but a mistake before this one has
        // already won.
        if (arg == "--help" || arg == "-h") return OptionsResult::help;
        if (arg == "--version") return OptionsResult::version;
        if (arg == "--headless") {
            options->headless = true;
        } else if (arg == "--fullscreen") {
            options->fullscreen = true;
        } else if (arg == "--timeline") {
            options->timeline = true;
        } else if (arg == "--scale") {
            if (!parse_number(value, 1, 16, &n)) return needs("a whole number from 1 to 16");
            options->scale = static_cast<int>(n);
            ++i;
        } else if (arg == "--filter") {
            if (!value) return needs("sharp, nearest or linear");
            const std::string f = value;
            if (f == "sharp") options->filter = ScaleFilter::sharp;
            else if (f == "nearest") options->filter = ScaleFilter::nearest;
            else if (f == "linear") options->filter = ScaleFilter::linear;
            else return needs("sharp, nearest or linear");
            ++i;
        } else if (arg == "--frames") {
            if (!value || !*value) return needs("a directory");
            options->frames_dir = value;
            ++i;
        } else if (arg == "--every") {
            if (!parse_number(value, 1, 1'000'000, &n)) return needs("a whole number from 1 up");
            options->every = static_cast<int>(n);
            every_given = true;
            ++i;
        } else if (arg == "--shot-at") {
            // The upper bound is the largest 32-bit value, so the cast below loses nothing.
            // Repeated ticks are kept in the order given.
            if (!parse_number(value, 0, 0xFFFFFFFFL, &n)) return needs("a tick number");
            options->shot_at.push_back(static_cast<std::uint32_t>(n));
            shots_given = true;
            ++i;
        } else {
            *error = "unknown option '" + arg + "'";
            return OptionsResult::error;
        }
    }
    // An empty directory was refused above, so a non-empty name here means frames are wanted.
    if (!options->frames_dir.empty() && !options->headless) {
        *error = "--frames needs --headless";
        return OptionsResult::error;
    }
    if ((every_given || shots_given) && options->frames_dir.empty()) {
        *error = "--every and --shot-at need --frames";
        return OptionsResult::error;
    }
    if (every_given && shots_given) {
        *error = "--every and --shot-at cannot be used together";
        return OptionsResult::error;
    }
    return OptionsResult::run;
}
