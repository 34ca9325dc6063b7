// The eight scenes, in the order the sequencer runs them. Each runs its own
// loop until its end condition holds or a key sets g_quit.
#pragma once

void run_scene1();  // until its closing cross-fade is done
void run_scene2();  // until song position 10
void run_scene3();  // until position 14
void run_scene4();  // until position 20
void run_scene5();  // until position 22
void run_scene6();  // until position 24
void run_scene7();  // until position 28
void run_scene8();  // until position 29, row 50
