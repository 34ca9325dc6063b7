// Writes the seed corpora of the fuzz targets from the committed assets and
// module: each file whole in the input layout of its target, and variants cut
// short, with corrupted fields, or with dimensions that do not match. Usage:
// make_seeds SOURCE_DIR OUT_DIR; OUT_DIR/<target>/ must exist. The same bytes
// on every run.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that cannot be opened gives an empty vector, the same as a file of no bytes.
Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_seed(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian: the bytes 0x34 0x12 read as 0x1234. Neither reader checks bounds, so the caller
// must know that the field lies inside b.
std::uint32_t u16_at(const Bytes& b, std::size_t at) { return b[at] | std::uint32_t{b[at + 1]} << 8; }
std::uint32_t u32_at(const Bytes& b, std::size_t at) { return u16_at(b, at) | u16_at(b, at + 2) << 16; }
// Overwrites two bytes in place and never grows b; bits of value above the low 16 are dropped.
void put_u16(Bytes& b, std::size_t at, std::uint32_t value) {
    b[at] = static_cast<std::uint8_t>(value);
    b[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
void put_u32(Bytes& b, std::size_t at, std::uint32_t value) {
    put_u16(b, at, value & 0xFFFF);
    put_u16(b, at + 2, value >> 16);
}

// The minimum keeps the end iterator in range, so a size past the end gives a copy of the whole of
// b.
Bytes cut(const Bytes& b, std::size_t size) { return Bytes(b.begin(), b.begin() + static_cast<long>(std::min(size, b.size()))); }

// Every stride-th byte from start on set to value.
Bytes scribbled(Bytes b, std::size_t start, std::size_t stride, std::uint8_t value) {
    // b is a copy of its own, so the caller's bytes stay intact; a start past the end changes
    // nothing.
    for (std::size_t i = start; i < b.size(); i += stride) b[i] = value;
    return b;
}

// The image targets' layout: width and height, then the file.
Bytes with_size(int width, int height, const Bytes& file) {
    Bytes seed(4);
    // The BMP target takes each side modulo 401, so 320 arrives as 320 but 640 arrives as 239.
    put_u16(seed, 0, static_cast<std::uint32_t>(width));
    put_u16(seed, 2, static_cast<std::uint32_t>(height));
    seed.insert(seed.end(), file.begin(), file.end());
    return seed;
}

// data_start is the length of the format's fixed header. The file's bytes stay whole in the two
// seeds with wrong dimensions; the other variants damage the file and keep the true dimensions.
void image_seeds(const fs::path& dir, const std::string& stem, const Bytes& file, int width, int height,
                 std::size_t data_start) {
    write_seed(dir, stem, with_size(width, height, file));
    write_seed(dir, stem + "-half", with_size(width, height, cut(file, file.size() / 2)));
    // The header survives with seven bytes of what follows it: 61 bytes of a BMP, 135 of a PCX.
    write_seed(dir, stem + "-header", with_size(width, height, cut(file, data_start + 7)));
    // Starting at data_start leaves the header valid. In PCX data 0xFF is a run marker with the
    // longest count, 63, so these bytes upset the run lengths.
    write_seed(dir, stem + "-runs", with_size(width, height, scribbled(file, data_start, 97, 0xFF)));
    // For a 320x200 image these two ask for 323x201 and 161x67.
    write_seed(dir, stem + "-wider", with_size(width + 3, height + 1, file));
    write_seed(dir, stem + "-narrower", with_size(width / 2 + 1, height / 3 + 1, file));
}

void mesh_seeds(const fs::path& dir, const std::string& stem, const Bytes& file) {
    // The mesh layout is one scale byte, then the file. The braces in s{scale} make a vector
    // holding that byte; parentheses would make scale zero bytes.
    auto seed = [&](const std::string& name, std::uint8_t scale, const Bytes& bytes) {
        Bytes s{scale};
        s.insert(s.end(), bytes.begin(), bytes.end());
        write_seed(dir, stem + name, s);
    };
    for (std::uint8_t scale = 0; scale < 8; ++scale) seed("-scale" + std::to_string(scale), scale, file);
    for (std::size_t at : {std::size_t{40}, file.size() / 3, file.size() / 2, file.size() - 9})
        seed("-cut" + std::to_string(at), 0, cut(file, at));
    // The first vertex list, wherever it stands, claims 65535 vertices.
    for (std::size_t p = 0; p + 8 < file.size(); ++p) {
        // 0x4110 is the 3DS vertex list chunk: a 2-byte id, a 4-byte length, then the 16-bit count
        // at p + 6. This is a plain byte scan, not a walk over chunks, and the loop's bound keeps
        // p + 7 inside the file.
        if (file[p] == 0x10 && file[p + 1] == 0x41) {
            Bytes many = file;
            put_u16(many, p + 6, 0xFFFF);
            seed("-many-vertices", 0, many);
            break;
        }
    }
    Bytes long_main = file;
    // The length of the file's first chunk follows its 2-byte id.
    put_u32(long_main, 2, 0xFFFFFFFFu);
    seed("-long-main", 0, long_main);
    seed("-scribbled", 0, scribbled(file, 20, 53, 0xFF));
}

// A small playable module from ours: its header, its first pattern as the
// whole song and its first instrument with its samples.
Bytes small_module(const Bytes& xm, bool with_instrument) {
    // The XM header size at 60 counts from its own position: 276 puts the first pattern at 336.
    const std::size_t patterns_start = 60 + u32_at(xm, 60);
    const std::size_t first_pattern_size = u32_at(xm, patterns_start) + u16_at(xm, patterns_start + 7);
    std::size_t at = patterns_start;
    // A pattern takes its header length plus the packed data size at offset 7. Stepping over as
    // many as the count at 70 says leads to the first instrument, which is read even when
    // with_instrument is false, so xm must hold one.
    for (std::uint32_t p = 0; p < u16_at(xm, 70); ++p) at += u32_at(xm, at) + u16_at(xm, at + 7);
    const std::size_t instrument_start = at;
    const std::uint32_t samples = u16_at(xm, at + 27);
    std::size_t instrument_end = at + u32_at(xm, at);
    // The sample header size is present only when the instrument has samples. The sample headers
    // stand together, each beginning with its data length, and the data follows them. An
    // instrument of 263 bytes with two 40-byte headers and 1000 and 500 bytes of data spans 1843.
    if (samples > 0) {
        const std::size_t sample_header = u32_at(xm, at + 29);
        std::size_t data = 0;
        for (std::uint32_t s = 0; s < samples; ++s) data += u32_at(xm, instrument_end + s * sample_header);
        instrument_end += samples * sample_header + data;
    }

    // The offsets above were measured on the untouched xm; the counts are rewritten only in this
    // copy.
    Bytes small = cut(xm, patterns_start + first_pattern_size);
    put_u16(small, 64, 1);  // song length
    put_u16(small, 66, 0);  // restart position
    small[80] = 0;          // the one order plays pattern 0
    put_u16(small, 70, 1);
    put_u16(small, 72, with_instrument ? 1 : 0);
    if (with_instrument)
        small.insert(small.end(), xm.begin() + static_cast<long>(instrument_start),
                     xm.begin() + static_cast<long>(instrument_end));
    return small;
}

void module_seeds(const fs::path& dir, const Bytes& xm) {
    const Bytes small = small_module(xm, true);
    write_seed(dir, "module", xm);
    write_seed(dir, "one-pattern", small_module(xm, false));
    write_seed(dir, "one-instrument", small);
    for (std::size_t at : {std::size_t{17}, std::size_t{70}, std::size_t{336}, small.size() / 2, small.size() - 1})
        write_seed(dir, "cut" + std::to_string(at), cut(small, at));
    // Header fields: 16-bit values at these offsets set to each of the values.
    const struct {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    } kFields[] = {{"song-length-0", 64, 0},    {"song-length-max", 64, 0xFFFF}, {"restart-past-end", 66, 200},
                   {"channels-0", 68, 0},       {"channels-max", 68, 0xFFFF},    {"patterns-max", 70, 0xFFFF},
                   {"instruments-max", 72, 0xFFFF}, {"tempo-0", 76, 0},          {"bpm-0", 78, 0},
                   {"bpm-max", 78, 0xFFFF},     {"order-past-patterns", 80, 0xFF}};
    // Each seed starts from a fresh copy, so one field is wrong at a time. At 80 the orders are
    // single bytes: the first becomes 0xFF and the second 0.
    for (const auto& field : kFields) {
        Bytes bad = small;
        put_u16(bad, field.at, field.value);
        write_seed(dir, field.name, bad);
    }
    Bytes header_size = small;
    put_u32(header_size, 60, 0xFFFFFF00u);
    write_seed(dir, "header-size-huge", header_size);
    write_seed(dir, "scribbled", scribbled(small, 100, 41, 0xFF));
    write_seed(dir, "empty", {});
    write_seed(dir, "not-xm", {'h', 'e', 'l', 'l', 'o'});
}

// xorshift32, for the triangles of the rasterizer seeds.
std::uint32_t next_random(std::uint32_t& state) {
    // A state of zero would stay zero for good, so the starting value must not be zero.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Rasterizer seeds: each rasterizer with ordinary triangles in front of the
// camera, in the target's layout (an ordinary value is tag 0 and 16 bits).
void raster_seeds(const fs::path& dir) {
    // The fixed start makes runs repeatable. The lambdas share this one state, so an added or
    // moved draw changes the seeds after it.
    std::uint32_t state = 0x2545F491u;
    // Inverse of wild_float, for values from lo to hi - 1. With range 400, 200 becomes 16384,
    // stored as 0x00 0x40, and reads back as 200 if the reader passes the same range. A value must
    // stay below range to fit 16 signed bits.
    auto ordinary = [&](Bytes& s, int lo, int hi, int range) {
        const int value = lo + static_cast<int>(next_random(state) % static_cast<std::uint32_t>(hi - lo));
        const int scaled = value * 32768 / range;
        s.push_back(0);
        s.push_back(static_cast<std::uint8_t>(scaled));
        s.push_back(static_cast<std::uint8_t>(scaled >> 8));
    };
    auto corner = [&](Bytes& s) {
        ordinary(s, -300, 300, 400);
        ordinary(s, -200, 200, 400);
        s.push_back(255);  // z as a value of its own
        ordinary(s, -150, 500, 600);
        ordinary(s, -100, 700, 800);
        ordinary(s, -100, 700, 800);
    };
    for (std::uint8_t mode = 0; mode < 4; ++mode) {
        for (int variant = 0; variant < 3; ++variant) {
            Bytes s{mode};
            if (mode == 0 || mode == 2) {
                s.push_back(static_cast<std::uint8_t>(8 - variant * 3));
                s.push_back(static_cast<std::uint8_t>(6 + variant));
            }
            if (mode == 3) {
                s.push_back(0);
                s.push_back(static_cast<std::uint8_t>(variant));
                // Stays three below the number of vertices written next: 13 for 16, 23 for 26, 33
                // for 36.
                s.push_back(static_cast<std::uint8_t>(13 + 10 * variant));
                for (int v = 0; v < 16 + 10 * variant; ++v) {
                    corner(s);
                    // Two values of three bytes each go; their random draws still count.
                    s.resize(s.size() - 6);  // a vertex has no u, v: its normal follows
                    ordinary(s, -1000, 1000, 1000);
                    ordinary(s, -1000, 1000, 1000);
                }
                for (int f = 0; f < 3 * 40; ++f) s.push_back(static_cast<std::uint8_t>(next_random(state)));
            } else {
                for (int t = 0; t < 8 + 8 * variant; ++t) {
                    if (mode == 1) {
                        for (int k = 0; k < 12; ++k) s.push_back(static_cast<std::uint8_t>(next_random(state)));
                        s.push_back(static_cast<std::uint8_t>(t & 1));
                    }
                    s.push_back(static_cast<std::uint8_t>(variant));
                    for (int k = 0; k < 3; ++k) corner(s);
                }
            }
            write_seed(dir, "mode" + std::to_string(mode) + "-" + std::to_string(variant), s);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    const fs::path source = argv[1], out = argv[2];
    std::vector<fs::path> assets(fs::directory_iterator(source / "assets"), fs::directory_iterator());
    // Directory order is unspecified; sorting fixes the order of the work.
    std::sort(assets.begin(), assets.end());
    for (const fs::path& path : assets) {
        const Bytes file = read_file(path);
        const std::string stem = path.stem().string(), ext = path.extension().string();
        if (ext == ".bmp") {
            // Width and height are header fields at 18 and 22 (this tool may read them).
            image_seeds(out / "bmp_fuzz", stem, file, static_cast<int>(u32_at(file, 18)),
                        static_cast<int>(u32_at(file, 22)), 54);
        } else if (ext == ".pcx") {
            // PCX stores inclusive corners, hence the + 1: columns 0 to 319 make a width of 320.
            image_seeds(out / "pcx_fuzz", stem, file, static_cast<int>(u16_at(file, 8) - u16_at(file, 4) + 1),
                        static_cast<int>(u16_at(file, 10) - u16_at(file, 6) + 1), 128);
        } else if (ext == ".3ds") {
            mesh_seeds(out / "mesh_fuzz", stem, file);
        }
    }
    module_seeds(out / "music_fuzz", read_file(source / "vq-ru8r.xm"));
    raster_seeds(out / "raster_fuzz");
    return 0;
}
