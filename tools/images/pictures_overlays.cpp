// The pictures laid over the dithered scenes 4, 5 and 7: two title cards, the
// seam mask of scene 5 and its pulsing band. Over the dither only pixels with
// a colour byte above 4 count, so everything that is not part of a graphic is
// exactly black, and the cards stand on a dark plate that hides the dither.

#include "tools/images/image_gen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The card's plate runs from a deep magenta at its top to a deep violet at
// its foot: the dithered scenes' one patch of the demo's colours.
// (About 0.3 of kMagenta and 0.35 of kViolet, written out: those are
// initialised in another file, after this one may be.)
const Rgb kPlateTop = rgb8(68, 14, 42), kPlate = rgb8(30, 9, 41);
constexpr float kCardHeight = 42.0f;

// The rule under a card: eight steps from amber through coral and magenta to
// cyan, so that it stays a few long runs.
constexpr int kRuleSteps = 8;
Rgb rule_colour(int step) {
    return gradient({{0.0f, kAmber}, {0.35f, kCoral}, {0.7f, kMagenta}, {1.0f, kCyan}},
                    float(step) / float(kRuleSteps - 1));
}

// The width of a card with these words.
float card_width(const std::string& title, const std::string& subtitle) {
    return 44.0f + std::max(text_width(title, 2.0f), text_width(subtitle, 1.5f));
}

// A card: the plate, an accent bar, a ring emblem, a title and a subtitle;
// (x, y) is its top-left corner, on whole pixels.
void paint_card(Canvas& c, float x, float y, const std::string& title, const std::string& subtitle) {
    const float width = std::ceil(card_width(title, subtitle));
    for (int row = int(y); row < int(y + kCardHeight); ++row) {
        const float t = (float(row) - y) / kCardHeight;
        const Rgb plate = mix(kPlateTop, kPlate, t);
        for (int col = int(x); col < int(x + width); ++col) pixel(c, col, row) = plate;
        const Rgb accent = gradient({{0.0f, kAmber}, {1.0f, kMagenta}}, t);
        for (int col = int(x); col < int(x) + 3; ++col) pixel(c, col, row) = accent;
    }
    for (int col = int(x); col < int(x + width); ++col) {
        const Rgb rule = rule_colour(int((float(col) - x) / width * float(kRuleSteps)));
        for (int row = int(y + kCardHeight) + 2; row < int(y + kCardHeight) + 4; ++row) pixel(c, col, row) = rule;
    }
    Mask ring = make_mask(c.width, c.height);
    stroke_ring(ring, x + 22.0f, y + 21.0f, 10.0f, 1.6f);
    Mask core = make_mask(c.width, c.height);
    fill_disc(core, x + 22.0f, y + 21.0f, 4.5f);
    harden(ring, 0.5f);
    harden(core, 0.5f);
    paint(c, ring, kCoral);
    paint(c, core, kAmber);
    Mask big = make_mask(c.width, c.height);
    draw_text(big, title, x + 38.0f, y + 8.0f, 2.0f, 0.9f);
    paint(c, big, kIvory);
    Mask small = make_mask(c.width, c.height);
    draw_text(small, subtitle, x + 38.0f, y + 27.0f, 1.5f, 0.7f, true);
    harden(small, 0.45f);
    paint(c, small, kCyan);
}

std::vector<Rgb> card_palette() {
    std::vector<Rgb> palette = {{0.0f, 0.0f, 0.0f}};
    add_ramp(palette, kPlateTop, kPlate, 12);
    for (int k = 0; k < kRuleSteps; ++k) palette.push_back(rule_colour(k));
    add_ramp(palette, kPlate, kIvory, 5);
    add_ramp(palette, kPlate, kCyan, 4);
    add_ramp(palette, kPlate, kCoral, 5);
    add_ramp(palette, kCoral, kAmber, 4);
    add_ramp(palette, kAmber, kMagenta, 8);
    return palette;
}

// A triangle wave in -1..1 with period 1.
float triangle(float t) { return 4.0f * std::fabs(t - std::floor(t) - 0.5f) - 1.0f; }

}  // namespace

// Scene 4's card keeps to the upper-left quarter of the screen, scene 7's to
// the lower-right one (columns 160-319, rows 100-199), 8 pixels in from the
// screen's edges.
IndexedPicture paint_scene4_overlay() {
    Canvas c = make_canvas(320, 200, {0.0f, 0.0f, 0.0f});
    const std::string title = "16 GREYS", subtitle = "IN ONE BIT";
    if (8.0f + std::ceil(card_width(title, subtitle)) > 160.0f) throw std::runtime_error("scene 4 card: too wide");
    paint_card(c, 8.0f, 8.0f, title, subtitle);
    return quantize(c, card_palette());
}

IndexedPicture paint_scene7_overlay() {
    Canvas c = make_canvas(320, 200, {0.0f, 0.0f, 0.0f});
    const std::string title = "THE RING", subtitle = "80 X 50 CELLS";
    const float x = 312.0f - std::ceil(card_width(title, subtitle));
    if (x < 160.0f) throw std::runtime_error("scene 7 card: too wide");
    paint_card(c, x, 150.0f, title, subtitle);
    return quantize(c, card_palette());
}

IndexedPicture paint_seam_mask() {
    // Index 0 left of the seam, 1 from it on; the seam zigzags down the screen
    // in two rhythms and stays within columns 131 to 178.
    IndexedPicture p{320, 200, std::vector<std::uint8_t>(64000, 0), {{0.0f, 0.0f, 0.0f}, kIvory}};
    for (int y = 0; y < 200; ++y) {
        const float fy = float(y);
        const int seam = std::clamp(int(std::floor(154.5f + 16.0f * triangle(fy / 26.0f) + 7.0f * triangle(fy / 9.0f + 0.37f))), 131, 178);
        for (int x = seam; x < 320; ++x) p.indices[std::size_t(y * 320 + x)] = 1;
    }
    return p;
}

IndexedPicture paint_pulse_band() {
    // Rows 73-116 only: two rules, a glow between them running from magenta
    // through violet to cyan, row by row, and the names of the two halves of
    // the split ring. Added over the dither, the glow colours its black
    // pixels as it pulses; each row is one colour, so it costs few runs.
    constexpr int kTop = 73, kBottom = 116;
    Canvas c = make_canvas(320, 200, {0.0f, 0.0f, 0.0f});
    std::vector<Rgb> glow_rows;
    for (int y = kTop + 3; y <= kBottom - 3; ++y) {
        const float t = (float(y) - float(kTop + 3)) / float(kBottom - kTop - 6);
        const float middle = std::fabs(t - 0.5f) * 2.0f;
        const Rgb glow = scale(gradient({{0.0f, kMagenta}, {0.5f, kViolet}, {1.0f, kCyan}}, t), 0.3f + 0.25f * middle);
        glow_rows.push_back(glow);
        for (int x = 0; x < 320; ++x) pixel(c, x, y) = glow;
    }
    for (int y : {kTop + 1, kBottom - 1})
        for (int x = 0; x < 320; ++x) {
            const float fade = clamp01(float(std::min(x, 319 - x)) / 40.0f);
            pixel(c, x, y) = scale(mix(kAmber, kCyan, float(x) / 319.0f), fade);
        }
    // The names stand in two short lines at the screen's edges: the left one
    // over the colour render, the right one past the ring's dither and on the
    // dark outer part of the dithered thumbnail, since an added picture cannot
    // show on white.
    Mask left = make_mask(320, 200), right = make_mask(320, 200);
    draw_text(left, "TRUE", 8.0f, 81.0f, 2.0f, 0.9f);
    draw_text(left, "COLOUR", 8.0f, 97.0f, 2.0f, 0.9f);
    draw_text(right, "ONE", 312.0f - text_width("ONE", 2.0f), 81.0f, 2.0f, 0.9f);
    draw_text(right, "BIT", 312.0f - text_width("BIT", 2.0f), 97.0f, 2.0f, 0.9f);
    paint(c, left, kAmber);
    paint(c, right, kIvory);
    std::vector<Rgb> palette = {{0.0f, 0.0f, 0.0f}};
    palette.insert(palette.end(), glow_rows.begin(), glow_rows.end());
    add_ramp(palette, glow_rows[glow_rows.size() / 2], kAmber, 6);
    add_ramp(palette, glow_rows[glow_rows.size() / 2], kIvory, 6);
    add_ramp(palette, scale(kAmber, 0.1f), kAmber, 5);
    add_ramp(palette, kAmber, kCyan, 10);
    add_ramp(palette, scale(kCyan, 0.1f), kCyan, 5);
    return quantize(c, palette);
}
