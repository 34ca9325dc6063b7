// The cell grid on the screen: each 80x50 cell value (a grey level 0..15)
// becomes a 4x4 pattern of black and white pixels whose white count grows
// with the level; and the whole-grid and whole-frame steps that the dithered
// scenes (4, 5 and 7) put around it.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "simd/lanes.h"
#include "image/image.h"
#include "simd/cpu_clones.h"
#include "scenes/dither_grid.h"

// Bound to the embedded bytes themselves: a table of another size does not compile.
const std::uint8_t (&g_dither_glyphs)[kDitherGlyphBytes] = g_asset_dither_glyphs_bin;

namespace {

constexpr std::uint32_t kColourMask = 0x00FFFFFFu;  // blue, green, red of a pixel word
constexpr std::uint32_t kFourthByte = 0xFF000000u;

// A glyph covers two cells side by side, 8 pixels by 4.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphRows = 4;
constexpr int kGlyphCount = 256;
static_assert(kGlyphRows * kGlyphCount == kDitherGlyphBytes);
static_assert(kCellColumns * kGlyphWidth / 2 == kFrameWidth && kCellRows * kGlyphRows == kFrameHeight);

// Eight pixel words at a time: one glyph row, or eight pixels of a frame row.
static_assert(kGlyphWidth == kLanes && kFramePixels % kLanes == 0);

// The eight pixels of one glyph row for each bit pattern: bit 7 is the
// leftmost pixel; a set bit is white (kColourMask), a clear one black.
using GlyphRow = std::array<std::uint32_t, kGlyphWidth>;
constexpr std::array<GlyphRow, 256> make_glyph_rows() {
    std::array<GlyphRow, 256> rows{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int p = 0; p < kGlyphWidth; ++p) rows[bits][p] = (bits >> (7 - p) & 1) != 0 ? kColourMask : 0u;
    }
    return rows;
}
constexpr std::array<GlyphRow, 256> kGlyphRowPixels = make_glyph_rows();

}  // namespace

// Per pixel: the picture's blue, green and red replace the frame's when any
// of the three is above kOverlayDark. Eight pixels at once: the bytes above
// the threshold, then the pixels with such a byte among their colour bytes.
[[gnu::always_inline]] inline void bright_pixels(const Words8& picture, Words8& bright) {
    const auto above = reinterpret_cast<Words8>(reinterpret_cast<Bytes32>(picture) > kOverlayDark);
    bright = reinterpret_cast<Words8>((above & kColourMask) != 0);
}

// f's colour bytes become the picture's where it is bright.
[[gnu::always_inline]] inline void overlay_lanes(Words8& f, const Words8& picture) {
    Words8 bright;
    bright_pixels(picture, bright);
    f = bright ? (f & kFourthByte) | (picture & kColourMask) : f;
}

// Each glyph row goes out as one 8-pixel word from kGlyphRowPixels; the
// fourth byte of every frame pixel stays. With a picture, it is laid over
// each word before the word is stored.
RETRACE_CPU_CLONES static void expand_cells(const std::uint32_t* picture) {
    for (int i = 0; i < kCellRows; ++i) {
        // The glyph of each cell pair, then the frame rows it covers, left to right.
        const std::uint8_t* cells = g_cell_shade + i * kCellColumns;
        int glyph_of_pair[kCellColumns / 2];
        for (int j = 0; j < kCellColumns / 2; ++j) {
            const int left = cells[2 * j], right = cells[2 * j + 1];
            // A level above 15 would pick a glyph outside the table.
            assert(left <= kTopLevel && right <= kTopLevel);
            glyph_of_pair[j] = left + 16 * right;
        }
        for (int l = 0; l < kGlyphRows; ++l) {
            const std::uint8_t* glyph_rows = g_dither_glyphs + kGlyphCount * l;
            const int row_start = (kGlyphRows * i + l) * kFrameWidth;
            for (int j = 0; j < kCellColumns / 2; ++j) {
                const int at = row_start + kGlyphWidth * j;
                Words8 f, glyph;
                std::memcpy(&f, g_frame.pixels + at, sizeof f);
                std::memcpy(&glyph, kGlyphRowPixels[glyph_rows[glyph_of_pair[j]]].data(), sizeof glyph);
                if (picture) {
                    Words8 over, bright;
                    std::memcpy(&over, picture + at, sizeof over);
                    bright_pixels(over, bright);
                    glyph = bright ? over & kColourMask : glyph;
                }
                f = (f & kFourthByte) | glyph;
                std::memcpy(g_frame.pixels + at, &f, sizeof f);
            }
        }
    }
}

void expand_cells_dithered() { expand_cells(nullptr); }

void expand_cells_under_picture() { expand_cells(g_texture); }

RETRACE_CPU_CLONES void overlay_picture() {
    for (int i = 0; i < kFramePixels; i += kLanes) {
        Words8 picture, f;
        std::memcpy(&picture, g_texture + i, sizeof picture);
        std::memcpy(&f, g_frame.pixels + i, sizeof f);
        overlay_lanes(f, picture);
        std::memcpy(g_frame.pixels + i, &f, sizeof f);
    }
}

void darken_cells(int amount) {
    // Raising a level could take it past 15; no caller does.
    assert(amount >= 0);
    for (std::uint8_t& cell : g_cell_shade) {
        const int value = cell - amount;
        cell = static_cast<std::uint8_t>(value < 0 ? 0 : value);
    }
}

void clear_cell_grid() {
    for (std::uint8_t& cell : g_cell_shade) cell = 0;
    for (float& depth : g_cell_depth) depth = 0.0f;
}

void clear_top_cell_row() {
    for (int c = 0; c < kCellColumns; ++c) g_cell_shade[c] = 0;
}
