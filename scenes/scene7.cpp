// Scene 7: a flight along the small ring with a wide view, the ring
// environment-mapped in sixteen grey levels into the cell grid and shown as a
// black-and-white dither under a picture. The grey pattern is fixed on the
// ring while the camera moves. One phase; the scene ends at position 28.

#include <cmath>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "scenes/mesh_buffers.h"
#include "image/image.h"
#include "scenes/scene7_internal.h"
#include "scenes/dither_grid.h"
#include "scenes/animation.h"
#include "shell/shell.h"

Scene7State g_scene7;

// Per-tick steps of the animation variables, radians a tick.
constexpr double kOrbitStep = 0.009;  // once around in 698 ticks (9.3 s)
constexpr double kLiftStep = 0.006;   // up and down in 1047 ticks (14 s)

// The target starts at height 100 sin 3 = 14.1, falling.
constexpr float kLiftStart = 3.0f;

constexpr float kViewDist = 80.0f;
constexpr float kFov = 1.7453293f;  // 100 degrees

constexpr double kPathRadius = 140.0;  // inside the ring's band of 106..160 from its axis
constexpr float kEyeHeight = 40.0f;    // within the ring's thickness, 0..48.44
constexpr double kLookAhead = 1.0;     // radians along the circle from the eye to the target
constexpr double kTargetSwing = 100.0;

// ---- set-up -------------------------------------------------------------------

void scene7_setup() {
    decode_pcx(kFrameWidth, kFrameHeight, g_asset_scene7_overlay_pcx, g_pcx_pixels,
               sizeof g_asset_scene7_overlay_pcx);
    expand_palette(g_pcx_pixels, g_texture, kFramePixels);
    load_mesh(g_asset_mesh_ring_3ds, g_verts_c, g_faces_b, 1.0f);
    g_view_dist = kViewDist;
    g_fov = kFov;
    // The normals of the ring turned once by fixed angles: the grey pattern
    // stays put on the ring, which is drawn unturned from g_verts_c.
    set_object_rotation(40.0f, 3.0f, 1.0f);
    transform_object(g_verts_c, g_verts_out, g_mesh_vertex_count, 0.0f, 0.0f, 0.0f);
    compute_normal_xy(g_verts_out, g_faces_b, g_mesh_face_count, g_mesh_vertex_count);
    g_scene7 = Scene7State{0.0f, kLiftStart};
}

// ---- drawing --------------------------------------------------------------------

static void set_camera() {
    const Scene7State& s = g_scene7;
    const double orbit = s.orbit;
    g_cam_eye = {static_cast<float>(std::sin(orbit) * kPathRadius), static_cast<float>(std::cos(orbit) * kPathRadius),
                 kEyeHeight};
    g_cam_target = {static_cast<float>(std::sin(orbit + kLookAhead) * kPathRadius),
                    static_cast<float>(std::cos(orbit + kLookAhead) * kPathRadius),
                    static_cast<float>(std::sin(double{s.lift}) * kTargetSwing)};
    g_roll = 0.0f;
    build_view_matrix();
}

void scene7_draw() {
    clear_cell_grid();
    set_camera();
    transform_to_view(g_verts_c, g_verts_out, g_mesh_vertex_count);
    draw_mesh_cells(g_faces_b, g_mesh_face_count, g_normal_xy, false);
    // The top cell row keeps what the rasterizer drew there, unlike scenes 4 and 5.
    expand_cells_under_picture();
}

// ---- per-tick update ------------------------------------------------------------

void scene7_per_tick() {
    advance(g_scene7.orbit, kOrbitStep);
    advance(g_scene7.lift, kLiftStep);
}
