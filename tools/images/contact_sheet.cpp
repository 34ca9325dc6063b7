// Writes one PNG with every embedded picture as the demo shows it: decoded by
// the demo's own decoders, and composed the way its scene uses it (the bands
// added over the backdrop with the title, the overlays over a dither, the seam
// splitting colour from dither, the credits added over a shaded tower colour).
//
// usage: contact_sheet OUT.png

#include "embedded_assets.h"
#include "image/image.h"
#include "tools/images/image_gen.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds a grid of labelled tiles in g_sheet and writes it out as a PNG. main decodes each
// embedded file, combines the layers as 0xRRGGBB pixels, and gives the result to place and label
// under a tile number that counts from left to right and then down. The PCX decodes share the
// global index buffer g_pcx_pixels, so each one replaces the indices of the one before. The exit
// code is 2 for wrong usage and 1 if the PNG cannot be written.
constexpr int kTileW = 330, kTileH = 286, kColumns = 4, kRows = 4;
constexpr int kSheetW = kTileW * kColumns, kSheetH = kTileH * kRows;

// The dark grey shows wherever no tile is drawn, including the last two places of the grid.
std::vector<std::uint32_t> g_sheet(std::size_t(kSheetW) * kSheetH, 0xFF202020u);

// The cast keeps the low eight bits: shift 16 gives red, 8 green and 0 blue.
std::uint8_t channel(std::uint32_t p, int shift) { return std::uint8_t(p >> shift); }

// Copies width x height pixels into tile (col, row) at offset (x, y).
void place(int tile, const std::uint32_t* px, int width, int height, int x = 0, int y = 0) {
    // Tile 6 is column 2, row 1, so it starts at (665, 291). Nothing is clipped: with the margin
    // of 5, a picture may be 256 rows high and still end above the label at row 262.
    const int ox = (tile % kColumns) * kTileW + 5 + x, oy = (tile / kColumns) * kTileH + 5 + y;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) g_sheet[std::size_t((oy + r) * kSheetW + ox + c)] = px[r * width + c] | 0xFF000000u;
}

// Draws the text into a mask as wide as the tile and then copies the whole strip, so it covers
// anything already there.
void label(int tile, const std::string& text) {
    Mask m = make_mask(kTileW, 20);
    draw_text(m, text, 5.0f, 6.0f, 1.5f, 0.7f);
    const int ox = (tile % kColumns) * kTileW, oy = (tile / kColumns) * kTileH + 262;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < kTileW; ++x) {
            // Coverage 0 gives 0x20, the sheet's own grey, so the strip has no visible border;
            // full coverage gives 232.
            const auto v = std::uint32_t(m.cover[std::size_t(y * kTileW + x)] * 200.0f) + 0x20;
            g_sheet[std::size_t((oy + y) * kSheetW + ox + x)] = 0xFF000000u | v << 16 | v << 8 | v;
        }
}

std::vector<std::uint32_t> pcx(const std::uint8_t* file, std::size_t size, int width, int height) {
    std::vector<std::uint32_t> out(std::size_t(width * height), 0);
    // Leaves palette indices in the shared buffer. They have to be expanded before another decode
    // replaces them.
    decode_pcx(width, height, file, g_pcx_pixels, size);
    expand_palette(g_pcx_pixels, out.data(), width * height);
    return out;
}

std::vector<std::uint32_t> bmp(const std::uint8_t* file, std::size_t size, int width, int height) {
    std::vector<std::uint32_t> out(std::size_t(width * height), 0);
    load_bmp24(file, out.data(), width, height, size);
    return out;
}

// Adds each channel by itself and stops at 255, so 200 + 100 does not carry into the next channel.
// The top byte of the result is zero.
std::uint32_t add_sat(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) out |= std::uint32_t(std::min(255, channel(a, s) + channel(b, s))) << s;
    return out;
}

// The dither of the demo's cell scenes: a lit ball from the grey map in an
// 80 x 50 grid, expanded through the glyph table (as the scenes do it).
std::vector<std::uint32_t> dither_backdrop() {
    std::uint8_t cells[4000] = {};
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 79; ++c) {
            const int dx = c - 39, dy = r - 25;
            // Cells outside the ball stay 0. Inside it dx and dy are at most 21 either way.
            if (dx * dx + dy * dy >= 22 * 22) continue;
            // Scales the offset to the 64 x 64 map: -21 gives 2 and 21 gives 60, so the lookup
            // stays within it.
            const int u = (dx * 31) / 22 + 31, v = (dy * 31) / 22 + 31;
            cells[r * 80 + c] = g_asset_env_map_bin[v * 64 + u];
        }
    std::vector<std::uint32_t> out(64000);
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 40; ++j) {
            // Two neighbouring cells form one glyph index, the left one in the low four bits:
            // levels 3 and 5 give 3 + 80 = 83. Levels must stay below 16 for this.
            const int k = cells[80 * i + 2 * j] + 16 * cells[80 * i + 2 * j + 1];
            // The table holds 256 bytes for each of the four pixel rows. One byte is eight pixels
            // with the highest bit at the left, so 40 pairs fill 320 columns and 50 cell rows fill
            // 200 lines.
            for (int l = 0; l < 4; ++l) {
                const int b = g_asset_dither_glyphs_bin[256 * l + k];
                for (int p = 0; p < 8; ++p)
                    out[std::size_t((4 * i + l) * 320 + 8 * j + p)] = (b >> (7 - p)) & 1 ? 0xFFFFFFu : 0u;
            }
        }
    return out;
}

// Near-black pixels, with no channel above 4, count as transparent. The others replace the frame
// instead of adding to it. The picture must have at least as many pixels as the frame.
void overlay(std::vector<std::uint32_t>& frame, const std::vector<std::uint32_t>& picture) {
    for (std::size_t i = 0; i < frame.size(); ++i)
        if (channel(picture[i], 0) > 4 || channel(picture[i], 8) > 4 || channel(picture[i], 16) > 4)
            frame[i] = picture[i] & 0xFFFFFFu;
}

bool write_png(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where the call then returns nonzero. The png_
    // calls below therefore have no checks of their own.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, kSheetW, kSheetH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(kSheetW) * 3);
    for (int y = 0; y < kSheetH; ++y) {
        for (int x = 0; x < kSheetW; ++x) {
            const std::uint32_t p = g_sheet[std::size_t(y * kSheetW + x)];
            // PNG wants red, green, blue in that order, and the alpha byte of the sheet is
            // dropped.
            row[std::size_t(3 * x)] = channel(p, 16);
            row[std::size_t(3 * x + 1)] = channel(p, 8);
            row[std::size_t(3 * x + 2)] = channel(p, 0);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: contact_sheet OUT.png\n");
        return 2;
    }
    // Scene 1: the sprite in its three channel orders, then the picture chain.
    const auto sprite = bmp(g_asset_sprite_glow_bmp, sizeof g_asset_sprite_glow_bmp, 64, 64);
    std::vector<std::uint32_t> tints(320 * 200, 0);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 64 * 64; ++i) {
            const std::uint32_t s = sprite[std::size_t(i)];
            const int b = channel(s, 0), g = channel(s, 8), r = channel(s, 16);
            const std::uint32_t p = k == 0 ? std::uint32_t(r << 16 | g << 8 | b)   // bgr
                                  : k == 1 ? std::uint32_t(b << 16 | g << 8 | r)   // rgb
                                           : std::uint32_t(b << 16 | r << 8 | g);  // grb
            // The three copies start at columns 30, 120 and 210. Rows 68 to 131 centre them in the
            // 200 lines.
            const int x = 30 + k * 90 + i % 64, y = 68 + i / 64;
            tints[std::size_t(y * 320 + x)] = p;
        }
    place(0, tints.data(), 320, 200);
    label(0, "GLOW SPRITE, THREE TINTS");
    place(1, bmp(g_asset_scene1_flicker_bmp, sizeof g_asset_scene1_flicker_bmp, 320, 200).data(), 320, 200);
    label(1, "SCENE 1 FLICKER PICTURE");
    place(2, pcx(g_asset_scene1_planet_pcx, sizeof g_asset_scene1_planet_pcx, 320, 200).data(), 320, 200);
    label(2, "SCENE 1 FIRST PICTURE");
    // Kept in a variable because the composition for scene 2 adds it again.
    const auto title = pcx(g_asset_scene1_title_pcx, sizeof g_asset_scene1_title_pcx, 320, 200);
    place(3, title.data(), 320, 200);
    label(3, "SCENE 1 LAST PICTURE, TITLE");

    // Scene 2: backdrop, both bands (phases 0 and 100), the title added.
    auto frame = bmp(g_asset_scene2_backdrop_bmp, sizeof g_asset_scene2_backdrop_bmp, 320, 200);
    const auto strip = pcx(g_asset_scene2_bands_pcx, sizeof g_asset_scene2_bands_pcx, 256, 20);
    for (int band = 0; band < 2; ++band)
        for (int r = 0; r < 14; ++r) {
            // The phase is the strip column just before the first one shown, because t advances
            // before it is used.
            int t = band * 100;
            for (int c = 0; c < 320; ++c) {
                // Wraps after column 249, so the last six columns of the strip are not shown: the
                // second band starts at column 101 and is back at 0 by screen column 149.
                t = t + 1 > 249 ? 0 : t + 1;
                // The bands cover rows 100 to 113 and 182 to 195.
                std::uint32_t& p = frame[std::size_t((band == 0 ? 100 : 182) + r) * 320 + std::size_t(c)];
                p = add_sat(p, strip[std::size_t(r * 256 + t)]);
            }
        }
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = add_sat(frame[i], title[i]);
    place(4, frame.data(), 320, 200);
    label(4, "SCENE 2 BACKDROP, BANDS, TITLE");
    place(5, strip.data(), 256, 20);
    label(5, "SCENE 2 BAND STRIP");

    const auto env = pcx(g_asset_env_texture_pcx, sizeof g_asset_env_texture_pcx, 256, 256);
    place(6, env.data(), 256, 256);
    label(6, "ENVIRONMENT TEXTURE");
    const auto text = pcx(g_asset_scene3_strip_pcx, sizeof g_asset_scene3_strip_pcx, 160, 400);
    place(7, text.data(), 160, 200);
    // The lower half goes beside the upper one with a gap of two pixels, ending at column 322 of
    // the picture area.
    place(7, text.data() + 160 * 200, 160, 200, 162, 0);
    label(7, "SCENE 3 STRIP, ROWS 0-199, 200-399");

    auto dither = dither_backdrop();
    overlay(dither, pcx(g_asset_scene4_overlay_pcx, sizeof g_asset_scene4_overlay_pcx, 320, 200));
    place(8, dither.data(), 320, 200);
    label(8, "SCENE 4 OVERLAY OVER THE DITHER");

    // Scene 5: colour (green and red exchanged) left of the seam, dither
    // right of it, the pulsing band added at full strength.
    decode_pcx(320, 200, g_asset_scene5_mask_pcx, g_pcx_pixels, sizeof g_asset_scene5_mask_pcx);
    std::vector<int> seam(200, 0);
    // Going from right to left, the last write is the leftmost nonzero pixel. A row without one
    // keeps 0 and shows only dither.
    for (int y = 0; y < 200; ++y)
        for (int x = 319; x >= 0; --x)
            if (g_pcx_pixels[y * 320 + x] != 0) seam[std::size_t(y)] = x;
    auto split = dither_backdrop();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < seam[std::size_t(y)]; ++x) {
            // Stretches the 256 x 256 texture over 320 x 200. The division by 200 has to come
            // before the multiplication by 256, so that it yields a whole texture row: y = 100
            // gives row 128.
            const std::uint32_t t = env[std::size_t((y * 256) / 200 * 256 + (x * 256) / 320)];
            split[std::size_t(y * 320 + x)] = (t & 0xFFu) | (t >> 8 & 0xFFu) << 16 | (t >> 16 & 0xFFu) << 8;
        }
    const auto pulse = pcx(g_asset_scene5_pulse_pcx, sizeof g_asset_scene5_pulse_pcx, 320, 200);
    for (std::size_t i = 0; i < split.size(); ++i) split[i] = add_sat(split[i], pulse[i]);
    place(9, split.data(), 320, 200);
    label(9, "SCENE 5 SEAM AND PULSING BAND");

    auto dither7 = dither_backdrop();
    overlay(dither7, pcx(g_asset_scene7_overlay_pcx, sizeof g_asset_scene7_overlay_pcx, 320, 200));
    place(10, dither7.data(), 320, 200);
    label(10, "SCENE 7 OVERLAY OVER THE DITHER");

    // Scene 8: added over the cubes' colour, darkened in bands as the scene does.
    const auto credits = pcx(g_asset_scene8_credits_pcx, sizeof g_asset_scene8_credits_pcx, 320, 200);
    std::vector<std::uint32_t> tower(64000);
    for (int y = 0; y < 200; ++y) {
        // Runs from -200 to 0 as the sine goes from -1 to 1; row 0 gets -100.
        const int offset = int(sine(0.2 * y) * 100.0 - 100.0);
        for (int x = 0; x < 320; ++x) {
            const bool cube = (x / 40) % 2 == 1 && (y / 30) % 2 == 1;
            const std::uint32_t p = cube ? 0x2C3828u : 0;  // the cubes at half their colour
            const std::uint32_t c = credits[std::size_t(y * 320 + x)];
            std::uint32_t darkened = 0;
            // Held at 0 before shifting, as a negative value would set bits in the other channels.
            for (int s = 0; s < 24; s += 8) darkened |= std::uint32_t(std::max(0, channel(c, s) + offset)) << s;
            tower[std::size_t(y * 320 + x)] = add_sat(p, darkened);
        }
    }
    place(11, tower.data(), 320, 200);
    label(11, "SCENE 8 CREDITS OVER THE TOWER");

    // The grey map at 4 x 4 pixels per texel, and the sixteen dither levels.
    std::vector<std::uint32_t> grey(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Multiplying by 17 spreads the levels 0 to 15 over the full range: 15 * 17 = 255.
            const std::uint32_t v = g_asset_env_map_bin[(y / 4) * 64 + x / 4] * 17u;
            grey[std::size_t(y * 256 + x)] = v << 16 | v << 8 | v;
        }
    place(12, grey.data(), 256, 256);
    label(12, "GREY ENVIRONMENT MAP");
    // The mid grey between the cells makes both black and white dots visible.
    std::vector<std::uint32_t> levels(320 * 40, 0x404040u);
    for (int n = 0; n < 16; ++n)
        for (int l = 0; l < 4; ++l) {
            // With an index below 16 the right-hand cell is 0, so only the four high bits, which
            // belong to level n, are drawn. Each bit becomes a 4 x 4 block, and the levels stand
            // 20 pixels apart.
            const int b = g_asset_dither_glyphs_bin[256 * l + n];
            for (int p = 0; p < 4; ++p)
                for (int zy = 0; zy < 4; ++zy)
                    for (int zx = 0; zx < 4; ++zx)
                        levels[std::size_t((4 + l * 4 + zy) * 320 + n * 20 + 2 + p * 4 + zx)] =
                            (b >> (7 - p)) & 1 ? 0xFFFFFFu : 0u;
        }
    place(13, levels.data(), 320, 40);
    label(13, "DITHER LEVELS 0-15");
    if (!write_png(argv[1])) {
        std::fprintf(stderr, "contact_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
