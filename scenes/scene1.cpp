// Scene 1. INTERIM: its test card, ending as the scene does: after the
// three cross-fade counters have run to 255 one after another from position 3.

#include "scenes/interim_test_card.h"
#include "scenes/scenes.h"
#include "shell/shell.h"

namespace {

int picture_mix = 0, second_mix = 0, closing = 0;

void draw() { draw_interim_card(1); }

void per_tick() {
    if (g_music_pos > 2 && picture_mix < 255) ++picture_mix;
    if (picture_mix == 255 && second_mix < 255) ++second_mix;
    if (second_mix == 255 && closing < 255) ++closing;
}

}  // namespace

void run_scene1() {
    picture_mix = second_mix = closing = 0;
    restart_tick_clock();
    run_scene_loop({[] { return closing == 255; }, draw, per_tick, present_frame});
}
