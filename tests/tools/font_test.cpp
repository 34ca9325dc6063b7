// The caption font: every letter and digit must read as itself at the sizes
// the pictures use, so no two glyphs may render alike.

#include "tools/images/image_gen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kLettersAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// One glyph as the small captions draw it: snapped to pixels, hard-edged.
std::vector<bool> rendered(char c, float unit, float half_width) {
    Mask m = make_mask(16, 16);
    draw_text(m, std::string(1, c), 2.0f, 2.0f, unit, half_width, true);
    harden(m, 0.45f);
    std::vector<bool> ink(m.cover.size());
    for (std::size_t i = 0; i < ink.size(); ++i) ink[i] = m.cover[i] > 0.5f;
    return ink;
}

int pixels_apart(const std::vector<bool>& a, const std::vector<bool>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// At the smallest size (6 pixels tall: 1.5 pixels a grid unit) a glyph that
// differs from another by one or two pixels reads as that other one, as the
// S did as a 5; four pixels is a stroke's end or a corner of its own.
TEST(Font, EveryLetterAndDigitRendersUnlikeEveryOther) {
    struct Size {
        float unit, half_width;
        int least_apart;
    } const sizes[] = {{1.5f, 0.7f, 4}, {2.0f, 0.9f, 5}};
    for (const Size& size : sizes) {
        std::vector<std::vector<bool>> glyphs;
        for (char c : kLettersAndDigits) glyphs.push_back(rendered(c, size.unit, size.half_width));
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            for (std::size_t j = i + 1; j < glyphs.size(); ++j)
                EXPECT_GE(pixels_apart(glyphs[i], glyphs[j]), size.least_apart)
                    << kLettersAndDigits[i] << " and " << kLettersAndDigits[j] << " at unit " << size.unit;
    }
}

}  // namespace
