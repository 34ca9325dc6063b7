// Scene 5. INTERIM: its test card, ending as the scene does.

#include "scenes/interim_test_card.h"
#include "scenes/scenes.h"
#include "shell/shell.h"

void run_scene5() {
    run_interim_card(5, [] { return g_music_pos == 22; });
}
