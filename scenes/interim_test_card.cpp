// INTERIM: the test card that stands in for a scene until the scene's own
// unit replaces it. A card fills the frame with the scene's colour and shows
// its number, the song position and row, a bar that follows the row and grey
// and colour ramps; it runs the scene loop until the real scene's end
// condition, so the sequence and its timing are the demo's own.

#include <cstdint>

#include "scenes/interim_test_card.h"
#include "shell/shell.h"

namespace {

// 3x5 digits, one row of three bits per entry, top row first.
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

constexpr std::uint32_t kSceneColours[8] = {0x203060, 0x602030, 0x206040, 0x505020,
                                            0x402060, 0x206060, 0x604020, 0x303030};

int card_scene = 0;  // the scene whose card is showing

void fill_rect(int x0, int y0, int w, int h, std::uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (x >= 0 && x < kFrameWidth && y >= 0 && y < kFrameHeight) g_frame.pixels[y * kFrameWidth + x] = colour;
}

void draw_number(std::uint32_t value, int x, int y, int size) {
    char digits[10];
    int n = 0;
    do digits[n++] = static_cast<char>(value % 10);
    while ((value /= 10) != 0 && n < 10);
    for (int d = n - 1; d >= 0; --d, x += 4 * size)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (kDigits[static_cast<int>(digits[d])][row] & (4 >> col))
                    fill_rect(x + col * size, y + row * size, size, size, 0xFFFFFF);
}

void draw_card() {
    fill_rect(0, 0, kFrameWidth, kFrameHeight, kSceneColours[card_scene - 1]);
    draw_number(static_cast<std::uint32_t>(card_scene), 142, 40, 12);
    draw_number(g_music_pos, 8, 8, 3);
    draw_number(g_music_row, 272, 8, 3);
    fill_rect(0, 120, static_cast<int>(g_music_row % 64) * 5, 8, 0xFFFFFF);
    for (int x = 0; x < kFrameWidth; ++x) {
        const auto level = static_cast<std::uint32_t>(x * 255 / (kFrameWidth - 1));
        fill_rect(x, 150, 1, 16, level * 0x010101);
        fill_rect(x, 170, 1, 8, level << 16);
        fill_rect(x, 180, 1, 8, level << 8);
        fill_rect(x, 190, 1, 8, level);
    }
}

void no_update() {}

}  // namespace

void draw_interim_card(int scene) {
    card_scene = scene;
    draw_card();
}

void run_interim_card(int scene, bool (*ended)()) {
    card_scene = scene;
    run_scene_loop({ended, draw_card, no_update, nullptr});
}
