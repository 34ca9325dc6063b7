// Every global of the demo's own code that is not a constant, in one list:
// those a seek brings back, and those it need not, each with its reason. A
// test holds the list to the writable data of the demo's object files, so a
// new global that is in neither part fails it. This one file reads the
// folders' internal headers too (its own row of the layer table): it must
// name every global, wherever it is declared.

#include <iterator>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "engine/transform_internal.h"
#include "image/image.h"
#include "platform/kept_state.h"
#include "scenes/mesh_buffers.h"
#include "scenes/scene1_internal.h"
#include "scenes/scene2_internal.h"
#include "scenes/scene3_internal.h"
#include "scenes/scene4_internal.h"
#include "scenes/scene5_internal.h"
#include "scenes/scene6_internal.h"
#include "scenes/scene7_internal.h"
#include "scenes/scene8_internal.h"
#include "scenes/sprites.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"

namespace {

#define KEPT(global) KeptRegion{static_cast<void*>(&(global)), sizeof(global), #global}

const KeptRegion kKept[] = {
    // The pictures and what they are made from.
    KEPT(g_frame), KEPT(g_prev_frame), KEPT(g_texture), KEPT(g_sprite), KEPT(g_picture_a), KEPT(g_picture_b),
    KEPT(g_scratch), KEPT(g_pcx_pixels), KEPT(g_pcx_palette), KEPT(g_noise_state), KEPT(g_flare),
    // The engine's matrices, camera, meshes and rasterizer buffers.
    KEPT(g_rot_x), KEPT(g_rot_y), KEPT(g_rot_z), KEPT(g_object_matrix), KEPT(g_roll_matrix),
    KEPT(g_translate_matrix), KEPT(g_basis_matrix), KEPT(g_view_matrix), KEPT(g_cam_eye), KEPT(g_cam_target),
    KEPT(g_roll), KEPT(g_fov), KEPT(g_view_dist), KEPT(g_verts_a), KEPT(g_verts_b), KEPT(g_verts_c),
    KEPT(g_verts_tmp), KEPT(g_verts_world), KEPT(g_verts_out), KEPT(g_faces_a), KEPT(g_faces_b),
    KEPT(g_normal_xy_a), KEPT(g_normal_xy_b), KEPT(g_normal_xy), KEPT(g_mesh_vertex_count),
    KEPT(g_mesh_face_count), KEPT(g_saved_vertex_count), KEPT(g_saved_face_count), KEPT(g_tri), KEPT(g_zbuffer),
    KEPT(g_face_shade), KEPT(g_cell_depth), KEPT(g_cell_shade),
    // The scenes' animation and their shared shapes.
    KEPT(g_scene1), KEPT(g_scene2), KEPT(g_scene3), KEPT(g_scene4), KEPT(g_scene5), KEPT(g_scene6),
    KEPT(g_scene7), KEPT(g_scene8), KEPT(g_sphere_unit), KEPT(g_sphere_points), KEPT(g_sphere_turned),
    KEPT(g_split), KEPT(g_cube_moved), KEPT(g_cube_view),
    // The tick clock, the song's latest poll and the key that ends the demo.
    KEPT(g_ticks), KEPT(g_last_tick), KEPT(g_elapsed_ticks), KEPT(g_play_status), KEPT(g_music_pos),
    KEPT(g_music_row), KEPT(g_quit),
};

#undef KEPT

constexpr const char* kSetBeforeTheScenes = "set before the first scene and never again";
constexpr const char* kScratch = "scratch: every use writes it before it reads it";

const UnkeptGlobal kUnkept[] = {
    {"g_demo_scenes", "a constant table"},
    {"g_timeline_scenes", "a constant table"},
    {"(anonymous namespace)::kSceneNames", "a constant table"},
    {"g_kept_state", "a constant table: this list"},
    {"(anonymous namespace)::kKept", "a constant table: this list"},
    {"(anonymous namespace)::kUnkept", "a constant table: this list"},
    {"g_dither_glyphs", "a reference to an embedded asset"},
    {"g_env_map", "a reference to an embedded asset"},
    {"g_thumb", "a constant pointer into g_pcx_pixels"},
    {"g_view_width", "never changed"},
    {"g_view_height", "never changed"},
    {"g_module", kSetBeforeTheScenes},
    {"g_play_handle", kSetBeforeTheScenes},
    {"g_out_format", kSetBeforeTheScenes},
    {"g_screen", kSetBeforeTheScenes},
    {"g_vga_screen", kSetBeforeTheScenes},
    {"g_grey_table", kSetBeforeTheScenes},
    {"g_saved_video_mode", kSetBeforeTheScenes},
    {"g_refresh_rate", kSetBeforeTheScenes},
    {"g_vbe_info", kSetBeforeTheScenes},
    {"g_vbe_mode_list", kSetBeforeTheScenes},
    {"g_mode_info", kSetBeforeTheScenes},
    {"(anonymous namespace)::kMenuLines", kSetBeforeTheScenes},
    {"(anonymous namespace)::rm_call", kSetBeforeTheScenes},
    {"print_error(char const*)::line", "a message printed once, on the way out"},
    {"g_matrix_tmp", kScratch},
    {"g_ripple", kScratch},
    {"(anonymous namespace)::g_projected", kScratch},
    {"s_normal_sum", kScratch},
    {"g_face_normals", kScratch},
    {"s_face_count", kScratch},
    {"g_cell_corner", kScratch},
    {"g_cell_corner_side", kScratch},
    {"draw_point_sprites()::rgb", kScratch},
    {"draw_point_sprites()::bgr", kScratch},
    {"draw_point_sprites()::grb", kScratch},
    {"draw_sphere_sprites()::sprite", kScratch},
    {"offset_sines(int)::sines", "a table filled at its first use and the same ever after"},
    {"guard variable for offset_sines(int)::sines", "says offset_sines' table is filled, which stays true"},
};

}  // namespace

const KeptState g_kept_state = {kKept, static_cast<int>(std::size(kKept)), kUnkept,
                                static_cast<int>(std::size(kUnkept))};
