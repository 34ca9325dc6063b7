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
#include "scenes/dither_grid_internal.h"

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

// The plain forms, one pixel after another.

void expand_cells_dithered_plain() {
    for (int i = 0; i < kCellRows; ++i) {
        for (int j = 0; j < kCellColumns / 2; ++j) {
            const int left = g_cell_shade[i * kCellColumns + 2 * j];
            const int right = g_cell_shade[i * kCellColumns + 2 * j + 1];
            // A level above 15 would pick a glyph outside the table.
            assert(left <= kTopLevel && right <= kTopLevel);
            for (int l = 0; l < kGlyphRows; ++l) {
                const int bits = g_dither_glyphs[kGlyphCount * l + left + 16 * right];
                for (int p = 0; p < kGlyphWidth; ++p) {
                    const int x = kGlyphWidth * j + p, y = kGlyphRows * i + l;
                    std::uint8_t* out = frame_bytes(g_frame) + 4 * (y * kFrameWidth + x);
                    out[0] = out[1] = out[2] = (bits >> (7 - p) & 1) != 0 ? 255 : 0;
                }
            }
        }
    }
}

void overlay_picture() {
    const auto* picture = reinterpret_cast<const std::uint8_t*>(g_texture);
    for (int i = 0; i < kFramePixels; ++i) {
        const std::uint8_t* in = picture + 4 * i;
        if (in[0] > kOverlayDark || in[1] > kOverlayDark || in[2] > kOverlayDark)
            std::memcpy(frame_bytes(g_frame) + 4 * i, in, 3);
    }
}

// The picture's pixels that have a colour byte above kOverlayDark, eight at
// once: the bytes above the threshold, then the pixels with such a byte among
// their colour bytes.
[[gnu::always_inline]] inline void bright_pixels(const Words8& picture, Words8& bright) {
    const auto above = reinterpret_cast<Words8>(reinterpret_cast<Bytes32>(picture) > kOverlayDark);
    bright = reinterpret_cast<Words8>((above & kColourMask) != 0);
}

// Fast twin of expand_cells_dithered_plain and, with a picture, of it followed
// by overlay_picture: each glyph row goes out as one 8-pixel word from
// kGlyphRowPixels, with the picture laid over the word before it is stored;
// the fourth byte of every frame pixel stays.
RETRACE_CPU_CLONES static void expand_cells_fast(const std::uint32_t* picture) {
    for (int i = 0; i < kCellRows; ++i) {
        // The glyph of each cell pair, then the frame rows it covers, left to right.
        const std::uint8_t* cells = g_cell_shade + i * kCellColumns;
        int glyph_of_pair[kCellColumns / 2];
        for (int j = 0; j < kCellColumns / 2; ++j) {
            const int left = cells[2 * j], right = cells[2 * j + 1];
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

void expand_cells_dithered() {
    if constexpr (kPlainForms)
        expand_cells_dithered_plain();
    else
        expand_cells_fast(nullptr);
}

void expand_cells_under_picture() {
    if constexpr (kPlainForms) {
        expand_cells_dithered_plain();
        overlay_picture();
    } else {
        expand_cells_fast(g_texture);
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
