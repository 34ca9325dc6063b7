// Scene 2's pictures: the dark backdrop with two tracks, and the strip whose
// rows 0-13 scroll along those tracks, repeating every 250 columns.

#include "tools/images/image_gen.h"

#include <cmath>
#include <string>

namespace {

// Screen rows of the two bands that scene 2 adds over the backdrop.
constexpr int kBandRows[] = {100, 182};
constexpr int kBandHeight = 14;
constexpr int kStripPeriod = 250;

}  // namespace

Canvas paint_backdrop() {
    // Deep space in the demo's dusk colours, dim enough that the title, the
    // bands and the flares added over it keep their colour.
    Canvas c = make_canvas(320, 200, kNight);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const float fx = float(x), fy = float(y);
            const float cloud = fractal_noise(fx / 90.0f, fy / 60.0f, 5, 61u);
            const float wisp = fractal_noise(fx / 30.0f + 4.0f, fy / 90.0f, 4, 67u);
            Rgb p = gradient({{0.0f, kNight}, {1.0f, kDusk}}, fy / 200.0f);
            p = mix(p, scale(kViolet, 0.8f), smoothstep(0.45f, 0.8f, cloud) * 0.8f);
            p = mix(p, scale(kMagenta, 0.45f), smoothstep(0.6f, 0.9f, cloud * 0.6f + wisp * 0.5f) * 0.7f);
            const float s = hash01(x, y, 71u);
            if (s > 0.996f) p = mix(p, kIvory, (s - 0.996f) * 150.0f);
            pixel(c, x, y) = p;
        }
    // The tracks: a darker channel under each band, edged by a fine cyan line
    // that fades towards the screen's sides.
    for (int top : kBandRows)
        for (int y = top - 2; y < top + kBandHeight + 2; ++y)
            for (int x = 0; x < 320; ++x) {
                const float side = 1.0f - std::fabs(float(x) - 159.5f) / 170.0f;
                Rgb& p = pixel(c, x, y);
                if (y == top - 2 || y == top + kBandHeight + 1)
                    p = mix(p, kCyan, 0.55f * side);
                else
                    p = scale(p, 0.35f);
            }
    return c;
}

IndexedPicture paint_band_strip() {
    // One period of 250 columns: what the spheres are made of, a run of
    // chevrons and a dotted tail, between two rails; drawn hard-edged so that
    // rows stay long runs. The demo's name is left to the title above it.
    constexpr int kWidth = 256, kHeight = 20;
    Mask ink = make_mask(kStripPeriod, kHeight);
    const std::string words = "2048 FLARES";
    draw_text(ink, words, 10.0f, 2.0f, 1.5f, 0.8f, true);
    const float chevrons = 10.0f + text_width(words, 1.5f) + 12.0f;
    for (int k = 0; k < 5; ++k) {
        const float x = chevrons + float(k) * 12.0f;
        stroke_segment(ink, x, 2.5f, x + 4.5f, 7.0f, 0.9f);
        stroke_segment(ink, x + 4.5f, 7.0f, x, 11.5f, 0.9f);
    }
    const float dots = chevrons + 5.0f * 12.0f + 10.0f;
    for (int k = 0; dots + float(k) * 8.0f < float(kStripPeriod) - 6.0f; ++k)
        fill_disc(ink, dots + float(k) * 8.0f, 7.0f, 1.6f - float(k) * 0.08f);
    harden(ink, 0.5f);
    Canvas c = make_canvas(kWidth, kHeight, {0.0f, 0.0f, 0.0f});
    for (int y = 0; y < kBandHeight; ++y) {
        const Rgb colour = gradient({{2.0f, kAmber}, {6.0f, kCoral}, {11.0f, kMagenta}}, float(y));
        for (int x = 0; x < kWidth; ++x) {
            const int px = x % kStripPeriod;
            if (y == 0 || y == kBandHeight - 1)
                pixel(c, x, y) = scale(kCyan, 0.5f);
            else if (ink.cover[std::size_t(y * kStripPeriod + px)] > 0.0f)
                pixel(c, x, y) = colour;
        }
    }
    std::vector<Rgb> palette = {{0.0f, 0.0f, 0.0f}, scale(kCyan, 0.5f)};
    add_ramp(palette, kAmber, kCoral, 5);
    add_ramp(palette, kCoral, kMagenta, 6);
    return quantize(c, palette);
}
