// The sprite, flare and band adds work 8 pixels at a time with a per-pixel tail; here
// they are held to the plain per-pixel rule on random pictures and depths, at
// corners that cut the square at every edge and at none, so every split
// between vector steps and tail is taken.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scene2.h"
#include "scenes/sprites.h"
#include "tests/support/xorshift.h"

namespace {

struct Glow {
    const char* name;
    void (*sprite)(int, int, float);  // null for the flares
    void (*flare)(int, int);          // null for the sprites
    int to_blue, to_green, to_red;    // source byte each frame channel gets
};

const Glow kGlows[] = {
    {"add_sprite_bgr", add_sprite_bgr, nullptr, 0, 1, 2},
    {"add_sprite_rgb", add_sprite_rgb, nullptr, 2, 1, 0},
    {"add_sprite_grb", add_sprite_grb, nullptr, 1, 2, 0},
    {"add_flare_bgr", nullptr, add_flare_bgr, 0, 1, 2},
    {"add_flare_grb", nullptr, add_flare_grb, 1, 2, 0},
};

std::uint8_t plain_add(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::min(255, a + b)); }

// The plain rule into a copy of the frame: every pixel of the square that lies
// on the screen and (sprites only) where the depth buffer holds at most depth.
void plain_glow(const Glow& g, std::uint8_t* frame, int x, int y, float depth) {
    const bool sprite = g.sprite != nullptr;
    const int side = sprite ? kSpriteSide : kFlareSide / 2;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            const std::int64_t row = std::int64_t{y} + r, col = std::int64_t{x} + c;
            if (row < 0 || row >= kFrameHeight || col < 0 || col >= kFrameWidth) continue;
            const auto pixel = static_cast<int>(row * kFrameWidth + col);
            if (sprite && !(g_zbuffer[pixel] <= depth)) continue;
            const std::uint8_t* in = sprite ? reinterpret_cast<const std::uint8_t*>(g_sprite) + 4 * (r * kSpriteSide + c)
                                            : g_flare + 4 * (2 * r * kFlareSide + 2 * c);
            std::uint8_t* out = frame + 4 * pixel;
            out[0] = plain_add(out[0], in[g.to_blue]);
            out[1] = plain_add(out[1], in[g.to_green]);
            out[2] = plain_add(out[2], in[g.to_red]);
        }
    }
}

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

TEST(FastGlows, EachAddMatchesThePlainRuleAtEveryCut) {
    Xorshift32 random{2463534242u};
    for (const Glow& g : kGlows) {
        for (const Place& at : places(random)) {
            fill_random(random);
            std::vector<std::uint8_t> expected(frame_bytes(g_frame), frame_bytes(g_frame) + kFrameBytes);
            plain_glow(g, expected.data(), at.x, at.y, 0.02f);
            if (g.sprite != nullptr)
                g.sprite(at.x, at.y, 0.02f);
            else
                g.flare(at.x, at.y);
            ASSERT_EQ(0, std::memcmp(expected.data(), frame_bytes(g_frame), kFrameBytes))
                << g.name << " at " << at.x << ", " << at.y;
        }
    }
}

// A sprite at depth NaN passes nowhere; at +infinity everywhere but on NaNs.
TEST(FastGlows, SpriteDepthsOutsideTheUsualRange) {
    Xorshift32 random{2463534242u};
    for (const float depth : {std::nanf(""), INFINITY, -INFINITY, 0.0f}) {
        fill_random(random);
        std::vector<std::uint8_t> expected(frame_bytes(g_frame), frame_bytes(g_frame) + kFrameBytes);
        plain_glow(kGlows[0], expected.data(), 30, 40, depth);
        add_sprite_bgr(30, 40, depth);
        ASSERT_EQ(0, std::memcmp(expected.data(), frame_bytes(g_frame), kFrameBytes)) << depth;
    }
}

// The band adds whole runs of strip columns; the plain rule steps one column
// at a time. Every phase, with rows cut at the top and bottom.
TEST(FastGlows, TheStripBandMatchesThePlainRule) {
    Xorshift32 random{2463534242u};
    constexpr int kStripWidth = 256, kBandRows = 14;
    for (const int row : {-13, -5, 0, 93, 186, 199, 200}) {
        for (int phase = 0; phase < 256; phase += 7) {
            fill_random(random);
            for (auto& p : g_prev_frame.pixels) p = random.next();
            std::vector<std::uint8_t> expected(frame_bytes(g_frame), frame_bytes(g_frame) + kFrameBytes);
            const std::uint8_t* strip = frame_bytes(g_prev_frame);
            for (int r = 0; r < kBandRows; ++r) {
                if (row + r < 0 || row + r >= kFrameHeight) continue;
                auto t = static_cast<std::uint8_t>(phase);
                for (int c = 0; c < kFrameWidth; ++c) {
                    ++t;
                    if (t > 249) t = 0;
                    for (int b = 0; b < 3; ++b) {
                        std::uint8_t& out = expected[static_cast<std::size_t>(4 * ((row + r) * kFrameWidth + c) + b)];
                        out = plain_add(out, strip[4 * (r * kStripWidth + t) + b]);
                    }
                }
            }
            add_strip_band(static_cast<std::uint8_t>(phase), row);
            ASSERT_EQ(0, std::memcmp(expected.data(), frame_bytes(g_frame), kFrameBytes)) << phase << " " << row;
        }
    }
}

}  // namespace
