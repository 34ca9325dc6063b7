// Scene 1: a sphere of 130 glowing sprites seen from inside, fading in from
// black with a trail; at song position 2 the sprites sink under a flickering
// picture, and from position 3 three pictures follow one another in a chain
// of cross-fades. The scene ends when the last picture stands alone.

#include <cstring>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "scenes/mesh_buffers.h"
#include "image/image.h"
#include "scenes/scene1_internal.h"
#include "scenes/sprites.h"
#include "scenes/animation.h"
#include "shell/shell.h"

Scene1State g_scene1;

// Per-tick steps of the animation variables.
constexpr double kFadeInStep = -0.5;  // 300 -> 0 in 600 ticks (8 s)
constexpr double kTurnX = 0.004;      // radians a tick
constexpr double kTurnY = 0.007;
constexpr double kTurnZ = 0.006;

// Starts at a level that blacks out every byte, so the first frame is black.
constexpr float kFadeInStart = 300.0f;

constexpr float kViewDist = 80.0f;  // the eye at z = -80, inside the sphere of radius 184.56
// The projected point minus half the sprite: the sprite's top-left corner.
constexpr float kSpriteLeft = 160.0f - kSpriteSide / 2;
constexpr float kSpriteTop = 100.0f - kSpriteSide / 2;

// ---- set-up -------------------------------------------------------------------

void decode_scene1_images() {
    load_bmp24(g_asset_sprite_glow_bmp, g_sprite, kSpriteSide, kSpriteSide, sizeof g_asset_sprite_glow_bmp);
    load_bmp24(g_asset_scene1_flicker_bmp, g_texture, kFrameWidth, kFrameHeight,
               sizeof g_asset_scene1_flicker_bmp);
    decode_pcx(kFrameWidth, kFrameHeight, g_asset_scene1_planet_pcx, g_pcx_pixels,
               sizeof g_asset_scene1_planet_pcx);
    expand_palette(g_pcx_pixels, g_picture_a.pixels, kFramePixels);
    decode_pcx(kFrameWidth, kFrameHeight, g_asset_scene1_title_pcx, g_pcx_pixels,
               sizeof g_asset_scene1_title_pcx);
    expand_palette(g_pcx_pixels, g_picture_b.pixels, kFramePixels);
}

void scene1_setup() {
    decode_scene1_images();
    load_mesh(g_asset_mesh_sphere_3ds, g_verts_a, g_faces_a, 1.0f);
    g_view_dist = kViewDist;
    // No turn at the start: any start angles give the same motion, shifted in phase.
    g_scene1 = Scene1State{kFadeInStart, trunc_to_int(kFadeInStart), 0.0f, 0.0f, 0.0f, 0, 0, 0, 0};
    restart_tick_clock();
}

// ---- end test -------------------------------------------------------------------

bool scene1_ended() { return g_scene1.closing == kCounterTop; }

// ---- drawing --------------------------------------------------------------------

void draw_point_sprites() {
    static MappedSprite rgb, bgr, grb;
    map_sprite_rgb(&rgb);
    map_sprite_bgr(&bgr);
    map_sprite_grb(&grb);
    const MappedSprite* const by_vertex[3] = {&rgb, &bgr, &grb};
    const float d = g_view_dist;
    for (int i = 0; i < g_mesh_vertex_count; ++i) {
        const Vec3& v = g_verts_out[i];
        // Behind the eye or closer than one unit to it.
        if (!(v.z > 1.0f - d)) continue;
        const float depth = 1.0f / (v.z + d);
        const float sx = v.x * d / (d + v.z) + kSpriteLeft;
        const float sy = v.y * d / (d + v.z) + kSpriteTop;
        const int x = trunc_to_int(sx);
        const int y = trunc_to_int(sy);
        add_mapped_sprite(*by_vertex[i % 3], x, y, depth);
    }
}

static void copy_picture(const FrameBuffer& src, FrameBuffer& dst) {
    std::memcpy(dst.pixels, src.pixels, kFrameBytes);
}

// From position 3: each frame composes the pair of pictures that the counters
// say are mixing; it replaces whatever the sprites drew.
static void draw_picture_layer() {
    const Scene1State& s = g_scene1;
    if (s.picture_mix < kCounterTop) {
        fade_copy(g_picture_a.pixels, kCounterTop - s.picture_mix, g_frame.pixels);
        noisy_copy(g_texture, g_scratch.pixels);
        add_faded_to_frame(g_scratch.pixels, s.picture_mix, g_scratch.pixels);
    } else if (s.second_mix < kCounterTop) {
        add_faded_to_frame_from(g_picture_a.pixels, g_picture_b.pixels, kCounterTop - s.second_mix,
                                g_scratch.pixels);
    } else if (s.closing < kCounterTop) {
        add_faded_to_frame_from(g_picture_b.pixels, g_picture_a.pixels, s.closing, g_scratch.pixels);
    } else {
        copy_picture(g_picture_b, g_frame);
    }
}

void scene1_draw() {
    const Scene1State& s = g_scene1;
    std::memset(g_frame.pixels, 0, kFrameBytes);
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);

    set_object_rotation(s.angle_x, s.angle_y, s.angle_z);
    transform_object(g_verts_a, g_verts_out, g_mesh_vertex_count, 0, 0, 0);
    if (s.sprite_fade != kCounterTop) draw_point_sprites();

    if (g_music_pos > 2) draw_picture_layer();
    if (s.fade_in_level != 0) fade_buffer(s.fade_in_level, g_frame.pixels);

    // The flicker goes on after the start fade, so it shows at full strength
    // over the sprites as they darken.
    if (g_music_pos == 2) {
        if (s.sprite_fade != 0) fade_buffer(s.sprite_fade, g_frame.pixels);
        noisy_copy(g_texture, g_scratch.pixels);
        add_to_frame(g_scratch.pixels);
    }

    blend_with_prev_and_save();
}

// ---- per-tick update ------------------------------------------------------------

void scene1_per_tick() {
    Scene1State& s = g_scene1;
    const int level = trunc_to_int(s.fade_in);
    s.fade_in_level = level < 0 ? 0 : level;
    if (g_music_pos > 1) step_counter(s.sprite_fade);
    if (g_music_pos > 2) step_counter(s.picture_mix);
    // Each counter starts in the tick in which the one before it reaches 255.
    if (s.picture_mix == kCounterTop) step_counter(s.second_mix);
    if (s.second_mix == kCounterTop) step_counter(s.closing);
    advance(s.fade_in, kFadeInStep);
    advance(s.angle_x, kTurnX);
    advance(s.angle_y, kTurnY);
    advance(s.angle_z, kTurnZ);
}
