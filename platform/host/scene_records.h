// What the platform records of each scene the demo reports: its timeline and
// the cost of its frames.
#pragma once

#include <chrono>

void scene_records_frame_done(std::chrono::steady_clock::duration cost);
void scene_records_print_timeline();
void scene_records_print_stats();
void scene_records_clear();
