// The host under the stand-in: a display backend (an SDL window, or headless
// with a simulated clock), the audio device, the terminal, and the port's
// options. Used only inside platform/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ScaleFilter { nearest, sharp, linear };
enum class SoundChoice { ask, device, none, offline };

struct HostOptions {
    bool headless = false;
    bool fullscreen = false;
    int scale = 3;  // starting window size, in multiples of 320x240
    ScaleFilter filter = ScaleFilter::sharp;
    bool timeline = false;
    SoundChoice sound = SoundChoice::ask;  // answers the sound set-up dialog
    int mixing_rate = 44100;               // ... with this rate
    int format_key = 0;                    // answers the display menu ('1' to '5'), 0 = ask
    std::string record_file;               // headless: encode the run into this video
    int record_width = 1440, record_height = 1080;
    bool force = false;                    // write over an existing video, or earlier frames
    int start_scene = 1;                   // the run starts with this scene
    bool stats = false;                    // at exit, frame costs per scene
    std::vector<std::uint32_t> key_at;     // headless: a key is pressed at each of these ticks
    bool digest = false;                   // at exit, one hash over the run's pictures and scenes
    std::string frames_dir;           // headless: write scan-outs as PNG files here
    int every = 1;                    // ... every Nth of them
    std::vector<std::uint32_t> shot_at;  // ... or only the first at or after each tick
};

void host_configure(const HostOptions& options);
// Opens the window backend unless headless; false, with why, when it cannot.
bool host_open_display(std::string* why);
void host_reset_for_tests();
const HostOptions& host_options();
bool host_is_headless();

// The display.
void host_mode_changed();        // the adapter switched mode: open or close the window
bool host_vertical_retrace();    // a read of the input status port: one scan-out
std::uint64_t host_scanout_count();
std::uint32_t host_display_refresh_millihertz();
void host_pump_events();         // window keys and closing join the keyboard buffer
bool host_has_window();
int host_current_scene();        // the scene running now, 0 between scenes
// The program took a key through DOS: before the scenes, the display menu's
// answer, from which --stats times the first frame.
void host_program_read_key();
// Finishes a recording (or, after a run that failed, removes what it had
// written), closes the window and the audio device, prints the timeline, the
// stats and the digest of a run whose scenes started; false when the
// recording or the printing failed.
bool host_shutdown(bool keep_recording = true);
// Ends the run at once with status 1, saying why: a frame or a video that
// cannot be written.
[[noreturn]] void host_fail(const std::string& why);

// The audio device (16-bit stereo).
bool host_audio_open(int mixing_rate, std::string* why);
void host_audio_queue(const std::int16_t* samples, int frames);
std::uint64_t host_audio_frames_held();  // queued or in the device, not yet heard
void host_audio_clear();
bool host_audio_available(std::string* why);  // a device could be opened now
bool host_audio_lost();                       // the open device stopped playing (unplugged, say)
void host_audio_lose_for_tests();
void host_audio_close();

// The terminal: raw keys without echo while the demo runs in its foreground,
// restored on every way out (normal exit, fatal exit, signals) and while the
// program is stopped; a program in the background does not touch it.
void terminal_enter_raw();
void terminal_restore();
bool terminal_is_screen();      // standard output is a terminal
bool terminal_keys_readable();  // standard input is no terminal, or one whose foreground this is
// From now on SIGINT, SIGTERM and SIGHUP ask the run to stop at the end of the
// frame, as a key would (a second one ends it at once); a recording is then
// finished, and terminal_end_by_stop_signal ends the program by that signal.
void terminal_let_signals_stop_the_run();
int terminal_stop_signal();  // the signal that asked, 0 if none
void terminal_end_by_stop_signal();
