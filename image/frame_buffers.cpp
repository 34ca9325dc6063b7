// The image buffers shared by the whole demo; they live for the whole run and
// start as zero bytes, so a fourth pixel byte nothing wrote stays 0.
#include "image/image.h"

FrameBuffer g_frame;
FrameBuffer g_prev_frame;
alignas(64) std::uint32_t g_texture[kTextureSide * kTextureSide];
alignas(64) std::uint32_t g_sprite[kSpriteSide * kSpriteSide];
FrameBuffer g_picture_a;
FrameBuffer g_picture_b;
FrameBuffer g_scratch;
alignas(64) std::uint8_t g_pcx_pixels[kPcxPixelBytes];
std::uint8_t g_pcx_palette[kPcxPaletteBytes];

static_assert(sizeof g_texture >= sizeof(FrameBuffer), "g_texture also holds a 320x200 picture");
