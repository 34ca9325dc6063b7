// Scene 1 as the sequence runs it: the sprite sphere seen from inside, the
// picture that flickers over it and the cross-fade of three pictures into the
// title.
#pragma once

// The glow sprite into g_sprite, the flicker picture into g_texture and the
// two pictures of the chain into g_picture_a and g_picture_b. A run that starts
// at scene 2 needs it too: scene 2 adds g_picture_b without decoding it.
void decode_scene1_images();
// decode_scene1_images, mesh 1 into g_verts_a, g_view_dist, the start values;
// restarts the tick clock.
void scene1_setup();
bool scene1_ended();  // the closing cross-fade has run to 255
// One frame into g_frame: the sprites, the picture layer of the current phase,
// the start fade, the flicker of position 2, and the blend with the last frame.
void scene1_draw();
void scene1_per_tick();
