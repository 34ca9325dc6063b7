/*
 * Resizes an 8-bit plane in two passes, using taps worked out once in the constructor so that
 * scale computes no positions. The first pass stretches every source row to the output width in
 * across_; the second blends two of those rows for each output row. across_ is scratch space
 * shared by all calls on one object, so two calls on it must not overlap.
 */
#include "platform/host/sharp_scaler.h"

SharpScaler::SharpScaler(int in_width, int in_height, int out_width, int out_height)
    : in_w_(in_width), in_h_(in_height), out_w_(out_width), out_h_(out_height),
      columns_(scale_taps(in_width, out_width, ScaleFilter::sharp)),
      rows_(scale_taps(in_height, out_height, ScaleFilter::sharp)),
      across_(static_cast<std::size_t>(in_height) * out_width) {}

// Across first, each source row once; then down, two of those per output row.
void SharpScaler::scale(const std::uint8_t* in, std::uint8_t* out) {
    // Locals, since byte stores could otherwise alias the members.
    const int in_w = in_w_, in_h = in_h_, out_w = out_w_, out_h = out_h_;
    for (int y = 0; y < in_h; ++y) {
        const std::uint8_t* row = in + static_cast<std::size_t>(y) * in_w;
        std::uint16_t* into = across_.data() + static_cast<std::size_t>(y) * out_w;
        for (int x = 0; x < out_w; ++x) {
            const ScaleTap& t = columns_[static_cast<std::size_t>(x)];
            // The weights add up to 256, so the largest sum is 255 * 256 = 65280, which fits 16
            // bits. Pixels 200 and 100 at weight 64 give 44800, or 175 in 8.8.
            into[x] = static_cast<std::uint16_t>(row[t.first] * (256 - t.weight) + row[t.second] * t.weight);
        }
    }
    for (int y = 0; y < out_h; ++y) {
        const ScaleTap& t = rows_[static_cast<std::size_t>(y)];
        const std::uint16_t* __restrict a = across_.data() + static_cast<std::size_t>(t.first) * out_w;
        const std::uint16_t* __restrict b = across_.data() + static_cast<std::size_t>(t.second) * out_w;
        std::uint8_t* __restrict into = out + static_cast<std::size_t>(y) * out_w;
        const std::uint32_t wa = static_cast<std::uint32_t>(256 - t.weight), wb = static_cast<std::uint32_t>(t.weight);
        // The second weighting brings the fraction to 16 bits, and 32768 is the half that makes
        // the shift round.
        for (int i = 0; i < out_w; ++i) into[i] = static_cast<std::uint8_t>((a[i] * wa + b[i] * wb + 32768) >> 16);
    }
}
