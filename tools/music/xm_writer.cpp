// Serialises the song and its instruments as a FastTracker II extended module,
// version 0x0104: header and order table, packed patterns, then each
// instrument header followed by its one sample header and delta-encoded
// 16-bit sample data. Every field is written with explicit little-endian
// helpers, in file order.
#include "tools/music/make_module.h"

#include <cassert>

namespace {

void put_u8(std::vector<std::uint8_t>& out, unsigned v) { out.push_back(static_cast<std::uint8_t>(v & 0xFFu)); }

void put_u16(std::vector<std::uint8_t>& out, unsigned v)
{
    put_u8(out, v);
    put_u8(out, v >> 8);
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put_u16(out, v & 0xFFFFu);
    put_u16(out, v >> 16);
}

// A fixed-width text field, padded with zero bytes (FT2 pads with spaces or
// zeros; both players accept either).
void put_text(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width)
{
    assert(text.size() <= width);
    for (std::size_t i = 0; i < width; ++i)
        put_u8(out, i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
}

void patch_u16(std::vector<std::uint8_t>& out, std::size_t at, unsigned v)
{
    out[at] = static_cast<std::uint8_t>(v & 0xFFu);
    out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFFu);
}

constexpr std::uint32_t k_header_size = 20 + 256; // from offset 60: the fields, then the order table
constexpr std::uint32_t k_instrument_header_size = 263;
constexpr std::uint32_t k_sample_header_size = 40;
constexpr int k_envelope_points = 12;

// One cell in the packed form: a flag byte (bit 7 set, bits 0..4 = note,
// instrument, volume, effect, parameter follow) and the fields present. An
// empty cell is the single byte 0x80.
void put_cell(std::vector<std::uint8_t>& out, const Cell& c)
{
    unsigned flags = 0x80;
    if (c.note != 0) flags |= 0x01;
    if (c.instrument != 0) flags |= 0x02;
    if (c.volume != 0) flags |= 0x04;
    if (c.effect != 0) flags |= 0x08;
    if (c.parameter != 0) flags |= 0x10;
    put_u8(out, flags);
    if (c.note != 0) put_u8(out, c.note);
    if (c.instrument != 0) put_u8(out, c.instrument);
    if (c.volume != 0) put_u8(out, c.volume);
    if (c.effect != 0) put_u8(out, c.effect);
    if (c.parameter != 0) put_u8(out, c.parameter);
}

void put_pattern(std::vector<std::uint8_t>& out, const Pattern& p)
{
    assert(p.rows >= 1 && p.rows <= 256);
    assert(p.cells.size() == static_cast<std::size_t>(p.rows * g_channel_count));
    put_u32(out, 9); // pattern header length
    put_u8(out, 0);  // packing type
    put_u16(out, static_cast<unsigned>(p.rows));
    const std::size_t size_at = out.size();
    put_u16(out, 0);
    const std::size_t data_start = out.size();
    for (const Cell& c : p.cells)
        put_cell(out, c);
    const std::size_t packed = out.size() - data_start;
    assert(packed <= 0xFFFF);
    patch_u16(out, size_at, static_cast<unsigned>(packed));
}

void put_instrument(std::vector<std::uint8_t>& out, const Instrument& ins)
{
    const Sample& s = ins.sample;
    assert(ins.volume_env.size() >= 2 && ins.volume_env.size() <= k_envelope_points);
    assert(s.loop_start + s.loop_length <= s.pcm.size());

    const std::size_t start = out.size();
    put_u32(out, k_instrument_header_size);
    put_text(out, ins.name, 22);
    put_u8(out, 0);  // instrument type
    put_u16(out, 1); // samples in this instrument
    put_u32(out, k_sample_header_size);
    for (int note = 0; note < 96; ++note)
        put_u8(out, 0); // every note plays sample 0
    for (int i = 0; i < k_envelope_points; ++i) {
        const bool used = i < static_cast<int>(ins.volume_env.size());
        put_u16(out, used ? ins.volume_env[static_cast<std::size_t>(i)].tick : 0u);
        put_u16(out, used ? ins.volume_env[static_cast<std::size_t>(i)].value : 0u);
    }
    for (int i = 0; i < k_envelope_points; ++i)
        put_u32(out, 0); // panning envelope: unused
    put_u8(out, static_cast<unsigned>(ins.volume_env.size()));
    put_u8(out, 0);                                                          // panning points
    put_u8(out, ins.sustain_point < 0 ? 0u : static_cast<unsigned>(ins.sustain_point));
    put_u8(out, 0);                                                          // volume loop start
    put_u8(out, 0);                                                          // volume loop end
    put_u8(out, 0); put_u8(out, 0); put_u8(out, 0);                          // panning sustain, loop
    put_u8(out, ins.sustain_point < 0 ? 1u : 3u);                            // volume envelope on (+ sustain)
    put_u8(out, 0);                                                          // panning envelope off
    put_u8(out, 0); put_u8(out, 0); put_u8(out, 0); put_u8(out, 0);          // no auto-vibrato
    put_u16(out, ins.fadeout);
    while (out.size() - start < k_instrument_header_size)
        put_u8(out, 0); // reserved

    const bool looped = s.loop_length != 0;
    put_u32(out, static_cast<std::uint32_t>(s.pcm.size() * 2)); // lengths and loop points in bytes
    put_u32(out, looped ? s.loop_start * 2 : 0u);
    put_u32(out, looped ? s.loop_length * 2 : 0u);
    put_u8(out, s.volume);
    put_u8(out, static_cast<std::uint8_t>(s.finetune));
    put_u8(out, 0x10u | (looped ? 1u : 0u)); // 16-bit, forward loop or none
    put_u8(out, s.panning);
    put_u8(out, static_cast<std::uint8_t>(s.relative_note));
    put_u8(out, 0); // plain delta coding
    put_text(out, s.name, 22);

    std::int16_t previous = 0;
    for (std::int16_t v : s.pcm) {
        put_u16(out, static_cast<std::uint16_t>(v - previous));
        previous = v;
    }
}

} // namespace

std::vector<std::uint8_t> encode_module()
{
    assert(g_channel_count >= 2 && g_channel_count <= 32 && g_channel_count % 2 == 0);
    assert(!g_orders.empty() && g_orders.size() <= 256);
    std::vector<std::uint8_t> out;
    put_text(out, "Extended Module: ", 17);
    put_text(out, "vq-ru8r", 20);
    put_u8(out, 0x1A);
    put_text(out, "retrace make_module", 20);
    put_u16(out, 0x0104);
    put_u32(out, k_header_size);
    put_u16(out, static_cast<unsigned>(g_orders.size()));
    put_u16(out, 0); // restart position: the song starts over from the top
    put_u16(out, static_cast<unsigned>(g_channel_count));
    put_u16(out, static_cast<unsigned>(g_patterns.size()));
    put_u16(out, static_cast<unsigned>(g_instruments.size()));
    put_u16(out, 1); // linear frequency table
    put_u16(out, k_speed);
    put_u16(out, k_tempo);
    for (std::size_t i = 0; i < 256; ++i)
        put_u8(out, i < g_orders.size() ? g_orders[i] : 0u);
    for (const Pattern& p : g_patterns)
        put_pattern(out, p);
    for (const Instrument& ins : g_instruments)
        put_instrument(out, ins);
    return out;
}

std::vector<std::uint8_t> build_module()
{
    synthesise_instruments();
    compose_song();
    return encode_module();
}
