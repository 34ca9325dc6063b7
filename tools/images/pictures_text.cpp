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
    // Fine lines along the top and bottom with brackets at the corners, the
    // name, a thank-you and three lines on what the demo is and who made it;
    // the rest is black so that the cube tower shows through.
    Canvas c = make_canvas(320, 200, {0.0f, 0.0f, 0.0f});
    Mask lines = make_mask(320, 200);
    fill_rect(lines, 8.0f, 8.0f, 312.0f, 9.0f);
    fill_rect(lines, 8.0f, 191.0f, 312.0f, 192.0f);
    for (float x : {8.0f, 311.0f}) {
        fill_rect(lines, x, 8.0f, x + 1.0f, 20.0f);
        fill_rect(lines, x, 180.0f, x + 1.0f, 192.0f);
    }
    fill_rect(lines, 40.0f, 72.0f, 280.0f, 73.0f);
    paint(c, lines, scale(kCyan, 0.9f));
    paint_logo(c, 160.0f, 30.0f, 5.0f);
    Mask words = make_mask(320, 200);
    draw_text_centred(words, "THANKS FOR WATCHING", 160.0f, 84.0f, 2.0f, 0.9f);
    Mask small = make_mask(320, 200);
    const struct {
        const char* text;
        float top;
    } credits[] = {
        {"A DEMO BY THE RETRACE TEAM", 124.0f},
        {"PICTURES, MESHES AND MUSIC", 138.0f},
        {"MADE WITH OUR OWN TOOLS", 152.0f},
        {"ONE CPU - ONE FRAME - ONE SONG", 172.0f},
    };
    for (const auto& line : credits) {
        if (text_width(line.text, 1.5f) > 296.0f) throw std::runtime_error(std::string("credits: too wide: ") + line.text);
        draw_text_centred(small, line.text, 160.0f, line.top, 1.5f, 0.7f, true);
    }
    // The small captions are drawn hard-edged: at this size smoothing costs
    // more bytes than the file has.
    harden(small, 0.45f);
    harden(words, 0.45f);
    paint(c, words, kAmber);
    paint(c, small, kIvory);
    std::vector<Rgb> palette = {{0.0f, 0.0f, 0.0f}};
    add_ramp(palette, scale(kMagenta, 0.2f), kMagenta, 3);
    add_ramp(palette, kMagenta, kCoral, 6);
    add_ramp(palette, kCoral, kAmber, 6);
    add_ramp(palette, kAmber, kIvory, 6);
    add_ramp(palette, scale(kCyan, 0.3f), kCyan, 3);
    add_ramp(palette, scale(kAmber, 0.3f), kAmber, 3);
    add_ramp(palette, scale(kIvory, 0.3f), kIvory, 3);
    return quantize(c, palette);
}
