// What the platform records of each scene the demo reports: its timeline and
// the cost of its frames; and the time from the display menu's key to the
// first frame on the screen.
#pragma once

#include <chrono>

void scene_records_frame_done(std::chrono::steady_clock::duration cost);
// The display has shown scan-out port_scanout_count().
void scene_records_scanned_out();
// The program took a key through DOS: before the scenes, the display menu's
// answer, from which --stats times the first frame.
void scene_records_program_read_key();
void scene_records_print_timeline();
void scene_records_print_stats();
void scene_records_clear();
bool scene_records_any();  // a scene has started
