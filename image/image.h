// Images and whole-frame effects: the frame every scene draws, the shared
// picture buffers, the BMP/PCX decoders and the effects on frame-sized buffers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "pixels are stored as little-endian words (blue byte first)");

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;
constexpr int kFramePixels = kFrameWidth * kFrameHeight;
constexpr int kFrameBytes = kFramePixels * 4;

// 320x200 pixels, rows top to bottom, pixels left to right. Each pixel is one
// little-endian word 0xXXRRGGBB: in memory the bytes blue, green, red and a
// fourth byte that carries no colour. 256000 bytes.
struct FrameBuffer {
    alignas(64) std::uint32_t pixels[kFramePixels];
};
static_assert(sizeof(FrameBuffer) == kFrameBytes);

// The byte view of a frame, for the effects that treat it as 256000 bytes.
inline std::uint8_t* frame_bytes(FrameBuffer& frame) {
    return reinterpret_cast<std::uint8_t*>(frame.pixels);
}
inline const std::uint8_t* frame_bytes(const FrameBuffer& frame) {
    return reinterpret_cast<const std::uint8_t*>(frame.pixels);
}

constexpr int kTextureSide = 256;
constexpr int kSpriteSide = 64;
constexpr int kPcxPixelBytes = 65536;
constexpr int kPcxPaletteBytes = 768;

// Every image buffer below holds 32-bit pixels in the FrameBuffer layout with a
// stride of 4 x width bytes. Scenes decode into them at set-up and some leave
// their contents for a later scene (see each scene's notes).
extern FrameBuffer g_frame;       // what every scene draws and present_frame shows
extern FrameBuffer g_prev_frame;  // the previously shown frame, for motion blur; also an image store
// 256x256 pixels: the texture of the textured rasterizer, or a 320x200 picture in its first 64000 pixels.
alignas(64) extern std::uint32_t g_texture[kTextureSide * kTextureSide];
alignas(64) extern std::uint32_t g_sprite[kSpriteSide * kSpriteSide];  // 64x64 glow sprite
extern FrameBuffer g_picture_a;  // 320x200 picture (scene 3: a 160x400 picture in the same bytes)
extern FrameBuffer g_picture_b;  // 320x200 picture; decoded by scene 1, added by scene 2
extern FrameBuffer g_scratch;    // 320x200 work buffer for darkened and composed layers
// 65536 palette indices, one per pixel, width bytes per row: written by decode_pcx.
alignas(64) extern std::uint8_t g_pcx_pixels[kPcxPixelBytes];
// 256 entries of red, green, blue, each 0..63 (the file's byte / 4): the
// palette of the PCX file decoded last, written by decode_pcx.
extern std::uint8_t g_pcx_palette[kPcxPaletteBytes];
// The state of noisy_copy's generator, carried from frame to frame.
extern std::uint32_t g_noise_state;

// Decoders. They trust the caller for the dimensions, read no header field,
// never read past file_size bytes of the file, and never write the fourth byte
// of a destination pixel. Pixels the file does not reach keep their values.

// A 24-bit BMP with the 54-byte header and its rows bottom-up, into width x
// height pixels at dst, top-down. Rows are read with their padding to 4 bytes.
void load_bmp24(const std::uint8_t* file, std::uint32_t* dst, int width, int height,
                std::size_t file_size);

// The run-length data of an 8-bit PCX into width x height index bytes at dst
// (the scenes pass g_pcx_pixels); its 768-byte palette trailer into
// g_pcx_palette. A run reaching past width x height stops at the end of the
// picture.
void decode_pcx(int width, int height, const std::uint8_t* file, std::uint8_t* dst,
                std::size_t file_size);

// count index bytes into count pixels through g_pcx_palette (each colour x 4).
void expand_palette(const std::uint8_t* indices, std::uint32_t* dst, int count);

// Whole-frame effects. Each buffer is 64000 pixels (256000 bytes) and every
// byte, the fourth one of each pixel included, gets the same rule. An effect
// with a fast loop has its plain form (named _plain, in image/image_internal.h):
// the same rule, one byte after another, which a build with RETRACE_PLAIN runs
// in its place.

// buffer[i] = max(0, buffer[i] - level); the scenes pass 0..255, a level below
// 0 leaves the buffer as it is.
void fade_buffer(int level, std::uint32_t* buffer);
// What fade_buffer subtracts from each byte for a level: below 0 nothing;
// from 255 on every byte reaches 0.
std::uint8_t fade_amount(int level);
// destination[i] = max(0, source[i] - r), r = next random value mod 128, drawn
// once per row from the top, 200 draws per call. Writes only destination,
// which may be source itself.
void noisy_copy(const std::uint32_t* source, std::uint32_t* destination);
// g_frame[i] = min(255, g_frame[i] + source[i]).
void add_to_frame(const std::uint32_t* source);
// g_frame[i] = min(255, a[i] + b[i]): a copy and an add in one pass.
void add_to_frame_from(const std::uint32_t* a, const std::uint32_t* b);
// A copy of source into destination, then fade_buffer(level, destination),
// in one pass; destination may be source itself.
void fade_copy(const std::uint32_t* source, int level, std::uint32_t* destination);
// fade_copy(source, level, faded), then add_to_frame(faded), in one pass;
// faded may be source itself, but not g_frame.
void add_faded_to_frame(const std::uint32_t* source, int level, std::uint32_t* faded);
// The same over a copy of base: g_frame[i] = min(255, base[i] + faded[i]).
void add_faded_to_frame_from(const std::uint32_t* base, const std::uint32_t* source, int level,
                             std::uint32_t* faded);
// g_frame[i] = min(255, g_frame[i] + amount) for amount >= 0.
void brighten_frame(int amount);
// The same over count bytes from bytes, for layers that brighten part of a row.
void brighten_bytes(std::uint8_t* bytes, int count, int amount);
// g_prev_frame = g_frame.
void save_prev_frame();
// g_frame[i] = (g_frame[i] + g_prev_frame[i]) / 2, rounded down: the plain
// form of the first half of blend_with_prev_and_save.
void blend_with_prev();
// blend_with_prev, then save_prev_frame, in one pass.
void blend_with_prev_and_save();

// a + b, at most 255: every additive layer of the scenes adds this way.
inline std::uint8_t add_saturated(std::uint8_t a, std::uint8_t b) {
    const int sum = a + b;
    return static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
}
// count pixels of in added to out: blue, green and red each by add_saturated,
// the fourth byte of out kept.
void add_colours_saturated(std::uint32_t* out, const std::uint32_t* in, int count);
