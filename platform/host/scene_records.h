// What the platform records of each scene the demo reports: its timeline and
// the cost of its frames; and the time from the display menu's key to the
// first frame on the screen.
#pragma once

#include <chrono>

void scene_records_frame_done(std::chrono::steady_clock::duration cost);
// The display has shown scan-out host_scanout_count().
void scene_records_scanned_out();
void scene_records_print_timeline();
void scene_records_print_stats();
void scene_records_clear();
bool scene_records_any();  // a scene has started
