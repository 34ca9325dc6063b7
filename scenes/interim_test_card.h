// INTERIM: a test card for a scene whose own unit has not landed yet.
#pragma once

// Draws scene's card into g_frame.
void draw_interim_card(int scene);
// Runs the scene loop showing scene's card until ended() holds or a key is pressed.
void run_interim_card(int scene, bool (*ended)());
