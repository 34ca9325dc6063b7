// The stroke font of every caption in the demo: chamfered capitals on a grid of
// 4 x 6 units, so that round letters turn their corners at 45 degrees. Each
// glyph advances by its own ink width and a gap of 2 units, so narrow letters
// (I, 1, punctuation) leave no holes in a word.

#include "tools/images/image_gen.h"

#include <cmath>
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
    {'D', "00 20 42 44 26 06 00"},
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
    {'S', "41 30 10 01 02 13 33 44 45 36 16 05"},
    {'T', "00 40|20 26"},
    {'U', "00 05 16 36 45 40"},
    {'V', "00 03 26 43 40"},
    {'W', "00 06 24 46 40"},
    {'X', "00 46|40 06"},
    {'Y', "00 23 40|23 26"},
    {'Z', "00 40 06 46"},
    {'0', "10 30 41 45 36 16 05 01 10|31 15"},
    {'1', "02 20 26|16 36"},
    {'2', "01 10 30 41 42 06 46"},
    {'3', "00 30 41 42 33 13|33 44 45 36 06"},
    {'4', "36 30 04 44"},
    {'5', "40 00 03 33 44 45 36 06"},
    {'6', "30 10 01 05 16 36 45 44 33 03"},
    {'7', "00 40 41 16"},
    {'8', "10 30 41 42 33 13 02 01 10|13 04 05 16 36 45 44 33"},
    {'9', "43 13 02 01 10 30 41 45 36 16"},
    {'.', "26"},
    {',', "25 26 17"},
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

constexpr float kGap = 2.0f;
constexpr float kSpaceAdvance = 4.0f;

const Glyph* find_glyph(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.character == c) return &g;
    return nullptr;
}

// The glyph's ink from its leftmost to its rightmost grid column.
struct Ink {
    int left, right;
};
Ink ink_of(const Glyph& glyph) {
    Ink ink{9, 0};
    for (const char* s = glyph.strokes; *s;) {
        if (*s == '|' || *s == ' ') {
            ++s;
            continue;
        }
        const int gx = s[0] - '0';
        ink.left = gx < ink.left ? gx : ink.left;
        ink.right = gx > ink.right ? gx : ink.right;
        s += 2;
    }
    return ink;
}

const Glyph& glyph_for(char c, const std::string& text) {
    const Glyph* g = find_glyph(c);
    if (!g) throw std::runtime_error(std::string("no glyph for '") + c + "' in \"" + text + "\"");
    return *g;
}

float advance_of(char c, const std::string& text) {
    if (c == ' ') return kSpaceAdvance;
    const Ink ink = ink_of(glyph_for(c, text));
    return float(ink.right - ink.left) + kGap;
}

// A point at the centre of the pixel it falls in: a thin stroke between two
// such points covers whole pixels, so it is one pixel wide wherever it lies.
float on_pixel(float v) { return std::floor(v) + 0.5f; }

// Draws one glyph with its leftmost ink at x and its top at y.
void draw_glyph(Mask& mask, const Glyph& glyph, float x, float y, float unit, float half_width, bool snap) {
    x -= float(ink_of(glyph).left) * unit;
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
            float gx = x + float(s[0] - '0') * unit, gy = y + float(s[1] - '0') * unit;
            if (snap) gx = on_pixel(gx), gy = on_pixel(gy);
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
    for (char c : text) w += advance_of(c, text) * unit;
    // The last glyph's gap is not part of the ink.
    return text.empty() ? 0.0f : w - kGap * unit;
}

void draw_text(Mask& mask, const std::string& text, float x, float y, float unit, float half_width,
               bool snap) {
    for (char c : text) {
        if (c != ' ') draw_glyph(mask, glyph_for(c, text), x, y, unit, half_width, snap);
        x += advance_of(c, text) * unit;
    }
}

void draw_text_centred(Mask& mask, const std::string& text, float cx, float y, float unit,
                       float half_width, bool snap) {
    draw_text(mask, text, cx - text_width(text, unit) * 0.5f, y, unit, half_width, snap);
}
