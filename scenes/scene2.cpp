// Scene 2. INTERIM: its test card, ending as the scene does.

#include "scenes/interim_test_card.h"
#include "scenes/scenes.h"
#include "shell/shell.h"

void run_scene2() {
    restart_tick_clock();
    run_interim_card(2, [] { return g_music_pos == 10; });
}
