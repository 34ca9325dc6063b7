// Scene 8: the cube's quads and their shade, the tower's layers and spacing
// seen from the front, the light bands of the picture, the trail that starts
// from scene 7's last frame, the darkening that stays out of the trail, and
// the counters and end driven by a scripted song position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "scenes/scene8_internal.h"
#include "shell/shell.h"
#include "tests/scenes/frame_probe.h"
#include "engine/raster_internal.h"

namespace {

constexpr float kHalfPi = 1.5707963705062866f;
// -pi/2 - 80 pi, the float nearest it, is one whose sine in double is exactly
// -1, as no float near -pi/2 itself is: the offset there is -200, not -199.
constexpr float kSineMinusOne = -252.89820861816406f;

// Where a world point lands on the screen through the current view matrix.
struct ScreenPoint {
    int column, row;
};
ScreenPoint screen_of(const Vec3& world) {
    Vec3 v;
    transform_to_view(&world, &v, 1);
    const float d = g_view_dist;
    return {trunc_to_int(160.0f + d * v.x / (d + v.z)), trunc_to_int(100.0f + d * v.y / (d + v.z))};
}

bool drawn_at(const Vec3& world) {
    const ScreenPoint p = screen_of(world);
    return g_frame.pixels[p.row * kFrameWidth + p.column] != 0;
}

void look_from(const Vec3& eye, const Vec3& target, float fov) {
    g_view_dist = 280.0f;
    g_fov = fov;
    g_cam_eye = eye;
    g_cam_target = target;
    g_roll = 0.0f;
    build_view_matrix();
    std::memset(g_frame.pixels, 0, kFrameBytes);
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
}

void draw_one_cube_from(const Vec3& eye) {
    look_from(eye, {0.0f, 0.0f, 0.0f}, 1.0471975803375244f);
    place_cube(0.0f, 0.0f, 0.0f);
    transform_to_view(g_cube_moved, g_cube_view, kCubeCorners);
    draw_cube();
}

std::set<std::uint32_t> colours_drawn() {
    std::set<std::uint32_t> colours;
    for (std::uint32_t p : g_frame.pixels)
        if (p != 0) colours.insert(p);
    return colours;
}

TEST(Cube, TheFaceTowardsTheEyeIsDrawnInFullAndUnshadedTheFarOneIsNot) {
    // Straight at the face z = -20 from 80 units in front of it: the quads'
    // reversed corners must face the eye, and the face lies flat on the screen.
    draw_one_cube_from({0.0f, 0.0f, -100.0f});
    for (const float x : {-18.0f, 18.0f})
        for (const float y : {-18.0f, 18.0f}) {
            const ScreenPoint p = screen_of({x, y, -20.0f});
            EXPECT_EQ(g_frame.pixels[p.row * kFrameWidth + p.column], pixel_word(80, 113, 89)) << x << ", " << y;
        }
    // Just outside the near face; the far face, smaller on the screen, does not reach there.
    EXPECT_FALSE(drawn_at({-22.0f, 0.0f, -20.0f}));
    EXPECT_FALSE(drawn_at({0.0f, 22.0f, -20.0f}));
    EXPECT_EQ(colours_drawn().size(), 1u);
}

TEST(Cube, SeenFromACornerThreeQuadsShowOneShadeEach) {
    // Under this close perspective the two halves of a quad would get shades
    // of their own; the second half reuses the first's.
    draw_one_cube_from({70.0f, -55.0f, -90.0f});
    const std::set<std::uint32_t> colours = colours_drawn();
    EXPECT_EQ(colours.size(), 3u);
    for (std::uint32_t c : colours) {
        const int blue = c & 0xFF, green = c >> 8 & 0xFF, red = c >> 16 & 0xFF;
        EXPECT_LE(blue, 80);
        EXPECT_LE(red, 89);
        EXPECT_LE(green, 113);
        EXPECT_GE(green, red);
        EXPECT_GE(red, blue);
        EXPECT_EQ(c >> 24, 0u);
    }
}

// The cube's twelve triangles one by one through draw_flat_triangle, each
// clipped at the near plane on its own, as the quads split them.
void draw_cube_triangle_by_triangle() {
    for (const FlatQuad& f : g_cube_faces) {
        const int halves[2][3] = {{f.c, f.b, f.a}, {f.a, f.d, f.c}};
        for (int h = 0; h < 2; ++h) {
            for (int k = 0; k < 3; ++k) {
                const Vec3& v = g_cube_view[halves[h][k]];
                g_tri[k] = {v.x, v.y, v.z, 0.0f, 0.0f};
            }
            draw_flat_triangle(80, 113, 89, h == 0 ? 1 : 0);
        }
    }
}

TEST(Cube, DrawsWhatItsTrianglesDrawOneByOneInFrontOfAndAcrossTheNearPlane) {
    // A cube wholly in front is projected once for all its triangles; one
    // that reaches behind the eye's near plane is clipped triangle by
    // triangle. Either way the bits are those of the triangles drawn alone.
    const struct {
        Vec3 eye;
        int corners_behind;  // of the cube's eight, behind the near plane
    } cases[] = {
        {{0.0f, 0.0f, -100.0f}, 0}, {{70.0f, -55.0f, -90.0f}, 0}, {{0.0f, 30.0f, -400.0f}, 0},
        {{20.1f, 20.1f, 20.1f}, 0},
        // A hair outside an edge or a corner: the near plane lies 1/280 of
        // the eye's distance in front of it.
        {{20.04f, 20.04f, 0.0f}, 2}, {{-20.03f, 20.05f, -20.04f}, 1}, {{20.05f, -20.05f, 10.0f}, 1},
        {{20.05f, 15.0f, 15.0f}, 1},
    };
    for (const auto& c : cases) {
        look_from(c.eye, {0.0f, 0.0f, 0.0f}, 1.0471975803375244f);
        place_cube(0.0f, 0.0f, 0.0f);
        transform_to_view(g_cube_moved, g_cube_view, kCubeCorners);
        int behind = 0;
        for (const Vec3& v : g_cube_view) behind += v.z < 1.0f - g_view_dist;
        EXPECT_EQ(behind, c.corners_behind) << c.eye.x << ", " << c.eye.y << ", " << c.eye.z;
        g_face_shade = 0.5f;
        draw_cube_triangle_by_triangle();
        const std::vector<std::uint32_t> expected(g_frame.pixels, g_frame.pixels + kFramePixels);
        const std::vector<float> expected_depth(g_zbuffer, g_zbuffer + kZbufferSize);
        std::memset(g_frame.pixels, 0, kFrameBytes);
        std::memset(g_zbuffer, 0, sizeof g_zbuffer);
        g_face_shade = 0.5f;
        draw_cube();
        EXPECT_EQ(std::memcmp(expected.data(), g_frame.pixels, kFrameBytes), 0) << c.eye.x << ", " << c.eye.z;
        EXPECT_EQ(std::memcmp(expected_depth.data(), g_zbuffer, sizeof g_zbuffer), 0) << c.eye.x << ", " << c.eye.z;
        EXPECT_FALSE(colours_drawn().empty());
    }
}

// The cube at (0, dy, 0) seen from straight in front, drawn whole and
// triangle by triangle: the same pixels and the same shade left for the next
// cube. Returns whether it drew anything.
bool expect_cube_as_its_triangles(float dy) {
    look_from({0.0f, 0.0f, -100.0f}, {0.0f, 0.0f, 0.0f}, 1.0471975803375244f);
    place_cube(0.0f, dy, 0.0f);
    transform_to_view(g_cube_moved, g_cube_view, kCubeCorners);
    std::memset(g_frame.pixels, 0, kFrameBytes);
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
    g_face_shade = 0.5f;
    draw_cube_triangle_by_triangle();
    const std::vector<std::uint32_t> expected(g_frame.pixels, g_frame.pixels + kFramePixels);
    const float expected_shade = g_face_shade;
    const bool drawn = !colours_drawn().empty();
    std::memset(g_frame.pixels, 0, kFrameBytes);
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
    g_face_shade = 0.5f;
    draw_cube();
    EXPECT_EQ(std::memcmp(expected.data(), g_frame.pixels, kFrameBytes), 0) << "dy " << dy;
    EXPECT_EQ(g_face_shade, expected_shade) << "dy " << dy;
    return drawn;
}

// Cubes from wholly above the screen's rows to wholly below them: one that
// draws no row is not filled, but the shade its quads leave for the next
// cube's must be what its triangles leave.
TEST(Cube, BesideTheRowsLeavesTheShadeItsTrianglesLeave) {
    int beside = 0, drawing = 0;
    for (float dy = -400.0f; dy <= 400.0f; dy += 9.0f) (expect_cube_as_its_triangles(dy) ? drawing : beside) += 1;
    EXPECT_GT(beside, 10);
    EXPECT_GT(drawing, 10);
}

// The screen rows of the cube's corners at (0, dy, 0) from in front, as the
// projection gives them: the lowest and the highest.
std::pair<float, float> cube_rows(float dy) {
    look_from({0.0f, 0.0f, -100.0f}, {0.0f, 0.0f, 0.0f}, 1.0471975803375244f);
    place_cube(0.0f, dy, 0.0f);
    transform_to_view(g_cube_moved, g_cube_view, kCubeCorners);
    float low = INFINITY, high = -INFINITY;
    for (const Vec3& v : g_cube_view) {
        const float row = v.y * g_view_dist / (g_view_dist + v.z) + 100.0f;
        low = std::min(low, row);
        high = std::max(high, row);
    }
    return {low, high};
}

// The cubes whose corners come nearest to row 1 from above it and to row 199
// from below it, and a few floats of dy on either side: rasterizer B draws
// rows 1 to 199 only, and a cube beside them is not filled.
TEST(Cube, JustBesideTheRowsDrawsWhatItsTrianglesDraw) {
    // dy where the highest corner reaches row 1 and the lowest row 199,
    // found by halving.
    const auto crossing = [](float above, float below, auto reached) {
        while (std::nextafter(above, below) != below) {
            const float middle = above + (below - above) / 2.0f;
            (reached(middle) ? below : above) = middle;
        }
        return below;
    };
    const float top = crossing(-400.0f, 0.0f, [](float dy) { return cube_rows(dy).second >= 1.0f; });
    const float bottom = crossing(400.0f, 0.0f, [](float dy) { return cube_rows(dy).first < 199.0f; });
    int drawing = 0;
    for (const float edge : {top, bottom}) {
        float dy = edge;
        for (int k = 0; k < 8; ++k) dy = std::nextafter(dy, edge < 0.0f ? -1000.0f : 1000.0f);
        for (int k = 0; k < 16; ++k, dy = std::nextafter(dy, edge < 0.0f ? 1000.0f : -1000.0f))
            drawing += expect_cube_as_its_triangles(dy);
    }
    // Past each crossing the cube reaches a row.
    EXPECT_GT(drawing, 0);
}

TEST(Cube, PlacedByAddingTheOffsetToEveryCorner) {
    place_cube(-50.5f, 300.0f, 0.25f);
    for (int i = 0; i < kCubeCorners; ++i) {
        EXPECT_EQ(g_cube_moved[i].x, g_cube_corners[i].x + -50.5f);
        EXPECT_EQ(g_cube_moved[i].y, g_cube_corners[i].y + 300.0f);
        EXPECT_EQ(g_cube_moved[i].z, g_cube_corners[i].z + 0.25f);
        EXPECT_EQ(std::fabs(g_cube_corners[i].x), 20.0f);
        EXPECT_EQ(std::fabs(g_cube_corners[i].y), 20.0f);
        EXPECT_EQ(std::fabs(g_cube_corners[i].z), 20.0f);
    }
}

TEST(Spacing, BreathesBetweenFiftyAndTwoHundredTen) {
    EXPECT_FLOAT_EQ(tower_spacing(-kHalfPi), 50.0f);
    EXPECT_FLOAT_EQ(tower_spacing(0.0f), 130.0f);
    EXPECT_FLOAT_EQ(tower_spacing(kHalfPi), 210.0f);
}

// The tower from far in front, level with its middle (y = -15), through a
// narrow view: nearly without perspective, 3.75 units a pixel, so gaps of
// 30 units are 8 pixels. (The view angle spans 160 pixels, 600 units here.)
void draw_tower_from_the_front(float spacing) {
    look_from({0.0f, -15.0f, -100000.0f}, {0.0f, -15.0f, 0.0f},
              static_cast<float>(2.0 * std::atan(300.0 / 100000.0)));
    draw_tower(spacing);
}

TEST(Tower, TenLayersFromThreeHundredDownToMinusThreeThirtySeventyApart) {
    for (const float spacing : {50.0f, 210.0f}) {
        draw_tower_from_the_front(spacing);
        const float front = -spacing - 20.0f;  // the front face of the front row
        for (int k = 0; k < 10; ++k) {
            const auto y = static_cast<float>(300 - 70 * k);
            EXPECT_TRUE(drawn_at({0.0f, y, front})) << spacing << " layer " << k;
            EXPECT_TRUE(drawn_at({0.0f, y + 15.0f, front})) << spacing << " layer " << k;
            EXPECT_TRUE(drawn_at({0.0f, y - 15.0f, front})) << spacing << " layer " << k;
            EXPECT_FALSE(drawn_at({0.0f, y - 35.0f, front})) << spacing << " below layer " << k;
        }
        EXPECT_FALSE(drawn_at({0.0f, 335.0f, front})) << spacing << " above the top";
        // The last cube drawn is the back corner of the bottom layer.
        EXPECT_EQ(g_cube_moved[0].x, spacing - 20.0f);
        EXPECT_EQ(g_cube_moved[0].y, -330.0f - 20.0f);
        EXPECT_EQ(g_cube_moved[0].z, spacing - 20.0f);
    }
}

TEST(Tower, CubesOfALayerStandSpacingApart) {
    const struct {
        float spacing, x;
        bool drawn;
    } cases[] = {
        {50.0f, 0.0f, true},    {50.0f, 40.0f, true},    {50.0f, 60.0f, true},   {50.0f, 80.0f, false},
        {50.0f, -80.0f, false}, {210.0f, 0.0f, true},   {210.0f, 60.0f, false}, {210.0f, 105.0f, false},
        {210.0f, -105.0f, false}, {210.0f, 220.0f, true}, {210.0f, -220.0f, true}, {210.0f, 240.0f, false},
    };
    for (const auto& c : cases) {
        draw_tower_from_the_front(c.spacing);
        EXPECT_EQ(drawn_at({c.x, 20.0f, -c.spacing - 20.0f}), c.drawn) << c.spacing << " at x " << c.x;
    }
}

// ---- the picture's light bands ----------------------------------------------------

TEST(WavePicture, OffsetsDarkenThePictureBeforeASaturatingAdd) {
    // At sin p = -1 the offset is -200, at sin p = 1 it is 0.
    const struct {
        float phase;
        int picture, frame, expected;
    } cases[] = {
        {kSineMinusOne, 0, 77, 77},    // nothing added
        {kSineMinusOne, 200, 10, 10},  // darkened to 0
        {kSineMinusOne, 255, 10, 65},  // 55 left
        {-kHalfPi, 255, 10, 66},       // sin is a little above -1: darkened by 199
        {kHalfPi, 255, 1, 255},    // saturates
        {kHalfPi, 255, 0, 255},
        {kHalfPi, 100, 100, 200},  // added unchanged
        {kHalfPi, 0, 254, 254},
    };
    static FrameBuffer picture;
    for (const auto& c : cases) {
        std::memset(picture.pixels, c.picture, kFrameBytes);
        std::memset(g_frame.pixels, c.frame, kFrameBytes);
        add_wave_picture(picture.pixels, c.phase);
        for (int x : {0, 160, 319})
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(frame_at(x, 0, b), c.expected)
                    << c.phase << " " << c.picture << " + " << c.frame << " byte " << b;
    }
}

TEST(WavePicture, BandsRepeatAboutEveryThirtyOneRowsAndDriftWithThePhase) {
    static FrameBuffer picture;
    std::memset(picture.pixels, 200, kFrameBytes);
    const auto row_level = [](int row) { return frame_at(0, row, 0); };
    const auto draw = [&](float phase) {
        std::memset(g_frame.pixels, 0, kFrameBytes);
        add_wave_picture(picture.pixels, phase);
    };
    draw(kSineMinusOne);
    // p = -pi/2 + 0.2 r: the darkest rows at r = 0, 31, 63, the brightest at 16, 47.
    EXPECT_EQ(row_level(0), 0);
    EXPECT_GE(row_level(16), 195);
    EXPECT_LE(row_level(31), 3);
    EXPECT_GE(row_level(47), 195);
    EXPECT_LE(row_level(63), 3);
    for (int r = 0; r < kFrameHeight; ++r) {
        EXPECT_LE(row_level(r), 200);
        const std::uint8_t* row = frame_bytes(g_frame) + r * kFrameWidth * 4;
        for (int i = 0; i < kFrameWidth * 4; ++i) ASSERT_EQ(row[i], row[0]) << "row " << r << " byte " << i;
    }
    // A phase of pi moves the bands by half a repeat.
    draw(kSineMinusOne + 3.14159265f);
    EXPECT_EQ(row_level(0), 200);
    EXPECT_LE(row_level(16), 5);
}

// A phase that is not finite gives the offset INT_MIN through the one
// truncation helper, so that nothing of the picture is added.
TEST(WavePicture, APhaseThatIsNotFiniteAddsNothing) {
    static FrameBuffer picture;
    for (int i = 0; i < kFrameBytes; ++i) frame_bytes(picture)[i] = static_cast<std::uint8_t>(i * 13 + i / 1280);
    for (const float phase : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        for (int i = 0; i < kFrameBytes; ++i) frame_bytes(g_frame)[i] = static_cast<std::uint8_t>(i * 5 + 3);
        const std::vector<std::uint8_t> frame(frame_bytes(g_frame), frame_bytes(g_frame) + kFrameBytes);
        add_wave_picture(picture.pixels, phase);
        EXPECT_EQ(std::memcmp(frame.data(), frame_bytes(g_frame), kFrameBytes), 0) << phase;
    }
}

// ---- the frame and its trail -------------------------------------------------------

class Scene8Frame : public ::testing::Test {
protected:
    void SetUp() override {
        g_music_pos = 28;
        g_music_row = 0;
        // What scene 7 left on the screen: every byte its own value.
        for (int i = 0; i < kFrameBytes; ++i) frame_bytes(g_frame)[i] = static_cast<std::uint8_t>(i * 7 + i / 1280);
        std::memcpy(scene7_last.data(), frame_bytes(g_frame), kFrameBytes);
        scene8_setup();
        // The drawing before the trail, for the same state.
        draw_tower_on_black();
        add_wave_picture(g_texture, g_scene8.wave_phase);
        std::memcpy(drawing.data(), frame_bytes(g_frame), kFrameBytes);
    }
    std::vector<std::uint8_t> scene7_last = std::vector<std::uint8_t>(kFrameBytes);
    std::vector<std::uint8_t> drawing = std::vector<std::uint8_t>(kFrameBytes);
};

TEST_F(Scene8Frame, SetUpKeepsScene7sFrameAsTheTrailAndSetsTheCamera) {
    EXPECT_EQ(std::memcmp(frame_bytes(g_prev_frame), scene7_last.data(), kFrameBytes), 0);
    EXPECT_EQ(g_view_dist, 280.0f);
    EXPECT_EQ(g_fov, 1.0471975803375244f);
    EXPECT_EQ(g_scene8.orbit, 0.0f);
    EXPECT_EQ(g_scene8.fade_out, 0);
    // The picture is decoded: its title is neither black nor one colour.
    const std::set<std::uint32_t> colours(g_texture, g_texture + kFramePixels);
    EXPECT_GT(colours.size(), 8u);
}

TEST_F(Scene8Frame, TheFirstFrameIsTheDrawingAveragedWithScene7sLastAndTheTrailHalves) {
    scene8_draw();
    std::vector<std::uint8_t> first(kFrameBytes);
    for (int i = 0; i < kFrameBytes; ++i) {
        const int expected = (drawing[i] + scene7_last[i]) / 2;
        ASSERT_EQ(frame_bytes(g_frame)[i], expected) << "byte " << i;
        first[i] = static_cast<std::uint8_t>(expected);
    }
    EXPECT_EQ(std::memcmp(frame_bytes(g_prev_frame), frame_bytes(g_frame), kFrameBytes), 0);
    // The same drawing again: scene 7's part is down to a quarter.
    scene8_draw();
    for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(frame_bytes(g_frame)[i], (drawing[i] + first[i]) / 2) << i;
}

TEST_F(Scene8Frame, TheDarkeningFromPosition29IsShownButNotFedBackIntoTheTrail) {
    const struct {
        std::uint32_t position;
        int fade_out, expected_darkening;
    } cases[] = {{28, 0, 0}, {28, 90, 0}, {29, 0, 0}, {29, 90, 90}, {29, 255, 255}};
    for (const auto& c : cases) {
        std::memcpy(frame_bytes(g_prev_frame), scene7_last.data(), kFrameBytes);
        g_music_pos = c.position;
        g_scene8.fade_out = c.fade_out;
        scene8_draw();
        for (int i = 0; i < kFrameBytes; ++i) {
            const int blended = (drawing[i] + scene7_last[i]) / 2;
            ASSERT_EQ(frame_bytes(g_prev_frame)[i], blended) << c.position << " " << c.fade_out << " byte " << i;
            ASSERT_EQ(frame_bytes(g_frame)[i], std::max(0, blended - c.expected_darkening))
                << c.position << " " << c.fade_out << " byte " << i;
        }
    }
}

// The picture is added, blended, saved and darkened in one pass; the plain
// steps one after another, at every kind of phase and with and without the
// darkening, give the same frame and trail.
TEST_F(Scene8Frame, OnePassGivesWhatThePlainStepsGiveAtEveryPhase) {
    const float phases[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(), 1.0e30f, std::numeric_limits<float>::denorm_min(),
                            kSineMinusOne, 0.0f, 2.5f};
    static FrameBuffer picture;
    for (int i = 0; i < kFramePixels; ++i) picture.pixels[i] = static_cast<std::uint32_t>(i) * 2654435761u;
    for (const float phase : phases) {
        for (const int darkening : {0, 90, 255}) {
            std::memcpy(frame_bytes(g_frame), drawing.data(), kFrameBytes);
            std::memcpy(frame_bytes(g_prev_frame), scene7_last.data(), kFrameBytes);
            add_wave_picture(picture.pixels, phase);
            blend_with_prev();
            save_prev_frame();
            fade_buffer(darkening, g_frame.pixels);
            const std::vector<std::uint8_t> frame(frame_bytes(g_frame), frame_bytes(g_frame) + kFrameBytes);
            const std::vector<std::uint8_t> trail(frame_bytes(g_prev_frame), frame_bytes(g_prev_frame) + kFrameBytes);

            std::memcpy(frame_bytes(g_frame), drawing.data(), kFrameBytes);
            std::memcpy(frame_bytes(g_prev_frame), scene7_last.data(), kFrameBytes);
            add_wave_picture_to_trail(picture.pixels, phase, darkening);
            ASSERT_EQ(std::memcmp(frame.data(), frame_bytes(g_frame), kFrameBytes), 0) << phase << " " << darkening;
            ASSERT_EQ(std::memcmp(trail.data(), frame_bytes(g_prev_frame), kFrameBytes), 0) << phase << " " << darkening;
        }
    }
}

// ---- per-tick update and end ---------------------------------------------------------

TEST(Scene8Update, TheDarkeningCountsOnlyDuringPosition29AndStopsAt255) {
    scene8_setup();
    g_music_pos = 28;
    for (int i = 0; i < 300; ++i) scene8_per_tick();
    EXPECT_EQ(g_scene8.fade_out, 0);
    g_music_pos = 29;
    for (int i = 0; i < 10; ++i) scene8_per_tick();
    EXPECT_EQ(g_scene8.fade_out, 10);
    for (int i = 0; i < 300; ++i) scene8_per_tick();
    EXPECT_EQ(g_scene8.fade_out, 255);
}

TEST(Scene8Update, EachAngleMovesByItsOwnStep) {
    scene8_setup();
    const Scene8State before = g_scene8;
    scene8_per_tick();
    EXPECT_EQ(g_scene8.orbit, static_cast<float>(before.orbit + 0.002));
    EXPECT_EQ(g_scene8.wobble_y, static_cast<float>(before.wobble_y + 0.004));
    EXPECT_EQ(g_scene8.spread_angle, static_cast<float>(before.spread_angle + 0.007));
    EXPECT_EQ(g_scene8.wave_phase, static_cast<float>(before.wave_phase + 0.007));
    // The tower starts closed.
    EXPECT_FLOAT_EQ(tower_spacing(before.spread_angle), 50.0f);
}

TEST(Scene8End, EndsAtRow50OfPosition29) {
    const struct {
        std::uint32_t position, row;
        bool ended;
    } cases[] = {{28, 0, false}, {28, 63, false}, {29, 0, false}, {29, 49, false}, {29, 50, true}, {29, 63, true}};
    for (const auto& c : cases) {
        g_music_pos = c.position;
        g_music_row = c.row;
        EXPECT_EQ(scene8_ended(), c.ended) << c.position << " row " << c.row;
    }
}

}  // namespace
