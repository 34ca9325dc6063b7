// The eight scenes, in the order the sequencer runs them. Each runs its own
// loop until its end condition holds or a key sets g_quit. Beside the entries:
// the sprite family that scenes 1 and 3 share, and the loop pieces of each
// scene (set-up, end test, drawing, per-tick update) with the state they move,
// so that a scene's phases can be driven from a scripted song position.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "image/image.h"

void run_scene1();  // until its closing cross-fade is done
void run_scene2();  // until song position 10
void run_scene3();  // until position 14
void run_scene4();  // until position 20
void run_scene5();  // until position 22
void run_scene6();  // until position 24
void run_scene7();  // until position 28
void run_scene8();  // until position 29, row 50

// Rasterizer A over faces[0..face_count) of the mesh in g_verts_out, with
// g_texture (256x256) at u, v = (normal_xy[2k] + 1) * scale,
// (normal_xy[2k+1] + 1) * scale for vertex k; reversed draws each face's
// corners c, b, a. Scenes 3 and 5 use it with scale 120 and 127.
void draw_mesh_textured(const MeshFace* faces, int face_count, const float* normal_xy, float scale,
                        bool reversed);

// A run that starts with a later scene gives it what an earlier scene would
// have left it, where that is cheap: scene 2 finds scene 1's pictures decoded.
// Scene 8's trail starts from the black g_prev_frame it then finds.
void prepare_first_scene(int scene);

// a + b, at most 255: every additive layer of the scenes adds this way.
inline std::uint8_t add_saturated(std::uint8_t a, std::uint8_t b) {
    const int sum = a + b;
    return static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
}

// value + step in double, stored back as float: how every float animation
// variable moves by its per-tick step.
inline void advance(float& value, double step) { value = static_cast<float>(value + step); }

// The scenes' counters run 0..255 and stay at the top.
constexpr int kCounterTop = 255;
inline void step_counter(int& counter) {
    if (counter < kCounterTop) ++counter;
}

// ---- the glow sprites --------------------------------------------------------

// Each adds the 64x64 g_sprite into g_frame with its top-left corner at screen
// column x, row y, wherever g_zbuffer holds at most depth (1/(z + D), larger
// is nearer; the depth buffer is only read). Sums saturate per channel, the
// fourth byte of the frame stays, and rows and columns off the screen are
// clipped. The three differ in which sprite channel goes to which frame
// channel; the name lists the sprite channels that frame blue, green and red
// get.
void add_sprite_bgr(int x, int y, float depth);  // as stored
void add_sprite_rgb(int x, int y, float depth);  // red and blue swapped
void add_sprite_grb(int x, int y, float depth);  // blue <- green, green <- red, red <- blue
// The same in two steps, for many sprites of one mapping: g_sprite with its
// bytes moved once (and each row's stretch that is not black noted), then
// added at each corner.
struct MappedSprite {
    std::uint32_t pixels[kSpriteSide * kSpriteSide];
    std::uint8_t first_pixel[kSpriteSide], end_pixel[kSpriteSide];  // the row's columns that are not all black
};
void map_sprite_bgr(MappedSprite* sprite);
void map_sprite_rgb(MappedSprite* sprite);
void map_sprite_grb(MappedSprite* sprite);
void add_mapped_sprite(const MappedSprite& sprite, int x, int y, float depth);

// ---- scene 1: a sphere of glowing sprites, then a chain of picture cross-fades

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
// One sprite per vertex of g_verts_out (g_mesh_vertex_count of them), centred
// on its projection; vertex i takes the sprite operation of i mod 3: rgb, bgr,
// grb.
void draw_point_sprites();

// ---- scene 2: two spheres of glow flares over scrolling bands -------------------

constexpr int kFlareSide = 16;     // texels of g_flare per row and column
constexpr int kSpherePoints = 1024;  // 32 meridians of 32 points

// 16x16 texels of 4 bytes (rows of 64 bytes): bytes 0, 1, 2 = 255 p^3, p^4,
// p^2 for p = sin(j pi/16) sin(i pi/16), byte 3 = 0; written by build_flare.
extern std::uint8_t g_flare[kFlareSide * kFlareSide * 4];
extern Vec3 g_sphere_unit[kSpherePoints];    // unit sphere, meridian m point l at m*32 + l: build_unit_sphere
extern Vec3 g_sphere_points[kSpherePoints];  // the unit points at one sphere's rippling radius: shape_sphere_*
extern Vec3 g_sphere_turned[kSpherePoints];  // g_sphere_points after the object rotation: the flares' input

struct Scene2State {
    int intro_level;           // counts from the start: fades the backdrop in
    int flare_level;           // counts once intro_level is 255: fades the flares in
    int fade_out;              // counts while the song is past position 7
    float wobble;              // radians: ripple phase of both spheres
    std::uint8_t band_phase_1; // 0..249: scroll position of the upper band
    std::uint8_t band_phase_2; // 0..249: of the lower band, two steps a tick
    float angle_x;             // radians: both spheres' turn about x
    float angle_y;             // radians: about y
    float angle_z;             // radians: about z
};
extern Scene2State g_scene2;  // written by scene2_setup and scene2_per_tick

// The four layouts of scene 2's frame, in the order they are tried.
enum class Scene2Layout { closing, intro, flare_fade_in, main };

// Decodes the backdrop and the strip (into g_prev_frame), builds the flare and
// the unit sphere, sets g_view_dist and the start values, restarts the clock.
// g_picture_b is scene 1's and is not decoded again.
void scene2_setup();
bool scene2_ended();  // the song is at position 10
Scene2Layout scene2_layout();  // from g_music_pos and the counters
void scene2_draw();
void scene2_per_tick();

void build_flare();
void build_unit_sphere();
// g_sphere_points from g_sphere_unit, each point at radius R + A (sin p + sin q)
// where p starts at phase and q at 0 and both step along the points.
void shape_sphere_large(float phase);  // R 80, A 30
void shape_sphere_small(float phase);  // R 50, A 20
// Project every point of g_sphere_turned and add one 8x8 flare there.
void draw_flares_bgr();
void draw_flares_grb();
// Every second texel row and column of g_flare, top-left corner at (x, y),
// added with saturation and clipped to the screen; bgr adds texel bytes 0, 1,
// 2 to frame blue, green, red, grb adds bytes 1, 2, 0.
void add_flare_bgr(int x, int y);
void add_flare_grb(int x, int y);
// The same in two steps, for many flares of one mapping: the drawn texels
// with their bytes moved once, then added at each corner.
constexpr int kFlareDrawn = kFlareSide / 2;  // every second texel row and column
struct MappedFlare {
    std::uint32_t rows[kFlareDrawn][kFlareDrawn];
};
void map_flare_bgr(MappedFlare* flare);
void map_flare_grb(MappedFlare* flare);
void add_mapped_flare(const MappedFlare& flare, int x, int y);
// Adds rows 0..13 of the 256x20 strip in g_prev_frame to screen rows row..row+13,
// strip column phase+1+c (wrapping after 249) at screen column c.
void add_strip_band(std::uint8_t phase, int row);

// ---- the dithered cell grid (scenes 4, 5 and 7) ------------------------------------

constexpr int kTopLevel = 15;            // cell values run 0..15 from g_env_map
constexpr int kDitherGlyphBytes = 1024;  // 4 rows of 256 glyphs
constexpr int kOverlayDark = 4;          // overlay pixels with every colour byte at most this let the dither show

// 256 glyphs of 8x4 pixels, byte 256*l + k = row l (0 top) of glyph k, bit 7
// the leftmost pixel, 1 white: the left four pixels show level k mod 16, the
// right four level k div 16. The embedded table.
extern const std::uint8_t (&g_dither_glyphs)[kDitherGlyphBytes];

// Every pixel of g_frame from g_cell_shade: cell pair (2j, 2j+1) of cell row i
// is glyph left + 16*right at frame columns 8j..8j+7, rows 4i..4i+3, white or
// black in blue, green and red; the fourth bytes stay. Cells must hold 0..15.
void expand_cells_dithered();
// g_texture as a 320x200 picture over g_frame: its pixels with a colour byte
// above kOverlayDark replace the frame's blue, green and red.
void overlay_picture();
// expand_cells_dithered, then overlay_picture, in one pass.
void expand_cells_under_picture();
// Every cell value less amount (>= 0), at least 0.
void darken_cells(int amount);
// Every byte of g_frame, fourth bytes included, plus amount (>= 0), at most 255.
void brighten_frame(int amount);
// g_cell_shade to 0 and g_cell_depth to 0.0: an empty grid before a frame's meshes.
void clear_cell_grid();
// The first 80 cells to 0: the top grid row, which only triangles reaching
// above the grid can touch, shows black.
void clear_top_cell_row();
