// The scene sequence: the scenes in the order they play, each written
// once, and every fact about them that another part needs: the platform reads
// their count and names from this table through the timeline, hears of every
// start and end, and sends the sequence back or forward when it seeks.
// A scene that ends on the song ends where the next one starts.

#include <array>

#include "demo/demo.h"
#include "platform/timeline.h"
#include "scenes/scene1.h"
#include "scenes/scene2.h"
#include "scenes/scene3.h"
#include "scenes/scene4.h"
#include "scenes/scene5.h"
#include "scenes/scene6.h"
#include "scenes/scene7.h"
#include "scenes/scene8.h"

// Scene 1 ends on its own, a little into position 4, when its closing
// cross-fade is done: its pictures begin at position 3, so the song must come
// that far. It leaves the title picture in g_picture_b, which scene 2 adds to
// its frames. Scene 8 ends at row 50 of position 29.
constexpr DemoScene g_demo_scenes[] = {
    {"sprite sphere and its pictures", 0, scene1_setup,
     {scene1_ended, scene1_draw, scene1_per_tick, present_frame}, {3, 0}, {&g_picture_b, decode_scene1_images}},
    {"flare spheres over the bands", 4, scene2_setup, {nullptr, scene2_draw, scene2_per_tick, nullptr}, {}, {}},
    {"blob in a textured sphere", 10, scene3_setup, {nullptr, scene3_draw, scene3_per_tick, nullptr}, {}, {}},
    {"dithered ring with its spheres", 14, scene4_setup, {nullptr, scene4_draw, scene4_per_tick, nullptr}, {}, {}},
    {"ring split by colour and dither", 20, scene5_setup, {nullptr, scene5_draw, scene5_per_tick, nullptr}, {}, {}},
    {"flat-shaded tunnel", 22, scene6_setup, {nullptr, scene6_draw, scene6_per_tick, nullptr}, {}, {}},
    {"flight along the dithered ring", 24, scene7_setup, {nullptr, scene7_draw, scene7_per_tick, nullptr}, {}, {}},
    {"tower of cubes", 28, scene8_setup, {scene8_ended, scene8_draw, scene8_per_tick, nullptr},
     {kScene8FadePosition, kScene8EndRow}, {}},
};

namespace {

constexpr int kSceneCount = static_cast<int>(std::size(g_demo_scenes));

constexpr bool starts_rise() {
    for (int i = 1; i < kSceneCount; ++i)
        if (g_demo_scenes[i].start_position <= g_demo_scenes[i - 1].start_position) return false;
    return true;
}
static_assert(starts_rise(), "each scene starts where the song stands after the one before");

constexpr std::array<const char*, kSceneCount> names_of_scenes() {
    std::array<const char*, kSceneCount> names{};
    for (int i = 0; i < kSceneCount; ++i) names[i] = g_demo_scenes[i].name;
    return names;
}
constexpr std::array<const char*, kSceneCount> kSceneNames = names_of_scenes();

}  // namespace

constinit const TimelineScenes g_timeline_scenes = {kSceneCount, kSceneNames.data()};

std::uint32_t scene_end_position(int index) {
    return index + 1 < kSceneCount ? g_demo_scenes[index + 1].start_position : 0;
}

SongPoint scene_waits_for(int index) {
    const DemoScene& scene = g_demo_scenes[index];
    return scene.steps.ended ? scene.own_end_waits_for : SongPoint{scene_end_position(index), 0};
}

void run_demo() {
    int i = timeline_first_scene() - 1;
    if (i > 0 && g_demo_scenes[i - 1].leaves.make_ready) g_demo_scenes[i - 1].leaves.make_ready();
    bool at_retrace = false;  // the platform brought back a frame of scene i's loop
    while (i < kSceneCount) {
        const DemoScene& scene = g_demo_scenes[i];
        if (!at_retrace) {
            timeline_scene_started(i + 1, g_ticks.load(), scene.start_position, scene_waits_for(i));
            scene.setup();
        }
        run_scene_loop(scene.steps, scene_end_position(i), at_retrace ? LoopEntry::retrace : LoopEntry::top,
                       timeline_jump_pending);
        at_retrace = false;
        if (!timeline_jump_pending()) {
            timeline_scene_ended(i + 1, g_ticks.load(), g_music_pos, g_music_row);
            if (g_quit == 1) return;
            ++i;
            // A run that loops is sent back to the start after the last scene.
            if (!timeline_jump_pending()) continue;
        }
        const TimelineJump jump = timeline_take_jump();
        i = jump.scene - 1;
        at_retrace = jump.at_retrace;
    }
}
