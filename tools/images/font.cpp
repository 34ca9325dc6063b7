// The stroke font of every caption in the demo: chamfered capitals on a grid of
// 4 x 6 units, so that round letters turn their corners at 45 degrees.

#include "tools/images/image_gen.h"

#include <stdexcept>

namespace {

struct Glyph {
    char character;
    // Polylines as digit pairs "x y" in grid units, points separated by spaces
    // of the string and polylines by '|'; a single point is a dot.
    const char* strokes;
};

constexpr Glyph kGlyphs[] = {
    {'A', "06 01 10 30 41 46|03 43"},
    {'B', "00 30 41 42 33 03|33 44 45 36 06 00"},
    {'C', "40 10 01 05 16 46"},
    {'D', "00 30 41 45 36 06 00"},
    {'E', "40 00 06 46|03 33"},
    {'F', "40 00 06|03 33"},
    {'G', "41 30 10 01 05 16 36 45 43 23"},
    {'H', "00 06|40 46|03 43"},
    {'I', "10 30|20 26|16 36"},
    {'J', "40 45 36 16 05"},
    {'K', "00 06|03 13 40|13 46"},
    {'L', "00 06 46"},
    {'M', "06 00 22 40 46"},
    {'N', "06 00 46 40"},
    {'O', "10 30 41 45 36 16 05 01 10"},
    {'P', "06 00 30 41 42 33 03"},
    {'Q', "10 30 41 45 36 16 05 01 10|24 46"},
    {'R', "06 00 30 41 42 33 03|23 46"},
    {'S', "40 10 01 02 13 33 44 45 36 06"},
    {'T', "00 40|20 26"},
    {'U', "00 05 16 36 45 40"},
    {'V', "00 03 26 43 40"},
    {'W', "00 06 24 46 40"},
    {'X', "00 46|40 06"},
    {'Y', "00 23 40|23 26"},
    {'Z', "00 40 06 46"},
    {'0', "10 30 41 45 36 16 05 01 10|31 15"},
    {'1', "11 20 26|16 36"},
    {'2', "01 10 30 41 42 06 46"},
    {'3', "00 30 41 42 33 13|33 44 45 36 06"},
    {'4', "36 30 04 44"},
    {'5', "40 00 03 33 44 45 36 06"},
    {'6', "30 10 01 05 16 36 45 44 33 03"},
    {'7', "00 40 41 16"},
    {'8', "10 30 41 42 33 13 02 01 10|13 04 05 16 36 45 44 33"},
    {'9', "43 13 02 01 10 30 41 45 36 16"},
    {'.', "26"},
    {',', "25 16"},
    {'-', "13 33"},
    {':', "22|25"},
    {'/', "06 40"},
    {'!', "20 24|26"},
    {'\'', "20 21"},
    {'+', "21 25|03 43"},
    {'*', "23"},
    {'=', "12 32|14 34"},
    {'(', "30 21 25 36"},
    {')', "10 21 25 16"},
};

constexpr float kAdvance = 6.0f;
constexpr float kSpaceAdvance = 4.0f;

const Glyph* find_glyph(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.character == c) return &g;
    return nullptr;
}

// Draws one glyph with its grid origin at (x, y).
void draw_glyph(Mask& mask, const Glyph& glyph, float x, float y, float unit, float half_width) {
    const char* s = glyph.strokes;
    bool have_point = false;
    float px = 0.0f, py = 0.0f;
    while (*s) {
        if (*s == '|') {
            have_point = false;
            ++s;
        } else if (*s == ' ') {
            ++s;
        } else {
            const float gx = x + float(s[0] - '0') * unit, gy = y + float(s[1] - '0') * unit;
            s += 2;
            const bool lone = !have_point && (*s == '\0' || *s == '|');
            if (have_point || lone)
                stroke_segment(mask, have_point ? px : gx, have_point ? py : gy, gx, gy, half_width);
            px = gx;
            py = gy;
            have_point = true;
        }
    }
}

}  // namespace

float text_width(const std::string& text, float unit) {
    float w = 0.0f;
    for (char c : text) w += (c == ' ' ? kSpaceAdvance : kAdvance) * unit;
    // The last glyph's spacing is not part of the ink.
    return text.empty() ? 0.0f : w - 2.0f * unit;
}

void draw_text(Mask& mask, const std::string& text, float x, float y, float unit, float half_width) {
    for (char c : text) {
        if (c == ' ') {
            x += kSpaceAdvance * unit;
            continue;
        }
        const Glyph* g = find_glyph(c);
        if (!g) throw std::runtime_error(std::string("no glyph for '") + c + "' in \"" + text + "\"");
        draw_glyph(mask, *g, x, y, unit, half_width);
        x += kAdvance * unit;
    }
}

void draw_text_centred(Mask& mask, const std::string& text, float cx, float y, float unit,
                       float half_width) {
    draw_text(mask, text, cx - text_width(text, unit) * 0.5f, y, unit, half_width);
}
