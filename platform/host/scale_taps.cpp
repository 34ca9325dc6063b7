// The taps of the window's three filters: where each output pixel of a
// scaled line samples its source line, and how much of each of the two
// pixels it takes.

#include "platform/host/scale_taps.h"

#include <algorithm>

namespace {

// Each output pixel takes the source pixel its centre falls in.
std::vector<ScaleTap> nearest(int source, int out) {
    std::vector<ScaleTap> result(static_cast<std::size_t>(out));
    for (int x = 0; x < out; ++x) {
        const int at = static_cast<int>((2LL * x + 1) * source / (2LL * out));
        result[static_cast<std::size_t>(x)] = {at, at, 0};
    }
    return result;
}

// The line repeated k times (nearest-neighbour), then bilinear to out: output
// pixel x samples it at (x + 0.5) * k * source / out - 0.5, between two
// repeated pixels that are often copies of one source pixel, which keeps edges
// sharp. k = 1 is plain bilinear; the edges repeat outwards.
std::vector<ScaleTap> prescaled_linear(int source, int out, int k) {
    const long long prescaled = static_cast<long long>(k) * source;
    std::vector<ScaleTap> result(static_cast<std::size_t>(out));
    for (int x = 0; x < out; ++x) {
        // In 1/256 of a prescaled pixel.
        long long at = ((2LL * x + 1) * prescaled * 256) / (2LL * out) - 128;
        at = std::clamp<long long>(at, 0, (prescaled - 1) * 256);
        const long long left = at >> 8;
        const long long right = std::min(left + 1, prescaled - 1);
        const int first = static_cast<int>(left / k), second = static_cast<int>(right / k);
        // Two copies of one source pixel need no blend.
        result[static_cast<std::size_t>(x)] = {first, second, first == second ? 0 : static_cast<int>(at & 255)};
    }
    return result;
}

}  // namespace

std::vector<ScaleTap> scale_taps(int source, int out, ScaleFilter filter) {
    switch (filter) {
    case ScaleFilter::nearest: return nearest(source, out);
    case ScaleFilter::linear: return prescaled_linear(source, out, 1);
    case ScaleFilter::sharp: break;
    }
    // The largest integer multiple that fits.
    return prescaled_linear(source, out, std::max(1, out / source));
}
