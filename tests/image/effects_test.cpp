/*
 * Checks the whole-frame byte effects (fading, saturating add, brightening and the blend with the
 * previous frame) in two ways. The first tests compare each effect with arithmetic written out in
 * the test, over byte patterns that pair up all values. The later ones run the fast loops and
 * their plain forms from equal starting buffers and compare everything written. The global frames
 * are shared by all of this and keep their contents from test to test, so a test sets the buffers
 * it reads before it calls an effect.
 */
#include "image/image_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <cstring>
#include <vector>

#include "tests/support/xorshift.h"

namespace {

// Byte i of a frame-sized pattern. Over the first 65536 bytes the pair
// (low_byte, high_byte) takes every one of the 256 x 256 value pairs, at every
// position within a 16-byte block.
std::uint8_t low_byte(int i) { return std::uint8_t(i); }
// The division is a whole-number one, so the second term is 0 for the first 65536 bytes and then
// moves each later block on by 37, wrapping at 256. Byte 65536 pairs low 0 with high 37, where the
// shift alone would wrap to 0 and repeat the first block.
std::uint8_t high_byte(int i) { return std::uint8_t((i >> 8) + i / 65536 * 37); }

// Overwrites the whole buffer by byte index, not by pixel, so nothing from an earlier use
// survives.
void fill(FrameBuffer& frame, std::uint8_t (*pattern)(int)) {
    std::uint8_t* bytes = frame_bytes(frame);
    for (int i = 0; i < kFrameBytes; ++i) bytes[i] = pattern(i);
}

// The expected amount stands beside the level instead of being computed, so the clamping of
// negative levels is checked against a fixed number.
struct FadeCase {
    int level;
    int darken_by;  // the amount actually subtracted before clamping at 0
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FadeCase; without it a failing parameter is printed as raw bytes.
void PrintTo(const FadeCase& c, std::ostream* out) { *out << "level " << c.level; }

class FadeBuffer : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeBuffer, SubtractsTheLevelFromEveryByteClampingAtZero) {
    const auto [level, darken_by] = GetParam();
    // Static keeps a frame-sized buffer off the stack, but it also lives on from one level to the
    // next, hence the fill on every run.
    static FrameBuffer buffer;
    fill(buffer, low_byte);
    fade_buffer(level, buffer.pixels);
    const std::uint8_t* bytes = frame_bytes(buffer);
    for (int i = 0; i < kFrameBytes; ++i)
        ASSERT_EQ(bytes[i], std::max(0, low_byte(i) - darken_by)) << "byte " << i << " level " << level;
}

// The one-pass forms against the steps they join, into another buffer and in place.
TEST_P(FadeBuffer, FadedCopyAndFadedAddMatchTheStepsTheyJoin) {
    const int level = GetParam().level;
    // The expected pair is built first by the separate steps, fade then add, and every joined form
    // below is compared with it.
    static FrameBuffer source, expected_faded, expected_frame, faded;
    fill(source, low_byte);
    std::memcpy(expected_faded.pixels, source.pixels, kFrameBytes);
    fade_buffer(level, expected_faded.pixels);
    fill(g_frame, high_byte);
    add_to_frame(expected_faded.pixels);
    std::memcpy(expected_frame.pixels, g_frame.pixels, kFrameBytes);

    // The 7s stand in for stale contents: a stretch that fade_copy failed to write would still
    // hold them and differ from the expected fade.
    std::memset(faded.pixels, 7, kFrameBytes);
    fade_copy(source.pixels, level, faded.pixels);
    ASSERT_EQ(std::memcmp(faded.pixels, expected_faded.pixels, kFrameBytes), 0) << "fade_copy, level " << level;

    // The add above has changed g_frame, so it needs its starting pattern back before the joined
    // form adds to it.
    fill(g_frame, high_byte);
    std::memset(faded.pixels, 7, kFrameBytes);
    add_faded_to_frame(source.pixels, level, faded.pixels);
    ASSERT_EQ(std::memcmp(faded.pixels, expected_faded.pixels, kFrameBytes), 0) << "faded, level " << level;
    ASSERT_EQ(std::memcmp(g_frame.pixels, expected_frame.pixels, kFrameBytes), 0) << "frame, level " << level;
    EXPECT_EQ(frame_bytes(source)[300], low_byte(300)) << "the source is only read";

    static FrameBuffer base;
    fill(base, high_byte);
    // Here the sum must start from base, so g_frame gets unrelated 9s; if they entered the sum,
    // the frame comparison would fail.
    std::memset(g_frame.pixels, 9, kFrameBytes);
    std::memset(faded.pixels, 7, kFrameBytes);
    add_faded_to_frame_from(base.pixels, source.pixels, level, faded.pixels);
    ASSERT_EQ(std::memcmp(faded.pixels, expected_faded.pixels, kFrameBytes), 0) << "over base, level " << level;
    ASSERT_EQ(std::memcmp(g_frame.pixels, expected_frame.pixels, kFrameBytes), 0) << "over base, level " << level;

    // The in-place call comes last because it destroys the source that the calls above read. Each
    // source byte has to serve both the fade and the add before it is lost.
    fill(g_frame, high_byte);
    add_faded_to_frame(source.pixels, level, source.pixels);
    ASSERT_EQ(std::memcmp(source.pixels, expected_faded.pixels, kFrameBytes), 0) << "in place, level " << level;
    ASSERT_EQ(std::memcmp(g_frame.pixels, expected_frame.pixels, kFrameBytes), 0) << "in place, level " << level;
}

// 128 is where a signed byte would turn negative. 300 does not fit in a byte: cut to eight bits it
// would fade by only 44, while the right result is all zeros. -5 must leave the bytes alone, not
// brighten them.
INSTANTIATE_TEST_SUITE_P(Levels, FadeBuffer,
                         ::testing::Values(FadeCase{0, 0}, FadeCase{1, 1}, FadeCase{100, 100},
                                           FadeCase{128, 128}, FadeCase{254, 254},
                                           FadeCase{255, 255}, FadeCase{300, 300},
                                           FadeCase{-5, 0}));

TEST(FadeBufferCases, LevelHundredTakesSixtyToZeroAndOneSixtyToSixty) {
    static FrameBuffer buffer;
    std::memset(buffer.pixels, 60, kFrameBytes);
    // Only the very last byte differs, so a loop that stops short of the buffer's end leaves 160
    // there instead of 60.
    frame_bytes(buffer)[kFrameBytes - 1] = 160;
    fade_buffer(100, buffer.pixels);
    EXPECT_EQ(frame_bytes(buffer)[0], 0);
    EXPECT_EQ(frame_bytes(buffer)[kFrameBytes - 1], 60);
}

// Every pair of byte values, at every position of a 16-byte block.
TEST(AddToFrame, SaturatesAtTwoFiftyFiveForEveryPair) {
    // The expected sum is taken as int and so cannot wrap: byte 300 gives 44 + 1 = 45, and byte
    // 65535 gives 255 + 255 = 510, clamped to 255.
    static FrameBuffer source;
    fill(g_frame, low_byte);
    fill(source, high_byte);
    add_to_frame(source.pixels);
    const std::uint8_t* frame = frame_bytes(g_frame);
    for (int i = 0; i < kFrameBytes; ++i)
        ASSERT_EQ(frame[i], std::min(255, low_byte(i) + high_byte(i))) << "byte " << i;
    EXPECT_EQ(frame_bytes(source)[300], high_byte(300)) << "the source is only read";
}

TEST(AddToFrame, HundredOntoTwoHundredIsWhiteAndZeroLeavesTheFrame) {
    static FrameBuffer source;
    std::memset(g_frame.pixels, 200, kFrameBytes);
    std::memset(source.pixels, 100, kFrameBytes);
    add_to_frame(source.pixels);
    EXPECT_EQ(frame_bytes(g_frame)[12345], 255);

    fill(g_frame, low_byte);
    std::memset(source.pixels, 0, kFrameBytes);
    add_to_frame(source.pixels);
    for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(frame_bytes(g_frame)[i], low_byte(i));
}

// Byte 1 pairs 1 with 0 and must give 0. An average that rounds up, as the SSE2 byte average does,
// would give 1.
TEST(BlendWithPrev, AveragesRoundingDownForEveryPair) {
    fill(g_frame, low_byte);
    fill(g_prev_frame, high_byte);
    blend_with_prev();
    const std::uint8_t* frame = frame_bytes(g_frame);
    for (int i = 0; i < kFrameBytes; ++i)
        ASSERT_EQ(frame[i], (low_byte(i) + high_byte(i)) / 2) << "byte " << i;
    EXPECT_EQ(frame_bytes(g_prev_frame)[777], high_byte(777)) << "the saved frame is only read";
}

// Motion blur as the scenes run it: blend, then save, on every frame. An
// unchanging drawing of 255 over a saved 0 climbs towards it and stops at 254.
TEST(BlendWithPrev, TrailOfAnUnchangingDrawingClimbsToTwoFiftyFour) {
    // Each value is (255 + previous) / 2 rounded down: 127, then 382 / 2 = 191, and so on up to
    // 254, where 509 / 2 is 254 again.
    const int expected[] = {127, 191, 223, 239, 247, 251, 253, 254, 254, 254};
    // The two calls one after the other, and the one pass that does both.
    for (const bool one_pass : {false, true}) {
        std::memset(g_prev_frame.pixels, 0, kFrameBytes);
        for (int frame = 0; frame < 10; ++frame) {
            // The blend leaves its result in g_frame, so the drawing has to be put back before
            // every pass.
            std::memset(g_frame.pixels, 255, kFrameBytes);
            if (one_pass) {
                blend_with_prev_and_save();
            } else {
                // Blending must come before saving. Saved first, the previous frame would already
                // be 255 and the average would be 255 at once, with no trail.
                blend_with_prev();
                save_prev_frame();
            }
            EXPECT_EQ(frame_bytes(g_frame)[0], expected[frame]) << one_pass << " frame " << frame;
            EXPECT_EQ(frame_bytes(g_frame)[kFrameBytes - 1], expected[frame]) << one_pass << " frame " << frame;
        }
        EXPECT_EQ(std::memcmp(g_frame.pixels, g_prev_frame.pixels, kFrameBytes), 0) << one_pass;
    }
}

TEST(BlendWithPrev, EdgePairs) {
    std::memset(g_frame.pixels, 255, kFrameBytes);
    std::memset(g_prev_frame.pixels, 0, kFrameBytes);
    blend_with_prev();
    EXPECT_EQ(frame_bytes(g_frame)[5], 127);

    // g_prev_frame still holds the zeros set above, since the blend only reads it; 1 and 0 then
    // average down to 0.
    std::memset(g_frame.pixels, 1, kFrameBytes);
    blend_with_prev();
    EXPECT_EQ(frame_bytes(g_frame)[5], 0);
}

// ---- the fast loops against their plain forms ------------------------------------

// Each effect over the shared buffers, by its entry (the fast loop in this
// build) and by its plain form. Source g_scratch, faded or second source
// g_picture_a, base g_picture_b.
struct EffectForms {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing and work on global
    // buffers. Effects without a level ignore the argument.
    void (*entry)(int level);
    void (*plain)(int level);
};

// Both forms in a row must use the same buffers in the same roles, or the comparison means
// nothing. Where an effect adds onto the frame itself, the plain form gets g_frame as its base.
// Brightening raises negative levels to 0 on both sides, so it is not tried below 0.
const EffectForms kEffectForms[] = {
    {"fade_buffer", [](int level) { fade_buffer(level, g_scratch.pixels); },
     [](int level) {
         subtract_clamped_plain(frame_bytes(g_scratch), frame_bytes(g_scratch), kFrameBytes, fade_amount(level));
     }},
    {"fade_copy", [](int level) { fade_copy(g_scratch.pixels, level, g_picture_a.pixels); },
     [](int level) {
         subtract_clamped_plain(frame_bytes(g_scratch), frame_bytes(g_picture_a), kFrameBytes, fade_amount(level));
     }},
    {"add_to_frame", [](int) { add_to_frame(g_scratch.pixels); },
     [](int) { add_to_frame_from_plain(g_frame.pixels, g_scratch.pixels); }},
    {"add_to_frame_from", [](int) { add_to_frame_from(g_picture_b.pixels, g_scratch.pixels); },
     [](int) { add_to_frame_from_plain(g_picture_b.pixels, g_scratch.pixels); }},
    {"add_faded_to_frame", [](int level) { add_faded_to_frame(g_scratch.pixels, level, g_picture_a.pixels); },
     [](int level) { add_faded_to_frame_from_plain(g_frame.pixels, g_scratch.pixels, level, g_picture_a.pixels); }},
    {"add_faded_to_frame in place", [](int level) { add_faded_to_frame(g_scratch.pixels, level, g_scratch.pixels); },
     [](int level) { add_faded_to_frame_from_plain(g_frame.pixels, g_scratch.pixels, level, g_scratch.pixels); }},
    {"add_faded_to_frame_from",
     [](int level) { add_faded_to_frame_from(g_picture_b.pixels, g_scratch.pixels, level, g_picture_a.pixels); },
     [](int level) { add_faded_to_frame_from_plain(g_picture_b.pixels, g_scratch.pixels, level, g_picture_a.pixels); }},
    {"brighten_frame", [](int level) { brighten_frame(std::max(level, 0)); },
     [](int level) { brighten_bytes_plain(frame_bytes(g_frame), kFrameBytes, std::max(level, 0)); }},
    {"blend_with_prev_and_save", [](int) { blend_with_prev_and_save(); },
     [](int) {
         blend_with_prev();
         save_prev_frame();
     }},
};

// These are the buffers that get filled and compared; an effect that touches another one needs it
// added here, or its writes there go unnoticed.
FrameBuffer* const kEffectBuffers[] = {&g_frame, &g_prev_frame, &g_scratch, &g_picture_a, &g_picture_b};

// Random bytes in every buffer, or with no seed every pair of byte values
// between g_frame and each other buffer.
void fill_effect_buffers(std::uint32_t seed) {
    // Seed 0 can serve as the marker for the patterns because a xorshift generator started at 0
    // would yield only zeros. Otherwise one stream runs on through the buffers, so they differ
    // from each other, yet the same seed restores them exactly.
    Xorshift32 random{seed};
    for (FrameBuffer* buffer : kEffectBuffers) {
        if (seed == 0)
            fill(*buffer, buffer == &g_frame ? low_byte : high_byte);
        else
            for (std::uint32_t& p : buffer->pixels) p = random.next();
    }
}

// Returns a copy, since the second run overwrites the buffers holding the first run's result.
std::vector<std::uint8_t> effect_buffers() {
    std::vector<std::uint8_t> all;
    for (const FrameBuffer* buffer : kEffectBuffers)
        all.insert(all.end(), frame_bytes(*buffer), frame_bytes(*buffer) + kFrameBytes);
    return all;
}

TEST(PlainForms, EveryFastEffectWritesWhatItsPlainFormWrites) {
    for (const EffectForms& effect : kEffectForms) {
        for (const std::uint32_t seed : {0u, 2463534242u, 88675123u}) {
            for (const int level : {-5, 0, 1, 100, 128, 254, 255, 300}) {
                fill_effect_buffers(seed);
                effect.entry(level);
                const std::vector<std::uint8_t> fast = effect_buffers();
                // The same seed gives the plain form the start the fast one had. All five buffers
                // are then compared, so a stray write into a source or an unused buffer fails too.
                fill_effect_buffers(seed);
                effect.plain(level);
                ASSERT_TRUE(fast == effect_buffers()) << effect.name << ", seed " << seed << ", level " << level;
            }
        }
    }
}

// Runs of every length from 0 to 40 steps, so that the vector steps leave
// every remainder, at each start within a step: pixels for the colour add,
// bytes for the brightening.
TEST(PlainForms, RunsOfEveryLength) {
    Xorshift32 random{2463534242u};
    static FrameBuffer in;
    for (int start = 0; start < 32; ++start) {
        for (int count = 0; count <= 40; ++count) {
            for (std::uint32_t& p : in.pixels) p = random.next();
            for (std::uint32_t& p : g_frame.pixels) p = random.next();
            // The whole frame is copied, not just the run, so a write before or after the run
            // shows up in the comparison, as does any write for a count of 0.
            std::vector<std::uint32_t> expected(g_frame.pixels, g_frame.pixels + kFramePixels);
            add_colours_saturated_plain(expected.data() + start, in.pixels + start, count);
            // The start counts bytes here but pixels in the add, and the amount grows with it from
            // 0 to 279, passing 255 from start 29 on. Brightening works on what the add left, so
            // both sides must keep this order.
            brighten_bytes_plain(reinterpret_cast<std::uint8_t*>(expected.data()) + start, count, start * 9);
            add_colours_saturated(g_frame.pixels + start, in.pixels + start, count);
            brighten_bytes(frame_bytes(g_frame) + start, count, start * 9);
            ASSERT_EQ(std::memcmp(expected.data(), g_frame.pixels, kFrameBytes), 0) << start << " " << count;
        }
    }
}

TEST(SavePrevFrame, CopiesEveryByte) {
    fill(g_frame, high_byte);
    // Makes sure equality comes from the copy and not from a previous frame that an earlier test
    // left equal.
    std::memset(g_prev_frame.pixels, 0xEE, kFrameBytes);
    save_prev_frame();
    EXPECT_EQ(std::memcmp(g_frame.pixels, g_prev_frame.pixels, kFrameBytes), 0);
}

}  // namespace
