// The glow sprites of scenes 1 and 3: a 64x64 picture added into g_frame behind
// a depth test, with one of three channel mappings. The size never changes with
// depth; only the depth test and the screen edges cut the square.

#include <cstdint>

#include "image/image.h"
#include "scenes/scenes.h"

// Frame blue, green and red get sprite bytes kToBlue, kToGreen, kToRed
// (0 blue, 1 green, 2 red).
template <int kToBlue, int kToGreen, int kToRed>
static void add_sprite(int x, int y, float depth) {
    std::uint8_t* frame = frame_bytes(g_frame);
    const auto* sprite = reinterpret_cast<const std::uint8_t*>(g_sprite);
    for (int r = 0; r < kSpriteSide; ++r) {
        // 64-bit, so a corner near the int range cannot overflow.
        const std::int64_t screen_row = std::int64_t{y} + r;
        if (screen_row >= kFrameHeight) return;
        if (screen_row < 0) continue;
        for (int c = 0; c < kSpriteSide; ++c) {
            const std::int64_t screen_col = std::int64_t{x} + c;
            if (screen_col < 0 || screen_col >= kFrameWidth) continue;
            const int pixel = static_cast<int>(screen_row * kFrameWidth + screen_col);
            if (!(g_zbuffer[pixel] <= depth)) continue;
            std::uint8_t* out = frame + 4 * pixel;
            const std::uint8_t* in = sprite + 4 * (r * kSpriteSide + c);
            out[0] = add_saturated(out[0], in[kToBlue]);
            out[1] = add_saturated(out[1], in[kToGreen]);
            out[2] = add_saturated(out[2], in[kToRed]);
        }
    }
}

void add_sprite_bgr(int x, int y, float depth) { add_sprite<0, 1, 2>(x, y, depth); }
void add_sprite_rgb(int x, int y, float depth) { add_sprite<2, 1, 0>(x, y, depth); }
void add_sprite_grb(int x, int y, float depth) { add_sprite<1, 2, 0>(x, y, depth); }
