// The window's scaler at work: each source row is scaled across once, into
// one of two held lines (a plain repeat of pixels where the width is a whole
// multiple), and each output row is a copy of one held line or a byte-wise
// blend of two.

#include "platform/host/picture_scaler.h"

#include <cstring>

#include "simd/cpu_clones.h"

namespace {

// a and b weighed (256 - w) : w, each 8-bit field rounded on its own: red and
// blue in one multiply, 16 bits apart, green in another.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t v = 256 - w;
    const std::uint32_t rb = ((a & 0xFF00FF) * v + (b & 0xFF00FF) * w + 0x800080) >> 8 & 0xFF00FF;
    const std::uint32_t g = ((a & 0x00FF00) * v + (b & 0x00FF00) * w + 0x008000) >> 8 & 0x00FF00;
    return rb | g;
}

// into = a and b weighed (256 - wb) : wb, byte by byte, rounded.
RETRACE_CPU_CLONES void blend_bytes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* __restrict into,
                                    std::size_t count, unsigned wb) {
    const unsigned wa = 256 - wb;
    for (std::size_t i = 0; i < count; ++i) into[i] = static_cast<std::uint8_t>((a[i] * wa + b[i] * wb + 128) >> 8);
}

}  // namespace

PictureScaler::PictureScaler(int in_width, int in_height, int out_width, int out_height, ScaleFilter filter)
    : in_w_(in_width), in_h_(in_height), out_w_(out_width), out_h_(out_height),
      rows_(scale_taps(in_height, out_height, filter)), lines_(2 * static_cast<std::size_t>(out_width)) {
    const std::vector<ScaleTap> columns = scale_taps(in_width, out_width, filter);
    for (int x = 0; x < out_width; ++x) {
        const ScaleTap& t = columns[static_cast<std::size_t>(x)];
        column_sources_.push_back(t.first);
        if (t.weight != 0) blended_columns_.push_back({x, t});
    }
    const int k = in_width > 0 ? out_width / in_width : 0;
    bool repeats = k > 0 && k * in_width == out_width && blended_columns_.empty();
    for (int x = 0; repeats && x < out_width; ++x) repeats = column_sources_[static_cast<std::size_t>(x)] == x / k;
    column_repeat_ = repeats ? k : 0;
}

bool PictureScaler::scales(int in_width, int in_height, int out_width, int out_height) const {
    return in_width == in_w_ && in_height == in_h_ && out_width == out_w_ && out_height == out_h_;
}

// Down the output rows, each source row scaled across once when the first row
// needs it: most output rows are then a copy of one such line, the others a
// blend of two, byte by byte.
void PictureScaler::scale(const std::uint32_t* in, std::uint8_t* out, int out_pitch) {
    held_[0] = held_[1] = -1;
    const std::size_t row_bytes = static_cast<std::size_t>(out_w_) * 4;
    for (int y = 0; y < out_h_; ++y) {
        const ScaleTap& t = rows_[static_cast<std::size_t>(y)];
        const auto* a = reinterpret_cast<const std::uint8_t*>(line(in, t.first));
        std::uint8_t* __restrict into = out + static_cast<std::ptrdiff_t>(y) * out_pitch;
        if (t.weight == 0) {
            std::memcpy(into, a, row_bytes);
            continue;
        }
        const auto* b = reinterpret_cast<const std::uint8_t*>(line(in, t.second));
        blend_bytes(a, b, into, row_bytes, static_cast<unsigned>(t.weight));
    }
}

// The two rows an output row blends are neighbours, so one is even and one odd:
// each has its own line.
const std::uint32_t* PictureScaler::line(const std::uint32_t* in, int source_row) {
    const int slot = source_row & 1;
    std::uint32_t* __restrict into = lines_.data() + static_cast<std::size_t>(slot) * out_w_;
    if (held_[slot] == source_row) return into;
    held_[slot] = source_row;
    const std::uint32_t* row = in + static_cast<std::size_t>(source_row) * in_w_;
    if (column_repeat_ > 0) {
        for (int x = 0, k = column_repeat_; x < in_w_; ++x)
            for (int r = 0; r < k; ++r) into[x * k + r] = row[x];
        return into;
    }
    const int* sources = column_sources_.data();
    for (int x = 0, w = out_w_; x < w; ++x) into[x] = row[sources[x]];
    for (const auto& [x, t] : blended_columns_)
        into[x] = mix(row[t.first], row[t.second], static_cast<std::uint32_t>(t.weight));
    return into;
}
