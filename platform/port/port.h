// The port: the wiring of one run, on top of the platform. It reads the
// options, chooses the display backend, and owns the display clock: every
// scan-out (a read of the retrace port that finds a retrace) sets going, in
// one fixed order, the scene records, the digest, the timer and the music of
// a simulated display, the scripted keys, the picture handed to the window,
// the recorder and the PNG frames. Used only inside platform/port/ and by the
// tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/picture.h"
#include "platform/host/recorder.h"
#include "platform/music/music_port.h"
#include "platform/port/player.h"
#include "platform/port/seek.h"
#include "platform/timeline.h"

struct PortOptions {
    bool headless = false;
    bool fullscreen = false;
    int scale = 3;  // starting window size, in multiples of 320x240
    ScaleFilter filter = ScaleFilter::sharp;
    bool timeline = false;
    SoundAnswer sound = SoundAnswer::ask;  // answers the sound set-up dialog
    int mixing_rate = 44100;               // ... with this rate
    int format_key = 0;                    // answers the display menu ('1' to '5'), 0 = ask
    std::string record_file;               // headless: encode the run into this video
    int record_width = 1440, record_height = 1080;
    bool force = false;                    // write over an existing video, or earlier frames
    RecordQuality record_quality = RecordQuality::good;
    std::optional<SeekTarget> start_at;    // headless: nothing is shown before this
    int live_start_scene = 1;              // a window's run starts with this scene, the song moved there
    std::vector<PlayerPress> presses;      // headless: the player's keys, in the order given
    std::string frame_log;                 // headless: a line for each scan-out shown
    bool player = false;                   // the window plays as a player, its keys the player's
    bool loop = false;                     // after the last scene, a second of black and the start again
    bool stats = false;                    // at exit, frame costs per scene
    std::vector<std::uint32_t> key_at;     // headless: a key is pressed at each of these ticks
    bool digest = false;                   // at exit, one hash over the run's pictures and scenes
    std::string frames_dir;                // headless: write scan-outs as PNG files here
    int every = 1;                         // ... every Nth of them
    std::vector<std::uint32_t> shot_at;    // ... or only the first at or after each tick
};

// Starts a run afresh (no scan-out, no scene recorded, the digest at its
// start) with the options and the demo's scenes, and installs the port's
// hooks in the machine, the adapter, the keyboard and the kit; the display is
// headless until port_open_display.
void port_configure(const PortOptions& options, const TimelineScenes& scenes);
// Opens the window backend unless headless; false, with why, when it cannot.
bool port_open_display(std::string* why);
// Starts encoding the run into options.record_file; false, with why, when
// the encoder cannot start.
bool port_start_recording(std::string* why);
// One scan-out of the display: what the retrace hook runs.
void port_scanout();
std::uint64_t port_scanout_count();
// Finishes a recording (or, after a run that failed, removes what it had
// written), closes the window and the audio device, prints the timeline, the
// stats and the digests of a run whose scenes started; false when the
// recording or the printing failed.
bool port_shutdown(bool keep_recording = true);
