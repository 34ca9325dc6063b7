// The pictures made of words: scene 3's scrolling column of text and scene 8's
// closing card, both light on black because both are added over the scene.

#include "tools/images/image_gen.h"

#include <cmath>
#include <stdexcept>

namespace {

struct Line {
    const char* text;  // "" for a divider of three dots, "*" for one dot between greetings
    float unit;        // grid unit in pixels; capitals are 6 units tall
};

// The column of scene 3: rows 0-378 repeat, so it starts and ends in black.
// What the demo is, who made it, and one greeting to a line.
constexpr Line kStripLines[] = {
    {"RETRACE", 3.0f},
    {"", 1.5f},
    {"A REAL-TIME DEMO", 1.5f},
    {"DRAWN BY THE CPU", 1.5f},
    {"IN TIME WITH", 1.5f},
    {"ONE TRACKER SONG", 1.5f},
    {"", 1.5f},
    {"MADE BY", 1.5f},
    {"THE RETRACE TEAM", 1.5f},
    {"PICTURES, MESHES", 1.5f},
    {"AND MUSIC FROM", 1.5f},
    {"OUR OWN TOOLS", 1.5f},
    {"", 1.5f},
    {"GREETINGS TO", 1.5f},
    {"THE MOON", 1.5f},
    {"*", 1.5f},
    {"PORT 3DA", 1.5f},
    {"*", 1.5f},
    {"ALL 16 GREYS", 1.5f},
    {"*", 1.5f},
    {"THE FPU", 1.5f},
    {"*", 1.5f},
    {"AND YOU", 1.5f},
};

constexpr int kStripRepeat = 379;

// The top of the closing card's logo: the card's words fill rows 110-192.
constexpr float kCardLogoTop = 116.0f;

}  // namespace

IndexedPicture paint_text_strip() {
    constexpr int kWidth = 160, kHeight = 400;
    Canvas c = make_canvas(kWidth, kHeight, {0.0f, 0.0f, 0.0f});
    float top = 12.0f;
    for (const Line& line : kStripLines) {
        const std::string text = line.text;
        Mask ink = make_mask(kWidth, kHeight);
        const bool dots = text.empty() || text == "*";
        const float height = dots ? 6.0f : line.unit * 6.0f;
        if (text.empty())
            for (int k = -1; k <= 1; ++k) fill_disc(ink, 80.0f + float(k) * 8.0f, top + 3.0f, 1.2f);
        else if (dots)
            fill_disc(ink, 80.0f, top + 3.0f, 1.2f);
        else if (text_width(text, line.unit) > float(kWidth) - 8.0f)
            throw std::runtime_error("text strip: \"" + text + "\" is too wide");
        else
            draw_text_centred(ink, text, 80.0f, top, line.unit, line.unit * 0.45f, line.unit < 2.0f);
        // Ivory at the top of each capital, cyan at its foot.
        for (int row = int(top) - 2; row < int(top + height) + 2; ++row)
            for (int x = 0; x < kWidth; ++x) {
                const float a = ink.cover[std::size_t(row * kWidth + x)];
                if (a > 0.0f)
                    pixel(c, x, row) = scale(mix(kIvory, kCyan, clamp01((float(row) - top) / height)), a);
            }
        top += text.empty() ? 14.0f : dots ? 9.0f : height + (line.unit > 2.0f ? 12.0f : 6.0f);
    }
    if (top > float(kStripRepeat) - 10.0f) throw std::runtime_error("text strip: lines do not fit");
    std::vector<Rgb> palette = {{0.0f, 0.0f, 0.0f}};
    add_ramp(palette, scale(kCyan, 0.2f), kCyan, 8);
    add_ramp(palette, scale(kIvory, 0.2f), kIvory, 8);
    add_ramp(palette, kCyan, kIvory, 6);
    return quantize(c, palette);
}

IndexedPicture paint_credits() {
    // The closing card holds its words in the lower part of the screen, in a
    // band below the tower's middle: the title's logo as the title shows it,
    // a farewell and a fine rule. Everything above is black, so the tower
    // shows there untouched.
    Canvas c = make_canvas(320, 200, {0.0f, 0.0f, 0.0f});
    paint_logo(c, 160.0f, kCardLogoTop, kTitleLogoUnit);
    Mask rule = make_mask(320, 200);
    fill_rect(rule, 60.0f, 165.0f, 260.0f, 166.0f);
    paint(c, rule, scale(kCyan, 0.9f));
    Mask words = make_mask(320, 200);
    draw_text_centred(words, "THANKS FOR WATCHING", 160.0f, 171.0f, 1.5f, 0.7f, true);
    Mask small = make_mask(320, 200);
    draw_text_centred(small, "SEE YOU AT THE NEXT PARTY", 160.0f, 184.0f, 1.5f, 0.7f, true);
    // Hard-edged captions: at this size smoothing costs more bytes than the
    // file has.
    harden(words, 0.45f);
    harden(small, 0.45f);
    paint(c, words, kAmber);
    paint(c, small, kIvory);
    std::vector<Rgb> palette = logo_palette();
    add_ramp(palette, scale(kCyan, 0.3f), kCyan, 3);
    add_ramp(palette, scale(kAmber, 0.3f), kAmber, 3);
    add_ramp(palette, scale(kIvory, 0.3f), kIvory, 3);
    return quantize(c, palette);
}
