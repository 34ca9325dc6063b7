// Scene 5: the big ring spins in the middle of the screen, drawn twice in the
// same place: in colour with the textured rasterizer and in the cell grid as
// a black-and-white dither. A jagged seam from a mask picture splits every
// row: the colour render (green and red exchanged) left of it, the dither
// right of it. Three small copies of each render sit on the left and right
// edges, mixed half and half into what lies under them, and a picture with a
// pulsing brightness is added over everything. The scene fades in from black
// and ends at position 22.

#include <cassert>
#include <cmath>
#include <cstring>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "scenes/mesh_buffers.h"
#include "image/image.h"
#include "simd/cpu_clones.h"
#include "simd/lanes.h"
#include "scenes/scene5_internal.h"
#include "scenes/dither_grid.h"
#include "scenes/animation.h"
#include "shell/shell.h"

int g_split[kFrameHeight];
std::uint8_t* const g_thumb = g_pcx_pixels;
Scene5State g_scene5;

// Per-tick steps of the animation variables, radians a tick.
constexpr double kTurnX = 0.002;
constexpr double kTurnY = 0.0035;
constexpr double kTurnZ = 0.003;
constexpr double kPulseStep = 0.03;  // a pulse every 209.4 ticks (2.8 s)

// Just below pi/2: the pulsing picture starts darkened by 254, invisible.
constexpr float kPulseStart = 1.5707963f;
constexpr int kFadeStart = 255;  // the first frame is black but for the pulsing picture

constexpr float kViewDist = 380.0f;  // the eye at z = -380 before the ring's centre
constexpr float kFov = 0.7853981f;

// The two renders come out nearly the same size: 0.07 times 4 pixels a cell
// against 0.27 pixels a unit.
constexpr float kGridScale = 0.07f;
constexpr float kColourScale = 0.27f;
constexpr float kTextureScale = 127.0f;  // unit normals to texels 0..254

constexpr int kThumbLeft = 10;
constexpr int kThumbRight = 220;
constexpr int kThumbRows[] = {10, 75, 140};

// ---- set-up -------------------------------------------------------------------

void find_row_edges() {
    for (int y = 0; y < kFrameHeight; ++y) {
        const std::uint8_t* row = g_pcx_pixels + y * kFrameWidth;
        for (int x = 0; x < kFrameWidth; ++x) {
            if (row[x] != 0) {
                g_split[y] = x;
                break;
            }
        }
    }
}

void scene5_setup() {
    decode_pcx(kFrameWidth, kFrameHeight, g_asset_scene5_mask_pcx, g_pcx_pixels, sizeof g_asset_scene5_mask_pcx);
    find_row_edges();
    decode_pcx(kTextureSide, kTextureSide, g_asset_env_texture_pcx, g_pcx_pixels, sizeof g_asset_env_texture_pcx);
    expand_palette(g_pcx_pixels, g_texture, kTextureSide * kTextureSide);
    decode_pcx(kFrameWidth, kFrameHeight, g_asset_scene5_pulse_pcx, g_pcx_pixels, sizeof g_asset_scene5_pulse_pcx);
    expand_palette(g_pcx_pixels, g_prev_frame.pixels, kFramePixels);
    // Both loads write the same faces into g_faces_b.
    load_mesh(g_asset_mesh_torus_3ds, g_verts_c, g_faces_b, kGridScale);
    load_mesh(g_asset_mesh_torus_3ds, g_verts_b, g_faces_b, kColourScale);
    g_view_dist = kViewDist;
    g_fov = kFov;
    // The ring starts unturned: any start angles give the same motion, shifted in phase.
    g_scene5 = Scene5State{0.0f, 0.0f, 0.0f, kPulseStart, kFadeStart};
}

// ---- drawing --------------------------------------------------------------------

// The loops below work on whole pixel words: blue, green and red are the low
// three bytes, and the fourth byte of every pixel they write stays.
constexpr std::uint32_t kColourMask = 0x00FFFFFFu;

static std::uint32_t load_pixel(const std::uint8_t* bytes) {
    std::uint32_t p;
    std::memcpy(&p, bytes, sizeof p);
    return p;
}
static void store_pixel(std::uint8_t* bytes, std::uint32_t p) { std::memcpy(bytes, &p, sizeof p); }

void sample_grid() {
    const std::uint8_t* frame = frame_bytes(g_frame);
    for (int r = 0; r < kThumbHeight; ++r) {
        for (int c = 0; c < kThumbWidth; ++c) {
            const std::uint8_t* in = frame + 4 * (4 * r * kFrameWidth + 4 * c);
            std::uint8_t* out = g_thumb + 4 * (r * kThumbWidth + c);
            store_pixel(out, (load_pixel(out) & ~kColourMask) | (load_pixel(in) & kColourMask));
        }
    }
}

void blend_thumbnail_plain(int x0, int y0) {
    for (int r = 0; r < kThumbHeight; ++r) {
        for (int c = 0; c < kThumbWidth; ++c) {
            const std::uint8_t* in = g_thumb + 4 * (r * kThumbWidth + c);
            std::uint8_t* out = frame_bytes(g_frame) + 4 * ((y0 + r) * kFrameWidth + x0 + c);
            for (int b = 0; b < 3; ++b) out[b] = static_cast<std::uint8_t>((out[b] + in[b]) / 2);
        }
    }
}

// Eight pixel words a step.
static_assert(kThumbWidth % kLanes == 0);

// Fast twin of blend_thumbnail_plain: each colour byte becomes (out + in) / 2
// rounded down as the shared bits plus half of the differing ones, the halves
// kept inside their bytes by 0x7F.
RETRACE_CPU_CLONES static void blend_thumbnail_fast(int x0, int y0) {
    std::uint8_t* frame = frame_bytes(g_frame);
    for (int r = 0; r < kThumbHeight; ++r) {
        for (int c = 0; c < kThumbWidth; c += 8) {
            const std::uint8_t* in = g_thumb + 4 * (r * kThumbWidth + c);
            std::uint8_t* out = frame + 4 * ((y0 + r) * kFrameWidth + x0 + c);
            Words8 o, t;
            std::memcpy(&o, out, sizeof o);
            std::memcpy(&t, in, sizeof t);
            const Words8 mean = (o & t) + ((o ^ t) >> 1 & 0x7F7F7F7Fu);
            o = (o & ~kColourMask) | (mean & kColourMask);
            std::memcpy(out, &o, sizeof o);
        }
    }
}

void blend_thumbnail(int x0, int y0) {
    assert(x0 >= 0 && x0 + kThumbWidth <= kFrameWidth && y0 >= 0 && y0 + kThumbHeight <= kFrameHeight);
    if constexpr (kPlainForms)
        blend_thumbnail_plain(x0, y0);
    else
        blend_thumbnail_fast(x0, y0);
}

void copy_left_swapped_plain() {
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < g_split[y]; ++x) {
            const std::uint8_t* in = frame_bytes(g_scratch) + 4 * (y * kFrameWidth + x);
            std::uint8_t* out = frame_bytes(g_frame) + 4 * (y * kFrameWidth + x);
            out[0] = in[0];
            out[1] = in[2];
            out[2] = in[1];
        }
    }
}

// Fast twin of copy_left_swapped_plain: eight pixels a step; in the step that
// holds the split, the lanes at and right of it keep the frame's pixels.
RETRACE_CPU_CLONES static void copy_left_swapped_fast() {
    static_assert(kFrameWidth % 8 == 0);
    const Words8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::uint8_t* scratch = frame_bytes(g_scratch);
    std::uint8_t* frame = frame_bytes(g_frame);
    for (int y = 0; y < kFrameHeight; ++y) {
        const int split = g_split[y];
        // find_row_edges only finds columns of the screen.
        assert(split >= 0 && split < kFrameWidth);
        for (int x = 0; x < split; x += 8) {
            const int i = 4 * (y * kFrameWidth + x);
            Words8 in, out;
            std::memcpy(&in, scratch + i, sizeof in);
            std::memcpy(&out, frame + i, sizeof out);
            const Words8 left = (lane + static_cast<std::uint32_t>(x)) < static_cast<std::uint32_t>(split);
            // Blue stays; green and red change places.
            const Words8 swapped = (in & 0xFFu) | (in >> 8 & 0xFF00u) | (in << 8 & 0xFF0000u);
            out = (out & ~(kColourMask & left)) | (swapped & left);
            std::memcpy(frame + i, &out, sizeof out);
        }
    }
}

void copy_left_swapped() {
    if constexpr (kPlainForms)
        copy_left_swapped_plain();
    else
        copy_left_swapped_fast();
}

int pulse_fade_level(float pulse) { return trunc_to_int(std::sin(double{pulse}) * 127.0 + 128.0); }

static void blend_thumbnail_column(int x0) {
    for (const int y0 : kThumbRows) blend_thumbnail(x0, y0);
}

void scene5_draw() {
    const Scene5State& s = g_scene5;
    clear_cell_grid();
    std::memset(g_frame.pixels, 0, kFrameBytes);
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
    set_object_rotation(s.angle_x, s.angle_y, s.angle_z);

    // No camera: the ring turns in object space before the eye at z = -380.
    transform_object(g_verts_b, g_verts_out, g_mesh_vertex_count, 0.0f, 0.0f, 0.0f);
    compute_normal_xy(g_verts_out, g_faces_b, g_mesh_face_count, g_mesh_vertex_count);
    draw_mesh_textured(g_faces_b, g_mesh_face_count, g_normal_xy, kTextureScale, true);
    // The left thumbnails show the render before they are mixed into it.
    sample_grid();
    blend_thumbnail_column(kThumbLeft);
    // The dither replaces every pixel; the colour side survives here.
    std::memcpy(g_scratch.pixels, g_frame.pixels, kFrameBytes);

    transform_object(g_verts_c, g_verts_out, g_mesh_vertex_count, 0.0f, 0.0f, 0.0f);
    compute_normal_xy(g_verts_out, g_faces_b, g_mesh_face_count, g_mesh_vertex_count);
    draw_mesh_cells(g_faces_b, g_mesh_face_count, g_normal_xy, true);
    clear_top_cell_row();
    expand_cells_dithered();
    sample_grid();
    blend_thumbnail_column(kThumbRight);

    copy_left_swapped();
    if (s.fade_level != 0) fade_buffer(s.fade_level, g_frame.pixels);

    // The pulsing picture comes after the start darkening: it pulses from the first frame.
    add_faded_to_frame(g_prev_frame.pixels, pulse_fade_level(s.pulse), g_scratch.pixels);
}

// ---- per-tick update ------------------------------------------------------------

void scene5_per_tick() {
    Scene5State& s = g_scene5;
    advance(s.angle_x, kTurnX);
    advance(s.angle_y, kTurnY);
    advance(s.angle_z, kTurnZ);
    advance(s.pulse, kPulseStep);
    if (s.fade_level > 0) --s.fade_level;
}
