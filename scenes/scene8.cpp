// Scene 8. INTERIM: its test card, ending as the scene does.

#include "scenes/interim_test_card.h"
#include "scenes/scenes.h"
#include "shell/shell.h"

void run_scene8() {
    run_interim_card(8, [] { return g_music_pos == 29 && g_music_row >= 50; });
}
