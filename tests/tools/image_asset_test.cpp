// The embedded pictures and tables: that they are exactly what the generator
// makes, that every file is a well-formed BMP or PCX of its fixed size and
// dimensions, and that each one does what its scene needs of it.

#include "embedded_assets.h"
#include "image/image.h"
#include "tools/images/image_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bmp and Pcx files have headers and pixels to check; a Table is raw bytes, which the header and
// decoder tests pass over.
enum class Kind { Bmp, Pcx, Table };

// For a picture, width and height are in pixels; for a table their product is its size in bytes,
// as 64 by 64 gives 4096.
struct Asset {
    const char* name;
    const std::uint8_t* bytes;
    std::size_t size;
    Kind kind;
    int width, height;
};

// Each size comes from sizeof on the embedded array, so it follows the data. A file added to the
// generator needs a row here too, or the comparison with the generator's output fails.
const Asset kAssets[] = {
    {"sprite-glow.bmp", g_asset_sprite_glow_bmp, sizeof g_asset_sprite_glow_bmp, Kind::Bmp, 64, 64},
    {"scene1-flicker.bmp", g_asset_scene1_flicker_bmp, sizeof g_asset_scene1_flicker_bmp, Kind::Bmp, 320, 200},
    {"scene1-planet.pcx", g_asset_scene1_planet_pcx, sizeof g_asset_scene1_planet_pcx, Kind::Pcx, 320, 200},
    {"scene1-title.pcx", g_asset_scene1_title_pcx, sizeof g_asset_scene1_title_pcx, Kind::Pcx, 320, 200},
    {"scene2-backdrop.bmp", g_asset_scene2_backdrop_bmp, sizeof g_asset_scene2_backdrop_bmp, Kind::Bmp, 320, 200},
    {"scene2-bands.pcx", g_asset_scene2_bands_pcx, sizeof g_asset_scene2_bands_pcx, Kind::Pcx, 256, 20},
    {"env-texture.pcx", g_asset_env_texture_pcx, sizeof g_asset_env_texture_pcx, Kind::Pcx, 256, 256},
    {"scene3-strip.pcx", g_asset_scene3_strip_pcx, sizeof g_asset_scene3_strip_pcx, Kind::Pcx, 160, 400},
    {"scene4-overlay.pcx", g_asset_scene4_overlay_pcx, sizeof g_asset_scene4_overlay_pcx, Kind::Pcx, 320, 200},
    {"scene5-mask.pcx", g_asset_scene5_mask_pcx, sizeof g_asset_scene5_mask_pcx, Kind::Pcx, 320, 200},
    {"scene5-pulse.pcx", g_asset_scene5_pulse_pcx, sizeof g_asset_scene5_pulse_pcx, Kind::Pcx, 320, 200},
    {"scene7-overlay.pcx", g_asset_scene7_overlay_pcx, sizeof g_asset_scene7_overlay_pcx, Kind::Pcx, 320, 200},
    {"scene8-credits.pcx", g_asset_scene8_credits_pcx, sizeof g_asset_scene8_credits_pcx, Kind::Pcx, 320, 200},
    {"env-map.bin", g_asset_env_map_bin, sizeof g_asset_env_map_bin, Kind::Table, 64, 64},
    {"dither-glyphs.bin", g_asset_dither_glyphs_bin, sizeof g_asset_dither_glyphs_bin, Kind::Table, 1024, 1},
};

// File sizes the program's scenes pass to the decoders.
struct Expected {
    const char* name;
    std::size_t size;
};
// Written out by hand, apart from the sizeof values in kAssets, so a changed file size shows up
// even when the generator and the embedded copy agree. A BMP here is 56 bytes more than its
// pixels: 64 * 64 * 3 + 56 = 12344.
constexpr Expected kSizes[] = {
    {"sprite-glow.bmp", 12344},   {"scene1-flicker.bmp", 192056}, {"scene1-planet.pcx", 36765},
    {"scene1-title.pcx", 11711},  {"scene2-backdrop.bmp", 192056}, {"scene2-bands.pcx", 3118},
    {"env-texture.pcx", 43573},   {"scene3-strip.pcx", 20219},    {"scene4-overlay.pcx", 7120},
    {"scene5-mask.pcx", 3543},    {"scene5-pulse.pcx", 7680},     {"scene7-overlay.pcx", 5262},
    {"scene8-credits.pcx", 11033}, {"env-map.bin", 4096},          {"dither-glyphs.bin", 1024},
};

// An unknown name throws, which GoogleTest reports as a failure of the running test, so callers
// need no check for a missing asset.
const Asset& asset(const std::string& name) {
    for (const Asset& a : kAssets)
        if (name == a.name) return a;
    throw std::runtime_error("no asset " + name);
}

// Put together byte by byte, low byte first, so neither the alignment of the field nor the byte
// order of the host matters.
unsigned u16(const std::uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
std::uint32_t u32(const std::uint8_t* p) { return u16(p) | std::uint32_t(u16(p + 2)) << 16; }

// Colour of a pixel as the demo sees it: blue, green, red bytes.
struct Colour {
    int b, g, r;
    // The limit of 4 allows for the rounding of PCX colours to multiples of 4: a palette byte of 7
    // becomes 4 and is still dark, while 8 stays 8 and is not.
    bool dark() const { return b <= 4 && g <= 4 && r <= 4; }
};

// A PCX file walked run by run; `error` says what is malformed, if anything.
struct WalkedPcx {
    std::vector<std::uint8_t> indices;
    std::string error;
    // The palette is the last 768 bytes of the file, three per index in the order red, green,
    // blue. Each channel loses its low two bits, so 255 gives 252. The walk must have reached the
    // pixel, since indices holds only what was read before an error.
    Colour colour(int x, int y, int width, const std::uint8_t* file, std::size_t size) const {
        const std::uint8_t* pal = file + size - 768 + 3 * indices[std::size_t(y * width + x)];
        return {pal[2] / 4 * 4, pal[1] / 4 * 4, pal[0] / 4 * 4};
    }
};

// Works apart from the program's decoder, so that the two can be compared. It stops at the first
// error and leaves the indices read so far, which is why callers check error or the number of
// indices before using them.
WalkedPcx walk_pcx(const Asset& a) {
    WalkedPcx out;
    // The last 769 bytes are the palette marker and the palette; the run data starts after the
    // 128-byte header and must end exactly here.
    const std::size_t data_end = a.size - 769;
    std::size_t at = 128;
    for (int y = 0; y < a.height && out.error.empty(); ++y) {
        int x = 0;
        while (x < a.width) {
            if (at >= data_end) {
                out.error = "run-length data runs into the palette at row " + std::to_string(y);
                return out;
            }
            int count = 1;
            std::uint8_t value = a.bytes[at++];
            // A byte of 192 or more is a run: the excess over 192 is the count and the next byte
            // the index. So 195, 5 stands for three pixels of index 5, and a lone index of 200 has
            // to be written as 193, 200.
            if (value >= 192) {
                count = value - 192;
                value = a.bytes[at++];
            }
            // A run must end within its row, even when the next row goes on with the same index.
            if (x + count > a.width) {
                out.error = "a run crosses the end of row " + std::to_string(y);
                return out;
            }
            out.indices.insert(out.indices.end(), std::size_t(count), value);
            x += count;
        }
    }
    // Any padding therefore has to be part of the run data of the rows; bytes left over after the
    // last row count as an error.
    if (out.error.empty() && at != data_end)
        out.error = std::to_string(data_end - at) + " bytes between the last run and the palette";
    return out;
}

// One pixel's colour; the walk of the last file asked for is kept.
Colour walk_pcx_colour(const Asset& a, int x, int y) {
    static std::string cached_name;
    static WalkedPcx cached;
    // Without the kept walk, a 320 by 200 picture would be walked 64000 times. The key is the name
    // alone, so two assets passed here must not share a name; those in kAssets all differ.
    if (cached_name != a.name) {
        cached = walk_pcx(a);
        cached_name = a.name;
    }
    return cached.colour(x, y, a.width, a.bytes, a.size);
}

Colour bmp_colour(const Asset& a, int x, int y) {
    // Rows are stored bottom first, so the top row comes last: in the 64 by 64 sprite, pixel 0,0
    // is at 54 + 63 * 64 * 3 = 12150. There is no row padding to add, because the widths in use,
    // 64 and 320, give rows of 192 and 960 bytes, both multiples of 4.
    const std::uint8_t* p = a.bytes + 54 + std::size_t((a.height - 1 - y) * a.width + x) * 3;
    return {p[0], p[1], p[2]};
}

TEST(ImageAssets, CommittedFilesAreWhatTheGeneratorMakes) {
    const std::vector<AssetFile> made = make_all_images();
    ASSERT_EQ(made.size(), std::size(kAssets));
    for (const AssetFile& f : made) {
        const Asset& a = asset(f.name);
        // The sizes must agree before the memcmp, which reads a.size bytes from both sides.
        ASSERT_EQ(f.bytes.size(), a.size) << f.name;
        EXPECT_EQ(std::memcmp(f.bytes.data(), a.bytes, a.size), 0)
            << f.name << " differs from the generator's output: run the images target";
    }
}

TEST(ImageAssets, EveryFileHasItsFixedSize) {
    for (const Expected& e : kSizes) EXPECT_EQ(asset(e.name).size, e.size) << e.name;
}

TEST(ImageAssets, BmpHeadersDescribeBottomUp24BitRows) {
    for (const Asset& a : kAssets) {
        if (a.kind != Kind::Bmp) continue;
        SCOPED_TRACE(a.name);
        const std::uint8_t* h = a.bytes;
        EXPECT_EQ(h[0], 'B');
        EXPECT_EQ(h[1], 'M');
        EXPECT_EQ(u32(h + 2), a.size);
        EXPECT_EQ(u32(h + 10), 54u);  // pixel data offset
        EXPECT_EQ(u32(h + 14), 40u);  // information header size
        EXPECT_EQ(u32(h + 18), std::uint32_t(a.width));
        EXPECT_EQ(u32(h + 22), std::uint32_t(a.height));  // positive: bottom row first
        // One colour plane, then 24 bits per pixel.
        EXPECT_EQ(u16(h + 26), 1u);
        EXPECT_EQ(u16(h + 28), 24u);
        EXPECT_EQ(u32(h + 30), 0u);  // no compression
        // The image size field leaves out the two trailing bytes: 12288 for the 64 by 64 sprite,
        // whose file has 12344.
        EXPECT_EQ(u32(h + 34), std::uint32_t(a.width * a.height * 3));
        // Header, rows without padding, and two trailing zero bytes.
        EXPECT_EQ(a.size, 54u + std::size_t(a.width * a.height * 3) + 2u);
        EXPECT_EQ(a.bytes[a.size - 2], 0);
        EXPECT_EQ(a.bytes[a.size - 1], 0);
    }
}

TEST(ImageAssets, PcxHeadersAndRunsAreWellFormed) {
    for (const Asset& a : kAssets) {
        if (a.kind != Kind::Pcx) continue;
        SCOPED_TRACE(a.name);
        const std::uint8_t* h = a.bytes;
        EXPECT_EQ(h[0], 10);
        EXPECT_EQ(h[1], 5);  // version 5
        EXPECT_EQ(h[2], 1);  // run-length encoded
        EXPECT_EQ(h[3], 8);  // bits per pixel
        EXPECT_EQ(u16(h + 4), 0u);
        EXPECT_EQ(u16(h + 6), 0u);
        // The window's last column and row are inclusive, so a width of 320 is stored as 319.
        EXPECT_EQ(u16(h + 8), unsigned(a.width - 1));
        EXPECT_EQ(u16(h + 10), unsigned(a.height - 1));
        EXPECT_EQ(h[65], 1);  // one plane
        // With as many bytes per line as pixels, rows carry no filler byte, and the walk can count
        // pixels and bytes alike.
        EXPECT_EQ(u16(h + 66), unsigned(a.width));
        EXPECT_EQ(a.bytes[a.size - 769], 12);  // palette marker
        const WalkedPcx p = walk_pcx(a);
        EXPECT_EQ(p.error, "");
        EXPECT_EQ(p.indices.size(), std::size_t(a.width * a.height));
    }
}

TEST(ImageAssets, EveryPictureDecodesWithTheDemosDecoders) {
    // Room for 128000 pixels, more than the largest picture, 256 by 256, needs; static keeps the
    // half megabyte off the stack.
    static std::uint32_t pixels[320 * 400];
    for (const Asset& a : kAssets) {
        if (a.kind == Kind::Table) continue;
        SCOPED_TRACE(a.name);
        const int count = a.width * a.height;
        // The mark in the top byte shows whether a decoder writes only the colour: each pixel must
        // still have 0xAB there afterwards.
        std::fill(pixels, pixels + count, 0xAB000000u);
        if (a.kind == Kind::Bmp) {
            load_bmp24(a.bytes, pixels, a.width, a.height, a.size);
        } else {
            // The indices are compared first, then the colours, so a failure tells a run-length
            // error from a palette error. expand_palette is handed no palette, yet its result is
            // checked against this file's own, so it has to follow the decode of the same file.
            decode_pcx(a.width, a.height, a.bytes, g_pcx_pixels, a.size);
            const WalkedPcx w = walk_pcx(a);
            ASSERT_EQ(w.indices.size(), std::size_t(count));
            ASSERT_EQ(std::memcmp(g_pcx_pixels, w.indices.data(), std::size_t(count)), 0);
            expand_palette(g_pcx_pixels, pixels, count);
        }
        // Counted rather than expected one by one, so a broken decoder gives one failure and not
        // one for every pixel.
        int wrong = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const Colour c = a.kind == Kind::Bmp
                                     ? bmp_colour(a, x, y)
                                     : walk_pcx_colour(a, x, y);
                const std::uint32_t want = 0xAB000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | std::uint32_t(c.b);
                wrong += pixels[y * a.width + x] != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ImageAssets, PcxEncoderPadsToAnySizeWithoutChangingPixels) {
    // Two rows of a small picture: a long run, lone bytes below and above 192.
    IndexedPicture p{70, 2, std::vector<std::uint8_t>(140, 5), {{0.0f, 0.0f, 0.0f}}};
    // An index of 192 or more cannot stand as a single byte, so this lone pixel costs two.
    p.indices[3] = 200;
    // Row 1, column 10: an index below 192, which costs one byte.
    p.indices[80] = 7;
    const std::size_t shortest = pcx_shortest_size(p);
    // Row 0 is three 5s, the 200, then 66 5s, which split into runs of 63 and 3 because a count
    // stops at 63: 8 bytes. Row 1 is ten 5s, the 7 and 59 5s: 5 bytes. With header, marker and
    // palette that makes 128 + 13 + 769 = 910.
    EXPECT_EQ(shortest, 128u + (2 + 2 + 2 + 2) + (2 + 1 + 2) + 769u);
    EXPECT_THROW(encode_pcx(p, shortest - 1, "small"), std::runtime_error);
    // Odd and even amounts, up to three times the 13 bytes of run data, must all be taken up
    // without a change to the decoded indices.
    for (std::size_t extra : {0u, 1u, 2u, 5u, 40u}) {
        const std::vector<std::uint8_t> file = encode_pcx(p, shortest + extra, "small");
        ASSERT_EQ(file.size(), shortest + extra);
        // The asset only points into file, so it must not be used after file goes out of scope.
        const Asset a{"small", file.data(), file.size(), Kind::Pcx, 70, 2};
        const WalkedPcx w = walk_pcx(a);
        EXPECT_EQ(w.error, "") << "extra " << extra;
        EXPECT_EQ(w.indices, p.indices) << "extra " << extra;
    }
}

TEST(ImageAssets, GlowSpriteIsBlackAtItsBorderAndWarmInside) {
    const Asset& a = asset("sprite-glow.bmp");
    long sum_r = 0, sum_g = 0, sum_b = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Colour c = bmp_colour(a, x, y);
            if (x == 0 || y == 0 || x == 63 || y == 63) {
                EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0) << "border pixel " << x << "," << y;
            }
            sum_r += c.r;
            sum_g += c.g;
            sum_b += c.b;
        }
    // The three channel orders of scene 1 give three tints only if the
    // channels differ clearly.
    EXPECT_GT(sum_r, sum_g * 5 / 4);
    // Together with the check before it, this puts red at more than about one and a half times
    // blue over the whole sprite.
    EXPECT_GT(sum_g, sum_b * 5 / 4);
    const Colour centre = bmp_colour(a, 32, 32);
    EXPECT_GT(centre.r, 200);
}

// Where the non-dark pixels of an overlay may lie.
struct OverlayCase {
    const char* name;
    int x0, y0, x1, y1;  // half-open box
};

TEST(ImageAssets, OverlaysAreDarkOutsideTheirGraphic) {
    const OverlayCase cases[] = {
        {"scene4-overlay.pcx", 0, 0, 160, 100},     // the upper-left quarter
        {"scene7-overlay.pcx", 160, 100, 320, 200},  // the lower-right quarter
        {"scene5-pulse.pcx", 0, 73, 320, 117},      // the band across the middle
    };
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Asset& a = asset(c.name);
        const WalkedPcx p = walk_pcx(a);
        ASSERT_EQ(p.error, "");
        int shown = 0, stray = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                // Judged by colour and not by index, so any palette entry that is dark enough may
                // fill the area outside the graphic.
                if (p.colour(x, y, 320, a.bytes, a.size).dark()) continue;
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                (inside ? shown : stray) += 1;
            }
        EXPECT_EQ(stray, 0);
        // The smallest of the three boxes, 320 by 44, has 14080 pixels, so this asks for about a
        // seventh of it at the least.
        EXPECT_GT(shown, 2000);  // there is a graphic at all
    }
}

TEST(ImageAssets, SeamMaskSplitsEveryRowBetweenColumns130And179) {
    const Asset& a = asset("scene5-mask.pcx");
    const WalkedPcx p = walk_pcx(a);
    ASSERT_EQ(p.error, "");
    // Starting values beyond both ends, so the first row replaces them both.
    int lowest = 320, highest = -1;
    for (int y = 0; y < 200; ++y) {
        // A row with no set pixel keeps -1 and fails the lower bound below.
        int seam = -1;
        for (int x = 0; x < 320; ++x) {
            const bool set = p.indices[std::size_t(y * 320 + x)] != 0;
            // The seam is the first column whose index is not 0. From there to the right edge each
            // index must be nonzero; which one it is does not matter here.
            if (seam < 0 && set) seam = x;
            if (seam >= 0) {
                EXPECT_TRUE(set) << "index 0 right of the seam in row " << y;
            }
        }
        EXPECT_GE(seam, 130) << "row " << y;
        EXPECT_LE(seam, 179) << "row " << y;
        lowest = std::min(lowest, seam);
        highest = std::max(highest, seam);
    }
    EXPECT_GT(highest - lowest, 20) << "the seam should be jagged, not straight";
}

TEST(ImageAssets, BandStripShowsRows0To13AndRepeatsEvery250Columns) {
    const Asset& a = asset("scene2-bands.pcx");
    const WalkedPcx p = walk_pcx(a);
    ASSERT_EQ(p.error, "");
    int lit_inside = 0;
    for (int y = 0; y < 20; ++y) {
        int lit = 0;
        for (int x = 0; x < 256; ++x) lit += !p.colour(x, y, 256, a.bytes, a.size).dark();
        // Rows 0 and 13 are solid rails, rows 1 to 12 hold the shapes, whose pixels are added up
        // over the whole strip, and the rows from 14 on must be dark.
        if (y == 0 || y == 13) {
            EXPECT_EQ(lit, 256) << "the rail of row " << y;
        } else if (y < 13) {
            lit_inside += lit;
        } else {
            EXPECT_EQ(lit, 0) << "row " << y << " is never shown and should be empty";
        }
        // Columns 250..255 repeat the start, and the period joins without a
        // shape cut in two: columns 249 and 0 are alike (both between shapes).
        for (int x = 250; x < 256; ++x)
            EXPECT_EQ(p.indices[std::size_t(y * 256 + x)], p.indices[std::size_t(y * 256 + x - 250)]);
        EXPECT_EQ(p.indices[std::size_t(y * 256 + 249)], p.indices[std::size_t(y * 256)]);
    }
    // That is more than 307 of the 3072 pixels in rows 1 to 12, a tenth of them.
    EXPECT_GT(lit_inside, 256 * 12 / 10);  // shapes, not just rails
}

TEST(ImageAssets, TextStripIsBlackWhereItWrapsAndBelowRow378) {
    const Asset& a = asset("scene3-strip.pcx");
    const WalkedPcx p = walk_pcx(a);
    ASSERT_EQ(p.error, "");
    for (int y = 0; y < 400; ++y) {
        // Leaves rows 0 to 3 and 372 to 399 to be checked, the two ends that meet when the strip
        // wraps.
        if (y > 3 && y < 372) continue;
        for (int x = 0; x < 160; ++x) EXPECT_TRUE(p.colour(x, y, 160, a.bytes, a.size).dark()) << x << "," << y;
    }
    // Stricter than the check above: these rows must hold index 0 itself, not just a dark colour.
    for (int y = 379; y < 400; ++y)
        for (int x = 0; x < 160; ++x) EXPECT_EQ(p.indices[std::size_t(y * 160 + x)], 0) << x << "," << y;
}

// The card is added over the tower, so black is where the tower shows: its
// words keep to a band, and most rows are black from edge to edge.
TEST(ImageAssets, CreditsLeaveMostRowsBlackSoTheTowerShows) {
    const Asset& a = asset("scene8-credits.pcx");
    const WalkedPcx p = walk_pcx(a);
    ASSERT_EQ(p.error, "");
    int rows_with_ink = 0, inked = 0;
    for (int y = 0; y < 200; ++y) {
        int ink = 0;
        for (int x = 0; x < 320; ++x) {
            const Colour c = p.colour(x, y, 320, a.bytes, a.size);
            ink += c.r != 0 || c.g != 0 || c.b != 0;
        }
        rows_with_ink += ink > 0;
        inked += ink;
    }
    EXPECT_LE(rows_with_ink, 200 * 45 / 100);
    EXPECT_GT(inked, 4000);  // and there are words on it
}

// The grey map is read by the normals of whole meshes, so a dark region of it
// becomes a black mass on the screen: the ball keeps a floor of light, its
// edge is a light band, and only the grid lines reach black.
TEST(ImageAssets, EnvMapIsALitBallWithoutBlackMasses) {
    const Asset& a = asset("env-map.bin");
    ASSERT_EQ(a.size, 4096u);
    for (std::size_t i = 0; i < a.size; ++i) ASSERT_LE(a.bytes[i], 15) << "texel " << i;
    auto at = [&](int col, int row) { return int(a.bytes[row * 64 + col]); };
    int brightest = 0, ball = 0, black = 0;
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col) {
            brightest = std::max(brightest, at(col, row));
            const float nx = (float(col) + 0.5f) / 31.0f - 1.0f, ny = (float(row) + 0.5f) / 31.0f - 1.0f;
            if (nx * nx + ny * ny >= 1.0f) continue;
            ++ball;
            black += at(col, row) == 0;
        }
    EXPECT_EQ(brightest, 15);               // a full highlight
    EXPECT_LT(black, ball * 5 / 100);       // black only on grid lines
    EXPECT_GT(at(20, 18), at(42, 42) + 6);  // lit from the upper left
    EXPECT_GE(at(42, 42), 2);               // the unlit side still shows
    EXPECT_GT(at(10, 10), at(16, 16));      // the edge brighter than inside it
}

TEST(ImageAssets, DitherGlyphsFollowTheSixteenPatterns) {
    // Pattern rows of levels 0..15, left pixel first.
    const char* const patterns[16][4] = {
        {"0000", "0000", "0000", "0000"}, {"0000", "0100", "0000", "0001"}, {"0000", "0101", "0000", "0001"},
        {"0000", "0101", "0000", "0101"}, {"0000", "0101", "0010", "0101"}, {"0000", "0101", "1010", "0101"},
        {"0010", "0101", "1010", "0101"}, {"1010", "0101", "1010", "0101"}, {"1010", "0101", "1110", "0101"},
        {"1011", "0101", "1110", "0101"}, {"1011", "0101", "1111", "0101"}, {"1111", "0101", "1111", "0101"},
        {"1111", "0101", "1111", "1101"}, {"1111", "0111", "1111", "1101"}, {"1111", "1111", "1111", "1101"},
        {"1111", "1111", "1111", "1111"},
    };
    // Reads a pattern row as a binary number with the left pixel as the highest bit, so 0100 gives
    // 4.
    auto bits = [](const char* s) { return std::stoi(s, nullptr, 2); };
    const Asset& a = asset("dither-glyphs.bin");
    ASSERT_EQ(a.size, 1024u);
    // The table holds four blocks of 256 bytes, one for each pixel row. The low four bits of the
    // glyph number give the level of the left half, stored in the high four bits of the byte, and
    // the high four bits give the right half. Glyph 33 has level 1 on the left and 2 on the right;
    // its row 1 is 0100 and 0101, so byte 289 is 0x45.
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 256; ++k)
            EXPECT_EQ(a.bytes[256 * l + k], bits(patterns[k % 16][l]) * 16 + bits(patterns[k / 16][l]))
                << "row " << l << " glyph " << k;
    // Levels 1 (left) and 0 (right).
    EXPECT_EQ(a.bytes[1], 0x00);
    // Fixed bytes, worked out without the formula above, so that swapped halves or mirrored bits
    // would show: row 1 of level 1 is 0100 in the left half, hence 0x40, and row 3 is 0001, hence
    // 0x10.
    EXPECT_EQ(a.bytes[256 + 1], 0x40);
    EXPECT_EQ(a.bytes[512 + 1], 0x00);
    EXPECT_EQ(a.bytes[768 + 1], 0x10);
}

}  // namespace
