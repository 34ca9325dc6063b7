// The loop every scene follows: the end test, the poll of the song, the
// drawing, the wait for the retrace and the presentation, the catch-up of the
// tick clock, and a look for a key, which ends the demo at the end of the
// frame. The platform may also ask a loop to stop at the end of a frame (to
// seek), and enter it again in the middle of a frame it brought back.

#include "platform/dos/dos.h"
#include "shell/shell_internal.h"

std::uint8_t g_quit = 0;

namespace {

// DOS input status: a key is waiting. The key itself stays in the buffer.
bool key_waiting() {
    RealModeRegisters regs{};
    regs.eax = 0x0B00;
    int86(0x21, &regs);
    return static_cast<std::uint8_t>(regs.eax) == 0xFF;
}

// Made before the poll, so it sees the previous frame's position.
bool scene_ended(const SceneSteps& scene, std::uint32_t end_position) {
    return scene.ended ? scene.ended() : g_music_pos == end_position;
}

}  // namespace

void run_scene_loop(const SceneSteps& scene, std::uint32_t end_position, LoopEntry entry, bool (*leave_early)()) {
    // A loop entered at the retrace starts in the middle of its first frame.
    bool drawn = entry == LoopEntry::retrace;
    for (;;) {
        if (!drawn) {
            if (scene_ended(scene, end_position)) return;
            poll_play_status();
            scene.draw();
        }
        drawn = false;
        wait_vertical_retrace();
        present_frame();
        catch_up(scene.per_tick);
        if (scene.after_catch_up) scene.after_catch_up();
        if (key_waiting()) {
            g_quit = 1;
            return;
        }
        if (leave_early()) return;
    }
}
