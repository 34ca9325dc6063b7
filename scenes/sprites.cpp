// The additive glows: scene 1's and 3's 64x64 sprites, added into g_frame
// behind a depth test, and scene 2's 8x8 flares, added without one; each with
// one of the channel mappings. The size never changes with depth; only the
// depth test and the screen edges cut the square.
//
// The plain rule for one pixel: frame blue, green and red each plus the
// source byte the mapping sends there, with saturation, the fourth byte
// kept. add_sprite_plain and add_flare_plain state it one pixel after
// another. Their fast twins map the sprite or flare once, its bytes moved to
// where they are added, and add the mapped pixels 8 at a time; a build with
// RETRACE_PLAIN runs the plain forms in their place.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/sprites_internal.h"
#include "simd/lanes.h"
#include "simd/cpu_clones.h"

std::uint8_t g_flare[kFlareSide * kFlareSide * 4];

namespace {

// Frame blue, green and red get source bytes kToBlue, kToGreen, kToRed (0
// blue, 1 green, 2 red); the frame's fourth byte stays.
template <int kToBlue, int kToGreen, int kToRed>
struct Mapping {
    static constexpr GlowChannels kChannels{kToBlue, kToGreen, kToRed};

    // Source pixels with their bytes moved to where they are added, and a zero
    // fourth byte, which leaves the frame's as it is: one byte shuffle within
    // each pixel. (In place: vectors are never passed by value, whose
    // registers differ between the clones.)
    static void map_bytes(Words8& in) {
        constexpr int b = kToBlue, g = kToGreen, r = kToRed;
        const auto bytes = reinterpret_cast<Bytes32>(in);
        const Bytes32 moved = __builtin_shufflevector(
            bytes, bytes, b, g, r, 3, 4 + b, 4 + g, 4 + r, 7, 8 + b, 8 + g, 8 + r, 11, 12 + b, 12 + g, 12 + r, 15,
            16 + b, 16 + g, 16 + r, 19, 20 + b, 20 + g, 20 + r, 23, 24 + b, 24 + g, 24 + r, 27, 28 + b, 28 + g,
            28 + r, 31);
        in = reinterpret_cast<Words8>(moved) & 0x00FFFFFFu;
    }
};

// ---- the plain forms --------------------------------------------------------------

// The frame pixel at screen column x, row y, or -1 off the screen (64-bit, so
// that a corner near the int range cannot overflow).
int frame_pixel(std::int64_t x, std::int64_t y) {
    const bool on_screen = x >= 0 && x < kFrameWidth && y >= 0 && y < kFrameHeight;
    return on_screen ? static_cast<int>(y * kFrameWidth + x) : -1;
}

// The plain rule for one pixel: the source bytes that from sends to frame
// blue, green and red, each added with saturation; the fourth byte stays.
void add_pixel(const GlowChannels& from, std::uint8_t* out, const std::uint8_t* in) {
    out[0] = add_saturated(out[0], in[from.to_blue]);
    out[1] = add_saturated(out[1], in[from.to_green]);
    out[2] = add_saturated(out[2], in[from.to_red]);
}

// Sprite pixel (r, c) onto screen pixel (x + c, y + r), where that lies on the
// screen and g_zbuffer holds at most depth there.
void add_sprite_plain(const GlowChannels& from, int x, int y, float depth) {
    const auto* sprite = reinterpret_cast<const std::uint8_t*>(g_sprite);
    for (int r = 0; r < kSpriteSide; ++r) {
        for (int c = 0; c < kSpriteSide; ++c) {
            const int pixel = frame_pixel(std::int64_t{x} + c, std::int64_t{y} + r);
            if (pixel >= 0 && g_zbuffer[pixel] <= depth)
                add_pixel(from, frame_bytes(g_frame) + 4 * pixel, sprite + 4 * (r * kSpriteSide + c));
        }
    }
}

// Texel (2k, 2c) of g_flare onto screen pixel (x + c, y + k), where that lies
// on the screen.
void add_flare_plain(const GlowChannels& from, int x, int y) {
    for (int k = 0; k < kFlareDrawn; ++k) {
        for (int c = 0; c < kFlareDrawn; ++c) {
            const int pixel = frame_pixel(std::int64_t{x} + c, std::int64_t{y} + k);
            if (pixel >= 0) add_pixel(from, frame_bytes(g_frame) + 4 * pixel, g_flare + 4 * (2 * k * kFlareSide + 2 * c));
        }
    }
}

// ---- the fast forms ----------------------------------------------------------------

[[gnu::always_inline]] inline void add_lanes(std::uint8_t* out, const Words8& in) {
    Bytes32 f;
    std::memcpy(&f, out, sizeof f);
    add_saturated_lanes(f, reinterpret_cast<Bytes32>(in));
    std::memcpy(out, &f, sizeof f);
}

// One pixel of a mapped sprite or flare: each colour byte added to the
// frame's with saturation; the fourth byte (0 in the mapped pixel) stays.
[[gnu::always_inline]] inline void add_mapped_pixel(std::uint8_t* out, std::uint32_t mapped) {
    for (int b = 0; b < 3; ++b) out[b] = add_saturated(out[b], static_cast<std::uint8_t>(mapped >> 8 * b));
}

// The columns c of a square of side pixels at screen column x with 0 <= x + c
// < kFrameWidth, as first and one past the last (64-bit, so a corner near the
// int range cannot overflow); likewise for rows.
struct ScreenRange {
    int first, end;
};
[[gnu::always_inline]] inline ScreenRange on_screen(int x, int side, int screen_side) {
    const std::int64_t first = std::clamp<std::int64_t>(-std::int64_t{x}, 0, side);
    const std::int64_t end = std::clamp<std::int64_t>(screen_side - std::int64_t{x}, first, side);
    return {static_cast<int>(first), static_cast<int>(end)};
}

constexpr int kSpriteBlocks = kSpriteSide / kLanes;

// g_sprite's pixels with their bytes moved for the mapping, and each row's
// first and last blocks of eight that are not all black: the whole record in
// every build, though the plain form of the add reads g_sprite through the
// channels alone.
template <typename M>
[[gnu::always_inline]] inline void map_sprite(MappedSprite& out) {
    out.channels = M::kChannels;
    for (int r = 0; r < kSpriteSide; ++r) {
        int first = kSpriteBlocks, last = -1;
        for (int b = 0; b < kSpriteBlocks; ++b) {
            const int at = r * kSpriteSide + kLanes * b;
            Words8 in;
            std::memcpy(&in, g_sprite + at, sizeof in);
            M::map_bytes(in);
            std::memcpy(out.pixels + at, &in, sizeof in);
            std::uint64_t halves[4];
            std::memcpy(halves, &in, sizeof halves);
            if ((halves[0] | halves[1] | halves[2] | halves[3]) != 0) {
                first = std::min(first, b);
                last = b;
            }
        }
        out.first_pixel[r] = static_cast<std::uint8_t>(last < 0 ? 0 : kLanes * first);
        out.end_pixel[r] = static_cast<std::uint8_t>(kLanes * (last + 1));
    }
}

// Fast twin of add_sprite_plain: the mapped pixels 8 at a time, each lane
// passing the depth test on its own. Black pixels add nothing, so each row is
// added only between its first and last blocks that are not all black.
[[gnu::always_inline]] inline void add_sprite_fast(const MappedSprite& sprite, int x, int y, float depth) {
    std::uint8_t* frame = frame_bytes(g_frame);
    const ScreenRange rows = on_screen(y, kSpriteSide, kFrameHeight);
    const ScreenRange cols = on_screen(x, kSpriteSide, kFrameWidth);
    if (cols.first == cols.end) return;  // then x is within a square of the screen
    const Floats8 depths = Floats8{} + depth;
    for (int r = rows.first; r < rows.end; ++r) {
        const int row_start = (y + r) * kFrameWidth + x;  // may be negative; + c never is
        const int end = std::min<int>(cols.end, sprite.end_pixel[r]);
        int c = std::max<int>(cols.first, sprite.first_pixel[r]);
        for (; c + kLanes <= end; c += kLanes) {
            Words8 in;
            std::memcpy(&in, sprite.pixels + r * kSpriteSide + c, sizeof in);
            Floats8 z;
            std::memcpy(&z, g_zbuffer + (row_start + c), sizeof z);
            // Kept where the pixel passes (false for a NaN either side).
            in &= reinterpret_cast<Words8>(z <= depths);
            add_lanes(frame + 4 * (row_start + c), in);
        }
        for (; c < end; ++c) {
            const int pixel = row_start + c;
            if (!(g_zbuffer[pixel] <= depth)) continue;
            add_mapped_pixel(frame + 4 * pixel, sprite.pixels[r * kSpriteSide + c]);
        }
    }
}

static_assert(kFlareDrawn == kLanes);

// The drawn texels of g_flare, every second row and column, with their bytes
// moved for the mapping: the whole record in every build, though the plain
// form of the add reads g_flare through the channels alone.
template <typename M>
[[gnu::always_inline]] inline void map_flare(MappedFlare& out) {
    out.channels = M::kChannels;
    for (int k = 0; k < kFlareDrawn; ++k) {
        const std::uint8_t* texels = g_flare + 4 * (2 * k * kFlareSide);
        Words8 left, right;
        std::memcpy(&left, texels, sizeof left);
        std::memcpy(&right, texels + sizeof left, sizeof right);
        Words8 even = __builtin_shufflevector(left, right, 0, 2, 4, 6, 8, 10, 12, 14);
        M::map_bytes(even);
        std::memcpy(out.rows[k], &even, sizeof even);
    }
}

// Row k of the flare at corner (x, y), whole.
[[gnu::always_inline]] inline void add_flare_row(const MappedFlare& flare, int k, std::uint8_t* frame, int x, int y) {
    Words8 row;
    std::memcpy(&row, flare.rows[k], sizeof row);
    add_lanes(frame + 4 * ((y + k) * kFrameWidth + x), row);
}

// Fast twin of add_flare_plain: each mapped row of 8 pixels in one step. Rows
// that lie across the screen's left or right edge go pixel by pixel.
[[gnu::always_inline]] inline void add_flare_fast(const MappedFlare& flare, int x, int y) {
    std::uint8_t* frame = frame_bytes(g_frame);
    const ScreenRange rows = on_screen(y, kFlareDrawn, kFrameHeight);
    const ScreenRange cols = on_screen(x, kFlareDrawn, kFrameWidth);
    if (cols.first == cols.end) return;  // then x is within a square of the screen
    const bool whole_rows = cols.first == 0 && cols.end == kFlareDrawn;
    if (whole_rows && rows.first == 0 && rows.end == kFlareDrawn) {
#pragma GCC unroll 8
        for (int k = 0; k < kFlareDrawn; ++k) add_flare_row(flare, k, frame, x, y);
        return;
    }
    for (int k = rows.first; k < rows.end; ++k) {
        if (whole_rows) {
            add_flare_row(flare, k, frame, x, y);
            continue;
        }
        std::uint8_t* out = frame + 4 * ((y + k) * kFrameWidth + x);
        for (int c = cols.first; c < cols.end; ++c) add_mapped_pixel(out + 4 * c, flare.rows[k][c]);
    }
}

using Bgr = Mapping<0, 1, 2>;
using Rgb = Mapping<2, 1, 0>;
using Grb = Mapping<1, 2, 0>;

}  // namespace

void add_sprite_bgr(int x, int y, float depth) { add_sprite_plain(Bgr::kChannels, x, y, depth); }
void add_sprite_rgb(int x, int y, float depth) { add_sprite_plain(Rgb::kChannels, x, y, depth); }
void add_sprite_grb(int x, int y, float depth) { add_sprite_plain(Grb::kChannels, x, y, depth); }

RETRACE_CPU_CLONES void map_sprite_bgr(MappedSprite* sprite) { map_sprite<Bgr>(*sprite); }
RETRACE_CPU_CLONES void map_sprite_rgb(MappedSprite* sprite) { map_sprite<Rgb>(*sprite); }
RETRACE_CPU_CLONES void map_sprite_grb(MappedSprite* sprite) { map_sprite<Grb>(*sprite); }

RETRACE_CPU_CLONES void add_mapped_sprite(const MappedSprite& sprite, int x, int y, float depth) {
    if constexpr (kPlainForms)
        add_sprite_plain(sprite.channels, x, y, depth);
    else
        add_sprite_fast(sprite, x, y, depth);
}

void add_flare_bgr(int x, int y) { add_flare_plain(Bgr::kChannels, x, y); }
void add_flare_grb(int x, int y) { add_flare_plain(Grb::kChannels, x, y); }

RETRACE_CPU_CLONES void map_flare_bgr(MappedFlare* flare) { map_flare<Bgr>(*flare); }
RETRACE_CPU_CLONES void map_flare_grb(MappedFlare* flare) { map_flare<Grb>(*flare); }

RETRACE_CPU_CLONES void add_mapped_flare(const MappedFlare& flare, int x, int y) {
    if constexpr (kPlainForms)
        add_flare_plain(flare.channels, x, y);
    else
        add_flare_fast(flare, x, y);
}
