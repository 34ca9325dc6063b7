// The sprite and flare adds work on mapped copies 8 pixels at a time with a
// per-pixel tail; here they are held to their plain forms on random pictures
// and depths, at corners that cut the square at every edge and at none, so
// every split between vector steps and tail is taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scene2_internal.h"
#include "scenes/sprites_internal.h"
#include "tests/scenes/frame_probe.h"
#include "tests/support/xorshift.h"

namespace {

// The two steps the scenes take: the mapping, then the add at one corner.
template <void (*kMap)(MappedSprite*)>
void mapped_sprite(int x, int y, float depth) {
    static MappedSprite sprite;
    kMap(&sprite);
    add_mapped_sprite(sprite, x, y, depth);
}
template <void (*kMap)(MappedFlare*)>
void mapped_flare(int x, int y, float) {
    MappedFlare flare;
    kMap(&flare);
    add_mapped_flare(flare, x, y);
}
template <void (*kAdd)(int, int)>
void flare_at(int x, int y, float) {
    kAdd(x, y);
}

struct Glow {
    const char* name;
    void (*plain)(int x, int y, float depth);
    void (*fast)(int x, int y, float depth);
};

const Glow kGlows[] = {
    {"sprite bgr", add_sprite_bgr, mapped_sprite<map_sprite_bgr>},
    {"sprite rgb", add_sprite_rgb, mapped_sprite<map_sprite_rgb>},
    {"sprite grb", add_sprite_grb, mapped_sprite<map_sprite_grb>},
    {"flare bgr", flare_at<add_flare_bgr>, mapped_flare<map_flare_bgr>},
    {"flare grb", flare_at<add_flare_grb>, mapped_flare<map_flare_grb>},
};

// Random bytes everywhere, and depths from a few values so that ties with the
// sprite's depth, zeros and NaNs all occur.
void fill_random(Xorshift32& random) {
    for (auto& p : g_frame.pixels) p = random.next();
    for (auto& p : g_sprite) p = random.next();
    for (auto& b : g_flare) b = static_cast<std::uint8_t>(random.next());
    const float depths[] = {0.0f, 0.01f, 0.02f, 0.03f, std::nanf(""), -1.0f};
    for (auto& z : g_zbuffer) z = depths[random.next() % 6];
}

struct Place {
    int x, y;
};

std::vector<Place> places(Xorshift32& random) {
    std::vector<Place> list = {
        {0, 0},       {-1, -1},   {-63, -63}, {-64, 0},    {319, 199}, {320, 200}, {256, 136},
        {257, 137},   {255, 10},  {-7, 50},   {-8, 50},    {-9, 50},   {313, 20},  {312, 20},
        {311, 20},    {100, -3},  {100, 197}, {INT_MIN, 0}, {0, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX},
        {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX},
    };
    for (int i = 0; i < 40; ++i)
        list.push_back({static_cast<int>(random.next() % 420) - 70, static_cast<int>(random.next() % 300) - 70});
    return list;
}

TEST(FastGlows, EachAddMatchesItsPlainFormAtEveryCut) {
    Xorshift32 random{2463534242u};
    for (const Glow& g : kGlows) {
        for (const Place& at : places(random)) {
            fill_random(random);
            const auto expected = frame_drawn_by([&] { g.plain(at.x, at.y, 0.02f); });
            g.fast(at.x, at.y, 0.02f);
            ASSERT_EQ(0, std::memcmp(expected.data(), frame_bytes(g_frame), kFrameBytes))
                << g.name << " at " << at.x << ", " << at.y;
        }
    }
}

// A mapping fills its whole record, in the plain build as in any other: each
// pixel the source bytes its channels name with a zero fourth byte, and each
// sprite row's stretch [first_pixel, end_pixel) covering every pixel that is
// not black, in whole blocks of eight. The records start as garbage, and
// some sprite rows are black in part or whole.
TEST(FastGlows, AMappingFillsItsWholeRecord) {
    Xorshift32 random{88172645u};
    fill_random(random);
    for (int r = 0; r < kSpriteSide; r += 5) {
        const int black_from = r % 3 == 0 ? 0 : static_cast<int>(random.next() % kSpriteSide);
        std::fill(g_sprite + r * kSpriteSide + black_from, g_sprite + (r + 1) * kSpriteSide, 0u);
    }
    const auto mapped = [](const GlowChannels& ch, const std::uint8_t* in) {
        return std::uint32_t{in[ch.to_blue]} | std::uint32_t{in[ch.to_green]} << 8 | std::uint32_t{in[ch.to_red]} << 16;
    };
    for (void (*map)(MappedSprite*) : {map_sprite_bgr, map_sprite_rgb, map_sprite_grb}) {
        static MappedSprite sprite;
        std::memset(&sprite, 0xAB, sizeof sprite);
        map(&sprite);
        const auto* source = reinterpret_cast<const std::uint8_t*>(g_sprite);
        for (int r = 0; r < kSpriteSide; ++r) {
            const int first = sprite.first_pixel[r], end = sprite.end_pixel[r];
            ASSERT_TRUE(first % 8 == 0 && end % 8 == 0 && first <= end && end <= kSpriteSide) << r;
            for (int c = 0; c < kSpriteSide; ++c) {
                const int i = r * kSpriteSide + c;
                const std::uint32_t expected = mapped(sprite.channels, source + 4 * i);
                if (c >= first && c < end) ASSERT_EQ(sprite.pixels[i], expected) << r << ", " << c;
                else ASSERT_EQ(expected, 0u) << "row " << r << " stretch misses column " << c;
            }
        }
    }
    for (void (*map)(MappedFlare*) : {map_flare_bgr, map_flare_grb}) {
        MappedFlare flare;
        std::memset(&flare, 0xAB, sizeof flare);
        map(&flare);
        for (int k = 0; k < kFlareDrawn; ++k)
            for (int c = 0; c < kFlareDrawn; ++c)
                ASSERT_EQ(flare.rows[k][c], mapped(flare.channels, g_flare + 4 * (2 * k * kFlareSide + 2 * c)))
                    << k << ", " << c;
    }
}

// A sprite at depth NaN passes nowhere; at +infinity everywhere but on NaNs.
TEST(FastGlows, SpriteDepthsOutsideTheUsualRange) {
    Xorshift32 random{2463534242u};
    for (const float depth : {std::nanf(""), INFINITY, -INFINITY, 0.0f}) {
        fill_random(random);
        const auto expected = frame_drawn_by([&] { kGlows[0].plain(30, 40, depth); });
        kGlows[0].fast(30, 40, depth);
        ASSERT_EQ(0, std::memcmp(expected.data(), frame_bytes(g_frame), kFrameBytes)) << depth;
    }
}

// The band adds whole runs of strip columns; the plain form steps one column
// at a time. Every phase, with rows cut at the top and bottom.
TEST(FastGlows, TheStripBandMatchesItsPlainForm) {
    Xorshift32 random{2463534242u};
    for (const int row : {-13, -5, 0, 93, 186, 199, 200}) {
        for (int phase = 0; phase < 256; phase += 7) {
            fill_random(random);
            for (auto& p : g_prev_frame.pixels) p = random.next();
            const auto expected = frame_drawn_by([&] { add_strip_band_plain(static_cast<std::uint8_t>(phase), row); });
            add_strip_band(static_cast<std::uint8_t>(phase), row);
            ASSERT_EQ(0, std::memcmp(expected.data(), frame_bytes(g_frame), kFrameBytes)) << phase << " " << row;
        }
    }
}

// The flare spheres project eight points at a time; the plain form one after
// another. Points in front and behind, at the limit z = 1 - d and just in
// front of it, far off the screen and not finite.
TEST(FastGlows, TheFlareSpheresMatchTheirPlainForm) {
    const struct {
        const char* name;
        void (*draw)();
        void (*map)(MappedFlare*);
    } spheres[] = {{"bgr", draw_flares_bgr, map_flare_bgr}, {"grb", draw_flares_grb, map_flare_grb}};
    const float inf = INFINITY, nan = std::nanf("");
    const Vec3 edges[] = {{0.0f, 0.0f, -79.0f}, {5.0f, 5.0f, -78.99f}, {1.0e30f, 0.0f, -78.5f}, {0.0f, -1.0e30f, 0.0f},
                          {nan, 0.0f, 0.0f},     {0.0f, 0.0f, nan},      {inf, 0.0f, 0.0f},       {0.0f, 0.0f, inf},
                          {-inf, 3.0f, 0.0f},    {190.0f, 0.0f, 10.0f},  {-170.0f, 0.0f, 10.0f},  {0.0f, 120.0f, 10.0f}};
    Xorshift32 random{2463534242u};
    g_view_dist = 80.0f;
    for (const auto& sphere : spheres) {
        for (int round = 0; round < 4; ++round) {
            fill_random(random);
            for (Vec3& v : g_sphere_turned)
                v = {random.between(-150.0f, 150.0f), random.between(-150.0f, 150.0f), random.between(-100.0f, 200.0f)};
            std::copy(std::begin(edges), std::end(edges), g_sphere_turned + 100 * round);
            MappedFlare flare;
            sphere.map(&flare);
            const auto expected = frame_drawn_by([&] { draw_flares_plain(flare); });
            sphere.draw();
            ASSERT_EQ(0, std::memcmp(expected.data(), frame_bytes(g_frame), kFrameBytes)) << sphere.name << " " << round;
        }
    }
}

}  // namespace
