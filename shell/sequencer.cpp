// The scene sequencer and its two clocks: the song position, polled once per
// frame, decides phases and scene ends; the tick counter, advanced by the
// kit's timer, decides how far the animation moves.

#include "platform/dos/dos.h"
#include "platform/timeline.h"
#include "scenes/scenes.h"
#include "shell/shell.h"

std::atomic<std::uint32_t> g_ticks{0};
std::uint32_t g_last_tick = 0;
std::uint32_t g_elapsed_ticks = 0;
PlayStatus g_play_status{};
std::uint32_t g_music_pos = 0;
std::uint32_t g_music_row = 0;
std::uint8_t g_quit = 0;

namespace {

constexpr int kSceneCount = 8;
// Where the song stands as each scene begins in a whole run: scene 1 ends a
// little into position 4, and every later scene begins at the position that
// ended the one before it.
constexpr std::uint32_t kSceneStartPositions[kSceneCount] = {0, 4, 10, 14, 20, 22, 24, 28};
void (*const kScenes[kSceneCount])() = {run_scene1, run_scene2, run_scene3, run_scene4,
                                        run_scene5, run_scene6, run_scene7, run_scene8};

// What the end test of scene i + 1 waits for in the song: scenes 2 to 7 end
// where the next one begins; scene 1 needs the song past position 2, where
// its pictures begin and then fade to its end; scene 8 needs row 50 of 29.
SongPoint scene_end(int i) {
    if (i == 0) return {3, 0};
    if (i == kSceneCount - 1) return {29, 50};
    return {kSceneStartPositions[i + 1], 0};
}

// DOS input status: a key is waiting. The key itself stays in the buffer.
bool key_waiting() {
    RealModeRegisters regs{};
    regs.eax = 0x0B00;
    int86(0x21, &regs);
    return static_cast<std::uint8_t>(regs.eax) == 0xFF;
}

}  // namespace

void run_demo() {
    const int first = timeline_first_scene();
    if (first > 1) prepare_first_scene(first);
    for (int i = first - 1; i < kSceneCount; ++i) {
        timeline_scene_started(i + 1, g_ticks.load(), kSceneStartPositions[i], scene_end(i));
        kScenes[i]();
        timeline_scene_ended(i + 1, g_ticks.load(), g_music_pos, g_music_row);
        if (g_quit == 1) return;
    }
}

// Runs on the timer's thread: one read-modify-write of one aligned word.
void tick_callback() { g_ticks.fetch_add(1, std::memory_order_relaxed); }

void poll_play_status() {
    if (!music_get_play_status(g_play_handle, &g_play_status)) fatal_music_error();
    g_music_pos = g_play_status.position;
    g_music_row = g_play_status.row;
}

void restart_tick_clock() { g_last_tick = g_ticks.load(); }

void catch_up(void (*per_tick)()) {
    const std::uint32_t t = g_ticks.load();
    g_elapsed_ticks = t - g_last_tick;
    g_last_tick = t;
    while (g_elapsed_ticks != 0) {
        per_tick();
        --g_elapsed_ticks;
    }
}

void run_scene_loop(const SceneSteps& scene) {
    for (;;) {
        if (scene.ended()) return;
        poll_play_status();
        scene.draw();
        wait_vertical_retrace();
        present_frame();
        catch_up(scene.per_tick);
        if (scene.after_catch_up) scene.after_catch_up();
        if (key_waiting()) {
            g_quit = 1;
            return;
        }
    }
}
