// Scene 3's loop pieces and the state they move, which scene3.cpp shares
// with the tests, so that its phases can be driven from a scripted song
// position. The sequence runs the scene through scenes/scene3.h alone.
#pragma once

#include "scenes/scene3.h"

struct Scene3State {
    float orbit_a;      // radians: the camera's angle around the z axis
    float orbit_b;      // radians: the camera's height angle
    float angle_x;      // radians: the three meshes' turn about x
    float angle_y;      // radians: about y
    float angle_z;      // radians: about z
    float pulse_phase;  // radians: phase of the blob's wave at vertex 0
    int strip_row;      // 0..378: the strip's top source row, one row a tick
    int strip_level;    // 255 down to 0 from position 12: darkening of the strip
};
extern Scene3State g_scene3;  // written by scene3_setup and scene3_per_tick

// g_verts_world[i] = g_verts_c[i] times a whole factor 170..850 that follows a
// wave travelling along the vertex order from phase, plus a fixed sin 2i offset.
void pulse_blob(float phase);
// The large sphere's inside (g_faces_a, g_saved_face_count faces) and the
// blob's outside (g_faces_b, g_mesh_face_count faces), both from g_verts_out.
void draw_sphere_mesh();
void draw_blob_mesh();
// A glow sprite centred on every second vertex of g_verts_out, behind the
// depth already in g_zbuffer.
void draw_sphere_sprites();
// Screen row k of g_scratch, pixels 10..169, gets the 160-pixel row
// (start_row + 1 + k) mod 379 of the strip in g_picture_a.
void copy_strip(int start_row);
