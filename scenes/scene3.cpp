// Scene 3. INTERIM: its test card, ending as the scene does.

#include "scenes/interim_test_card.h"
#include "scenes/scenes.h"
#include "shell/shell.h"

void run_scene3() {
    restart_tick_clock();
    run_interim_card(3, [] { return g_music_pos == 14; });
}
