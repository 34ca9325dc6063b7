// Scene 1's loop pieces and the state they move, which scene1.cpp shares
// with the tests, so that its phases can be driven from a scripted song
// position. The sequence runs the scene through scenes/scene1.h alone.
#pragma once

#include "scenes/scene1.h"

// The animation variables of scene 1; all counters run 0..255 and clamp.
struct Scene1State {
    float fade_in;       // 300.0 down by 0.5 a tick: the start fade
    int fade_in_level;   // trunc(fade_in), at least 0: whole-frame darkening
    float angle_x;       // radians: the sphere's turn about x
    float angle_y;       // radians: about y
    float angle_z;       // radians: about z
    int sprite_fade;     // counts from position 2: darkens the sprites, 255 = not drawn
    int picture_mix;     // counts from position 3: flicker picture -> g_picture_a
    int second_mix;      // counts once picture_mix is 255: g_picture_b fades in
    int closing;         // counts once second_mix is 255: g_picture_a fades out; 255 ends
};
extern Scene1State g_scene1;  // written by scene1_setup and scene1_per_tick

// One sprite per vertex of g_verts_out (g_mesh_vertex_count of them), centred
// on its projection; vertex i takes the sprite operation of i mod 3: rgb, bgr,
// grb.
void draw_point_sprites();
