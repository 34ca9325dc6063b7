// Scene 8 as the sequence runs it: a camera orbit around a breathing tower of
// cubes under moving light bands, fading to black as the song resolves.
#pragma once

#include <cstdint>

// The darkening counts only while the song is at this position; at row 50
// of it the scene, and the demo, is over.
constexpr std::uint32_t kScene8FadePosition = 29;
constexpr std::uint32_t kScene8EndRow = 50;

// The picture into g_texture, the camera's projection, the start values, and
// the frame left in g_frame (scene 7's last) as the first of the trail. The
// tick clock runs on from the scene before.
void scene8_setup();
bool scene8_ended();  // the song is at row 50 of position 29
// The tower (draw_tower_on_black) and over it the picture in g_texture with
// its light bands (add_wave_picture), blended into the trail and saved as its
// next frame; then, past position 28, darkened by fade_out.
void scene8_draw();
void scene8_per_tick();
