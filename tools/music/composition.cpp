// The song: thirty orders of 64 rows, one pattern per order.
#include "tools/music/make_module.h"

int g_channel_count = 0;
std::vector<Pattern> g_patterns;
std::vector<std::uint8_t> g_orders;

namespace {

constexpr int k_rows = 64;
constexpr int k_orders = 30;

void put(Pattern& p, int row, int channel, std::uint8_t note, std::uint8_t ins, int volume)
{
    Cell& c = p.cells[static_cast<std::size_t>(row * g_channel_count + channel)];
    c.note = note;
    c.instrument = ins;
    c.volume = volume < 0 ? 0 : static_cast<std::uint8_t>(0x10 + volume);
}

} // namespace

void compose_song()
{
    g_channel_count = 8;
    g_patterns.clear();
    g_orders.clear();
    static const std::uint8_t k_roots[4] = {57, 53, 48, 55}; // A F C G (C-0 = 1)
    for (int o = 0; o < k_orders; ++o) {
        Pattern p{k_rows, std::vector<Cell>(static_cast<std::size_t>(k_rows * g_channel_count), Cell{0, 0, 0})};
        for (int bar = 0; bar < 4; ++bar) {
            const int row = bar * 16;
            const std::uint8_t root = k_roots[bar];
            const int bank = (bar % 2) * 2;
            put(p, row, 4 - bank, k_key_off, 0, -1);
            put(p, row, 5 - bank, k_key_off, 0, -1);
            put(p, row, 2 + bank, root, k_ins_pad_left, 48);
            put(p, row, 3 + bank, static_cast<std::uint8_t>(root + 7), k_ins_pad_right, 40);
            put(p, row, 1, static_cast<std::uint8_t>(root - 24), k_ins_bass, 48);
            if (o >= 2 && o < 29)
                for (int beat = 0; beat < 4; ++beat)
                    put(p, row + beat * 4, 0, 49, k_ins_kick, 56);
        }
        g_patterns.push_back(std::move(p));
        g_orders.push_back(static_cast<std::uint8_t>(o));
    }
}
