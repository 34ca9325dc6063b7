// Parsing the port's options. The demo itself never sees them.

#include "platform/port/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The usage before --start-scene and after it; the scenes listed between come
// from the demo's table.
constexpr char kUsageHead[] =
    "usage: retrace [options]\n"
    "Plays the demo: a sound set-up dialog, a display-format menu, then the scenes\n"
    "(listed under --start-scene) in time with the music module vq-ru8r.xm from\n"
    "the current directory. Any key ends it.\n"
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
    "  --sound CHOICE      answer the sound set-up: device, none (no sound, in real\n"
    "                      time) or offline (headless), with :RATE for 22050,\n"
    "                      44100 (default) or 48000 Hz, e.g. none:48000\n"
    "  --format N          answer the display menu: 1 32-bit, 2 24-bit, 3 16-bit,\n"
    "                      4 15-bit, 5 grey\n"
    "  --record FILE.mp4   render the whole run headless into a video with its music\n"
    "                      (needs ffmpeg); answers the set-up and the menu with\n"
    "                      offline sound and 32-bit unless told otherwise\n"
    "  --size WxH          the video's size (even numbers, default 1440x1080); the\n"
    "                      picture keeps its 4:3 shape, with black bars\n"
    "  --force             with --record: write over an existing FILE; with\n"
    "                      --frames: write into a DIR that holds earlier frames\n"
    "  --quality Q         the video's: small (about 85 MB for the whole demo,\n"
    "                      softer in the busiest scenes), good (default, about\n"
    "                      210 MB) or best (about 320 MB, closest to the pictures)\n";
// Follows the scene list that usage_text builds, so its first line goes on with the option list in
// the same two columns.
constexpr char kUsageTail[] =
    "  --stats             at exit, a table of frame costs per scene and the time\n"
    "                      from the menu key to the first frame\n"
    "  --digest            at exit, one hash for each scene, then one over every\n"
    "                      scan-out and scene change of the run\n"
    "  --key-at TICK       with --headless or --player: press a key at the first\n"
    "                      scan-out at or after TICK (may be given more than once)\n"
    "  --start-at WHEN     with --headless or --player: show the run from WHEN on,\n"
    "                      every frame as a run from the start shows it: a tick\n"
    "                      (5000), a time (1:23.45) or a song position (p14, or\n"
    "                      p14:32 for a row)\n"
    "  --press-at N:KEY    the player's KEY after N pictures shown:\n"
    "                      space (pause or resume), left and right (one scan-out\n"
    "                      while paused, five seconds while playing), shift+left\n"
    "                      and shift+right (a song position), pageup and pagedown\n"
    "                      (a scene), home, quit or seek=WHEN (may be given more\n"
    "                      than once); with --headless or --player\n"
    "  --player            the window plays as a player: Space pauses and plays, the\n"
    "                      arrows step or skip (5 s; with Shift a song position),\n"
    "                      Page Up/Down or [ ] a scene, Home the start, F full\n"
    "                      screen, M mute, ? or H help, Esc or Q quit\n"
    "  --loop              after the last scene, a second of black and the start\n"
    "                      again, until a key (with --player, Esc or Q)\n"
    "  --frame-log FILE    with --headless or --player: a line for each picture\n"
    "                      shown: shown, scan-out, tick, position, row, tick in\n"
    "                      row, hash\n"
    "  --timeline          at exit, print one line per scene that ran, and each seek\n"
    "  --help              print this and exit\n"
    "  --version           print the version and exit\n";

// long long: a tick may be any 32-bit unsigned number, which a 32-bit long
// (the browser build's) cannot hold.
// Digits alone: strtoll would also take leading blanks and a sign.
bool parse_number(const char* text, long long low, long long high, long long* value) {
    // This test also covers the null that parse_options passes when an option is the last
    // argument, so callers that take a number need no check of their own.
    if (!text || *text < '0' || *text > '9') return false;
    // strtoll reports overflow through errno and never clears it, so a value left by an earlier
    // call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // An end that is not the terminator means text after the digits, so "12x" fails as "x12" does.
    // The caller's variable is written only after every test has passed.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

// Reads CHOICE or CHOICE:RATE. Without a colon, find gives npos and substr takes the whole text as
// the choice. The choice is stored before the rate is looked at, so a false result can leave
// options changed; the caller then ends the parsing with an error.
bool parse_sound(const std::string& text, PortOptions* options) {
    const std::size_t colon = text.find(':');
    const std::string choice = text.substr(0, colon);
    if (choice == "device") options->sound = SoundAnswer::device;
    else if (choice == "none") options->sound = SoundAnswer::none;
    else if (choice == "offline") options->sound = SoundAnswer::offline;
    else return false;
    // No rate was given: mixing_rate keeps the value it had.
    if (colon == std::string::npos) return true;
    long long rate = 0;
    // "none:" leaves an empty text after the colon, which parse_number refuses. The upper bound
    // only keeps the number small enough for the cast to int; the next line picks the rates that
    // are accepted.
    if (!parse_number(text.c_str() + colon + 1, 0, 1'000'000, &rate)) return false;
    if (rate != 22050 && rate != 44100 && rate != 48000) return false;
    options->mixing_rate = static_cast<int>(rate);
    return true;
}

// Splits at the first x, so "1440x1080" gives 1440 and 1080. A second x stays in the height's text
// and fails there as a character after the digits. Both numbers must be even and in range before
// either is stored, so a refused size leaves options as they were.
bool parse_size(const std::string& text, PortOptions* options) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!parse_number(text.substr(0, x).c_str(), 16, 7680, &w) ||
        !parse_number(text.substr(x + 1).c_str(), 16, 4320, &h) || w % 2 || h % 2)
        return false;
    options->record_width = static_cast<int>(w);
    options->record_height = static_cast<int>(h);
    return true;
}

}  // namespace

// Puts the usage together from the fixed head, the --start-scene entry and the fixed tail. The
// scene range and the list both come from the table passed in, so they agree with the bound
// parse_options puts on the option.
std::string usage_text(const TimelineScenes& scenes) {
    std::string text = kUsageHead;
    text += "  --start-scene N     start with scene N (1-" + std::to_string(scenes.count) +
            ") at its first frame: with\n"
            "                      --headless or --player as a run from the start shows\n"
            "                      it, in a window or a recording with the song moved\n"
            "                      there:\n";
    // Scenes are numbered from 1 for the user while the names are stored from 0, hence n - 1.
    for (int n = 1; n <= scenes.count; ++n)
        text += "                        " + std::to_string(n) + " " + scenes.names[n - 1] + "\n";
    return text + kUsageTail;
}

// Works in two stages. The loop reads each argument into options and notes which ones were given;
// the checks after it judge the combinations, which has to wait because options may come in any
// order. The first error ends the parsing with its text in error, and options may then be partly
// filled, so they are of use only when the result is run.
OptionsResult parse_options(int argc, char** argv, const TimelineScenes& scenes, PortOptions* options,
                            std::string* error, std::vector<std::string>* warnings) {
    // The values in options cannot tell a default from the same value typed by the user: --scale 3
    // asks for what is the default anyway. These flags keep that difference for the checks and
    // warnings after the loop.
    bool every_given = false, shots_given = false, sound_given = false;
    bool size_given = false, quality_given = false, window_given[3] = {};  // --fullscreen, --scale, --filter
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when the option is the last argument. A branch that takes a value steps i over it
        // only once the value has been accepted.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Sets the message and gives back the error result, so a branch can report and leave in
        // one statement. For --scale 20 the text is "option --scale needs a whole number from 1 to
        // 16".
        auto needs = [&](const char* what) {
            *error = "option " + arg + " needs " + what;
            return OptionsResult::error;
        };
        long long n = 0;
        // "--" ends the options, as for any command; the demo takes no other arguments.
        if (arg == "--") {
            // A "--" with nothing after it is accepted. The break leaves only the loop, so the
            // options before it still go through the checks below.
            if (!value) break;
            *error = "unexpected argument '" + std::string(value) + "': retrace takes only options";
            return OptionsResult::error;
        }
        // Help and version return at once: the arguments after them are not read and the
        // combinations are not checked, but a bad argument before them has already ended the
        // parsing with its error.
        if (arg == "--help" || arg == "-h") return OptionsResult::help;
        if (arg == "--version") return OptionsResult::version;
        if (arg == "--headless") {
            options->headless = true;
        } else if (arg == "--fullscreen") {
            options->fullscreen = true;
            window_given[0] = true;
        } else if (arg == "--timeline") {
            options->timeline = true;
        } else if (arg == "--scale") {
            if (!parse_number(value, 1, 16, &n)) return needs("a whole number from 1 to 16");
            options->scale = static_cast<int>(n);
            window_given[1] = true;
            ++i;
        } else if (arg == "--filter") {
            if (!value) return needs("sharp, nearest or linear");
            const std::string f = value;
            if (f == "sharp") options->filter = ScaleFilter::sharp;
            else if (f == "nearest") options->filter = ScaleFilter::nearest;
            else if (f == "linear") options->filter = ScaleFilter::linear;
            else return needs("sharp, nearest or linear");
            window_given[2] = true;
            ++i;
        } else if (arg == "--stats") {
            options->stats = true;
        } else if (arg == "--digest") {
            options->digest = true;
        } else if (arg == "--key-at") {
            // The bound is the largest 32-bit unsigned number, so the cast below loses nothing.
            if (!parse_number(value, 0, 0xFFFFFFFFLL, &n)) return needs("a tick number");
            // Each --key-at adds a tick, and the list stays in the order of the command line.
            options->key_at.push_back(static_cast<std::uint32_t>(n));
            ++i;
        } else if (arg == "--sound") {
            if (!value || !parse_sound(value, options)) return needs("device, none or offline, with an optional :22050, :44100 or :48000");
            sound_given = true;
            ++i;
        } else if (arg == "--format") {
            if (!parse_number(value, 1, 5, &n)) return needs("a number from 1 to 5");
            // Kept as the character of the menu key, not as a number: --format 3 stores '3'. That
            // leaves 0 free to mean that the menu was not answered here, which the recording
            // set-up below and main both test.
            options->format_key = '0' + static_cast<int>(n);
            ++i;
        } else if (arg == "--record") {
            if (!value || !*value) return needs("a file name");
            options->record_file = value;
            ++i;
        } else if (arg == "--size") {
            if (!value || !parse_size(value, options)) return needs("WxH, even numbers from 16x16 to 7680x4320");
            size_given = true;
            ++i;
        } else if (arg == "--force") {
            options->force = true;
        } else if (arg == "--quality") {
            // A missing value becomes an empty text, which matches none of the three names and so
            // ends in the same message as a wrong one.
            const std::string q = value ? value : "";
            if (q == "small") options->record_quality = RecordQuality::small;
            else if (q == "good") options->record_quality = RecordQuality::good;
            else if (q == "best") options->record_quality = RecordQuality::best;
            else return needs("small, good or best");
            quality_given = true;
            ++i;
        } else if (arg == "--start-scene") {
            // The scene table sets the upper bound, so an accepted number can be used as an index
            // into the names once 1 is taken off.
            if (!parse_number(value, 1, scenes.count, &n))
                return needs(("a scene number from 1 to " + std::to_string(scenes.count)).c_str());
            options->live_start_scene = static_cast<int>(n);
            ++i;
        } else if (arg == "--start-at") {
            // Parsed into a local target first, so that start_at is set only by a value that was
            // understood. The parser's own reason is not shown; the message names the three
            // accepted forms instead.
            SeekTarget target;
            std::string why;
            if (!value || !parse_seek_target(value, &target, &why)) return needs("a tick, a time m:ss.cc or a song position pP[:ROW]");
            options->start_at = target;
            ++i;
        } else if (arg == "--press-at") {
            PlayerPress press;
            std::string why;
            // The reason from parse_player_press goes into the message, since it tells a malformed
            // N:KEY from an unknown key name. It is empty when there was no value to parse, hence
            // the other text for that case.
            if (!value || !parse_player_press(value, &press, &why)) {
                *error = "option --press-at: " + (value ? why : std::string("needs N:KEY"));
                return OptionsResult::error;
            }
            options->presses.push_back(press);
            ++i;
        } else if (arg == "--player") {
            options->player = true;
        } else if (arg == "--loop") {
            options->loop = true;
        } else if (arg == "--frame-log") {
            if (!value || !*value) return needs("a file name");
            options->frame_log = value;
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
            // Ticks collect in a list as for --key-at. The flag is what the checks below use to
            // tie the option to --frames and to keep it apart from --every.
            if (!parse_number(value, 0, 0xFFFFFFFFLL, &n)) return needs("a tick number");
            options->shot_at.push_back(static_cast<std::uint32_t>(n));
            shots_given = true;
            ++i;
        } else {
            *error = "unknown option '" + arg + "'";
            return OptionsResult::error;
        }
    }
    // Has to come before the checks below, which must see the mode that will really run. Only what
    // the user left open is filled in: --record out.mp4 alone gets offline sound, while --record
    // out.mp4 --sound none keeps none and is refused by the next check.
    if (!options->record_file.empty()) {
        // A recording is a headless run with the set-up and the menu answered.
        options->headless = true;
        if (!sound_given) options->sound = SoundAnswer::offline;
        // Zero means that no --format was given; '1' is the menu's key for 32-bit.
        if (options->format_key == 0) options->format_key = '1';
    }
    // A headless run takes its time from the simulated display, while these two answers belong to
    // a run in real time. With the check after it, this keeps offline sound and headless runs
    // together.
    if (options->headless && (options->sound == SoundAnswer::device || options->sound == SoundAnswer::none)) {
        *error = "a headless run plays its sound offline: use --sound offline";
        return OptionsResult::error;
    }
    if (!options->headless && options->sound == SoundAnswer::offline) {
        *error = "--sound offline needs --headless";
        return OptionsResult::error;
    }
    // A recording passes here, and at the --key-at check below, because headless was set for it
    // above.
    if (!options->frames_dir.empty() && !options->headless) {
        *error = "--frames needs --headless";
        return OptionsResult::error;
    }
    if (!options->key_at.empty() && !options->headless && !options->player) {
        *error = "--key-at needs --headless or --player";
        return OptionsResult::error;
    }
    // This also catches --record, which has turned headless on by now. Past this point at most one
    // of player and headless is set.
    if (options->player && options->headless) {
        *error = "--player needs a window: it cannot be used with --headless or --record";
        return OptionsResult::error;
    }
    // A looping run goes back to the start after the last scene, so a video of it would have no
    // end of its own.
    if (options->loop && !options->record_file.empty()) {
        *error = "--loop cannot be used with --record";
        return OptionsResult::error;
    }
    // Headless or a player's window: the run follows the simulated display.
    const bool replays = (options->headless && options->record_file.empty()) || options->player;
    // A recording is headless but does not count as replaying, so --record out.mp4 --start-at 5000
    // stops here, while --headless --start-at 5000 goes on.
    if ((options->start_at || !options->presses.empty() || !options->frame_log.empty()) && !replays) {
        *error = "--start-at, --press-at and --frame-log need --headless (without --record) or --player";
        return OptionsResult::error;
    }
    // Scene 1 is the ordinary start, so only a later scene conflicts with --start-at. The check
    // must stay ahead of the conversion below, which fills start_at itself and would otherwise be
    // taken for a conflict.
    if (options->start_at && options->live_start_scene > 1) {
        *error = "--start-at and --start-scene cannot be used together";
        return OptionsResult::error;
    }
    // A replaying run starts exactly, at the scene's first frame.
    if (replays && options->live_start_scene > 1) {
        // With --headless --start-scene 4 the target becomes scene 4, and live_start_scene goes
        // back to 1 so that the start is not asked for in two ways. In a plain window or a
        // recording, replays is false and live_start_scene keeps the number.
        options->start_at = SeekTarget{SeekTarget::Kind::scene, static_cast<std::uint64_t>(options->live_start_scene), {}};
        options->live_start_scene = 1;
    }
    // Sorted by the count of pictures shown, so the options may be given in any order. The sort is
    // stable because presses with the same count depend on their order: 10:space followed by
    // 10:right must stay that way round for the step to follow the pause.
    std::stable_sort(options->presses.begin(), options->presses.end(),
                     [](const PlayerPress& a, const PlayerPress& b) { return a.at_shown < b.at_shown; });
    // Tested through the flags, since the value in options->every does not show whether the user
    // gave it.
    if ((every_given || shots_given) && options->frames_dir.empty()) {
        *error = "--every and --shot-at need --frames";
        return OptionsResult::error;
    }
    // The two choose scan-outs in different ways, one by a regular count and the other by single
    // ticks, so a run takes one or the other.
    if (every_given && shots_given) {
        *error = "--every and --shot-at cannot be used together";
        return OptionsResult::error;
    }
    // The parameter is null by default, and then nothing is collected. All errors have returned by
    // now, so warnings go only with a run that will start.
    if (warnings) {
        // The order must match the indices of window_given set in the loop: 0 for --fullscreen, 1
        // for --scale, 2 for --filter. A recording gets these warnings too, as it is headless.
        const char* const window_options[] = {"--fullscreen", "--scale", "--filter"};
        for (int k = 0; k < 3; ++k)
            if (window_given[k] && options->headless)
                warnings->push_back(std::string(window_options[k]) + " does nothing without a window");
        if (size_given && options->record_file.empty()) warnings->push_back("--size does nothing without --record");
        if (quality_given && options->record_file.empty())
            warnings->push_back("--quality does nothing without --record");
        // Unlike --size and --quality, --force has a use with either of two options, so the
        // warning needs both to be absent.
        if (options->force && options->record_file.empty() && options->frames_dir.empty())
            warnings->push_back("--force does nothing without --record or --frames");
    }
    return OptionsResult::run;
}
