// The two file formats the demo embeds: 24-bit BMP and 8-bit run-length PCX,
// plus the palette quantizer that feeds the PCX writer.
//
// A PCX file's size is fixed in advance, so the encoder finds the shortest
// encoding and then lengthens it without changing a pixel: a literal byte below
// 192 is rewritten as a run of one, and a run is split in two.

#include "tools/images/image_gen.h"

#include <cmath>
#include <stdexcept>

namespace {

void put_u16(std::vector<std::uint8_t>& out, std::size_t at, unsigned v) {
    out[at] = std::uint8_t(v & 0xFF);
    out[at + 1] = std::uint8_t((v >> 8) & 0xFF);
}

void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    put_u16(out, at, v & 0xFFFF);
    put_u16(out, at + 2, v >> 16);
}

std::uint8_t to_byte(float c) { return std::uint8_t(std::lround(clamp01(c) * 255.0f)); }

constexpr std::size_t kBmpHeader = 54;
constexpr std::size_t kPcxHeader = 128;
constexpr std::size_t kPcxTrailer = 769;  // the byte 12 and 256 RGB triplets
constexpr int kLongestRun = 63;
constexpr int kFirstRunByte = 192;  // bytes 192..255 are run counts 0..63

// One element of the run-length stream: a literal byte or a counted run.
struct Code {
    std::uint8_t value;
    int count;
    bool literal;  // only for count 1 and value < 192
};

int code_size(const Code& c) { return c.literal ? 1 : 2; }

// The shortest encoding: runs of equal bytes up to 63 long, never across a row
// end; a lone byte below 192 is written as itself.
std::vector<Code> shortest_codes(const IndexedPicture& p) {
    std::vector<Code> codes;
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = &p.indices[std::size_t(y * p.width)];
        int x = 0;
        while (x < p.width) {
            int n = 1;
            while (x + n < p.width && n < kLongestRun && row[x + n] == row[x]) ++n;
            codes.push_back({row[x], n, n == 1 && row[x] < kFirstRunByte});
            x += n;
        }
    }
    return codes;
}

std::size_t stream_size(const std::vector<Code>& codes) {
    std::size_t n = 0;
    for (const Code& c : codes) n += std::size_t(code_size(c));
    return n;
}

// Lengthens the stream by `extra` bytes: first one literal becomes a run of one
// if extra is odd, then runs are split (+2 each) in sweeps from the top, then,
// if runs run out, literals become runs of one (+1 each).
bool pad_codes(std::vector<Code>& codes, std::size_t extra) {
    auto make_run_of_one = [&](bool stop_after_one) {
        for (Code& c : codes)
            if (extra > 0 && c.literal) {
                c.literal = false;
                --extra;
                if (stop_after_one) return;
            }
    };
    if (extra % 2 == 1) make_run_of_one(true);
    bool split_any = true;
    while (extra >= 2 && split_any) {
        split_any = false;
        std::vector<Code> next;
        next.reserve(codes.size() * 2);
        for (const Code& c : codes) {
            if (extra >= 2 && c.count >= 2) {
                next.push_back({c.value, c.count - 1, false});
                next.push_back({c.value, 1, false});
                extra -= 2;
                split_any = true;
            } else {
                next.push_back(c);
            }
        }
        codes.swap(next);
    }
    make_run_of_one(false);
    return extra == 0;
}

}  // namespace

int palette_level(float c) { return int(std::lround(clamp01(c) * 63.0f)); }

// The DAC level in the top six bits, repeated in the low two so that a viewer
// shows full white as 255; the demo drops the low bits again.
std::uint8_t palette_byte(float c) {
    const int level = palette_level(c);
    return std::uint8_t(level * 4 + level / 16);
}

IndexedPicture quantize(const Canvas& canvas, const std::vector<Rgb>& palette) {
    if (palette.empty() || palette.size() > 256) throw std::runtime_error("palette needs 1..256 colours");
    // Compare with the colours the demo will see (6-bit levels times 4).
    std::vector<int> seen;
    for (const Rgb& c : palette)
        for (float v : {c.r, c.g, c.b}) seen.push_back(palette_level(v) * 4);
    IndexedPicture out{canvas.width, canvas.height, {}, palette};
    out.indices.resize(canvas.pixels.size());
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Rgb& p = canvas.pixels[i];
        const float r = clamp01(p.r) * 255.0f, g = clamp01(p.g) * 255.0f, b = clamp01(p.b) * 255.0f;
        float best = 1e30f;
        std::size_t best_k = 0;
        for (std::size_t k = 0; k < palette.size(); ++k) {
            const float dr = r - float(seen[3 * k]), dg = g - float(seen[3 * k + 1]),
                        db = b - float(seen[3 * k + 2]);
            // Green weighs most in perceived brightness, blue least.
            const float d = 3.0f * dr * dr + 4.0f * dg * dg + 2.0f * db * db;
            if (d < best) {
                best = d;
                best_k = k;
            }
        }
        out.indices[i] = std::uint8_t(best_k);
    }
    return out;
}

std::vector<std::uint8_t> encode_bmp24(const Canvas& canvas, std::size_t file_size) {
    const std::size_t row_bytes = std::size_t(canvas.width) * 3;
    if (row_bytes % 4 != 0) throw std::runtime_error("BMP rows would need padding");
    const std::size_t pixel_bytes = row_bytes * std::size_t(canvas.height);
    if (kBmpHeader + pixel_bytes > file_size) throw std::runtime_error("BMP does not fit its size");
    std::vector<std::uint8_t> out(file_size, 0);  // what follows the rows stays zero
    out[0] = 'B';
    out[1] = 'M';
    put_u32(out, 2, std::uint32_t(file_size));
    put_u32(out, 10, kBmpHeader);  // offset of the pixel rows
    put_u32(out, 14, 40);          // information header size
    put_u32(out, 18, std::uint32_t(canvas.width));
    put_u32(out, 22, std::uint32_t(canvas.height));  // positive: bottom row first
    put_u16(out, 26, 1);                             // planes
    put_u16(out, 28, 24);                            // bits per pixel
    put_u32(out, 34, std::uint32_t(pixel_bytes));    // compression (30) stays 0
    put_u32(out, 38, 2835);                          // 72 dots per inch, in dots per metre
    put_u32(out, 42, 2835);
    std::size_t at = kBmpHeader;
    for (int y = canvas.height - 1; y >= 0; --y)
        for (int x = 0; x < canvas.width; ++x) {
            const Rgb& p = canvas.pixels[std::size_t(y * canvas.width + x)];
            out[at++] = to_byte(p.b);
            out[at++] = to_byte(p.g);
            out[at++] = to_byte(p.r);
        }
    return out;
}

std::size_t pcx_shortest_size(const IndexedPicture& picture) {
    return kPcxHeader + stream_size(shortest_codes(picture)) + kPcxTrailer;
}

std::vector<std::uint8_t> encode_pcx(const IndexedPicture& p, std::size_t file_size, const std::string& name) {
    std::vector<Code> codes = shortest_codes(p);
    const std::size_t shortest = kPcxHeader + stream_size(codes) + kPcxTrailer;
    if (shortest > file_size)
        throw std::runtime_error(name + ": shortest encoding is " + std::to_string(shortest) +
                                 " bytes, more than its " + std::to_string(file_size));
    if (!pad_codes(codes, file_size - shortest))
        throw std::runtime_error(name + ": cannot lengthen the encoding to its size");

    std::vector<std::uint8_t> out(kPcxHeader, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version: 256-colour palette at the end
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel and plane
    put_u16(out, 8, unsigned(p.width - 1));  // xmin, ymin (4..7) stay 0
    put_u16(out, 10, unsigned(p.height - 1));
    put_u16(out, 12, 72);  // dots per inch
    put_u16(out, 14, 72);
    out[65] = 1;  // planes
    put_u16(out, 66, unsigned(p.width));  // bytes per line
    put_u16(out, 68, 1);                  // colour palette
    for (const Code& c : codes) {
        if (c.literal) {
            out.push_back(c.value);
        } else {
            out.push_back(std::uint8_t(kFirstRunByte + c.count));
            out.push_back(c.value);
        }
    }
    out.push_back(12);
    for (std::size_t k = 0; k < 256; ++k) {
        const Rgb c = k < p.palette.size() ? p.palette[k] : Rgb{0.0f, 0.0f, 0.0f};
        out.push_back(palette_byte(c.r));
        out.push_back(palette_byte(c.g));
        out.push_back(palette_byte(c.b));
    }
    return out;
}
