// The VBE services against adapters with other mode lists and with every
// failure the BIOS or the DPMI host can give.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/dos/dos.h"
#include "tests/support/platform_reset.h"
#include "shell/shell_internal.h"

namespace {

// Builds a mode entry with 5:6:5 colour fields by default. One reserved bit turns it into 5:5:5
// with the spare bit at position 15. The depth check comes last, so 24 and 32 bits get 8:8:8
// whatever the reserved size: mode(n, 32, 8) has eight reserved bits from position 24.
VbeModeSpec mode(std::uint16_t number, std::uint8_t bits, std::uint8_t rsvd, bool linear = true,
                 std::uint16_t width = 320, std::uint16_t height = 200) {
    VbeModeSpec m{number, width, height, bits, 5, 11, 6, 5, 5, 0, rsvd, 0, linear};
    if (rsvd == 1) m = {number, width, height, bits, 5, 10, 5, 5, 5, 0, 1, 15, linear};
    if (bits >= 24) m = {number, width, height, bits, 8, 16, 8, 8, 8, 0, rsvd, 24, linear};
    return m;
}

// Asks the BIOS itself through VBE function 4F03h, so the tests see the mode really in force and
// not what the shell reports. The mask drops the two top flag bits, among them the linear frame
// buffer bit, so the result compares equal to a plain number from the mode list.
std::uint16_t current_vbe_mode() {
    RealModeRegisters regs{};
    regs.eax = 0x4F03;
    int86(0x10, &regs);
    return static_cast<std::uint16_t>(regs.ebx & 0x3FFF);
}

// Each test starts from a reset platform. Tests that need particular modes build a config with
// with_modes() and pass it to use(), which also runs detection, so g_vbe_mode_list describes that
// adapter before any mode is looked up.
class Vbe : public ::testing::Test {
protected:
    void SetUp() override { platform_reset_for_tests(); }

    void use(const AdapterConfig& config) {
        adapter_configure(config);
        ASSERT_EQ(vbe_detect(), 0);
    }

    AdapterConfig with_modes(std::vector<VbeModeSpec> modes) {
        AdapterConfig config = adapter_default_config();
        config.modes = std::move(modes);
        return config;
    }
};

TEST_F(Vbe, DetectCopiesInfoAndModeListAndRedirectsItsPointer) {
    ASSERT_EQ(vbe_detect(), 0);
    EXPECT_EQ(std::memcmp(g_vbe_info, "VESA", 4), 0);
    EXPECT_EQ(g_vbe_info[5], 2);  // major
    EXPECT_EQ(g_vbe_info[4], 0);  // minor
    const AdapterConfig config = adapter_default_config();
    for (std::size_t i = 0; i < config.modes.size(); ++i) EXPECT_EQ(g_vbe_mode_list[i], config.modes[i].number);
    EXPECT_EQ(g_vbe_mode_list[config.modes.size()], 0xFFFF);
    // Bytes 14 to 17 hold the mode list pointer, low byte first. Detection must leave the linear
    // address of g_vbe_mode_list there, because the DOS block the BIOS filled is freed by the time
    // it returns.
    const std::uint32_t pointer = g_vbe_info[14] | g_vbe_info[15] << 8 | g_vbe_info[16] << 16 |
                                  static_cast<std::uint32_t>(g_vbe_info[17]) << 24;
    EXPECT_EQ(linear_to_host(pointer, 2), reinterpret_cast<std::uint8_t*>(g_vbe_mode_list));
    EXPECT_EQ(dos_blocks_in_use(), 0);
}

TEST_F(Vbe, DetectFailuresGiveTheirCodeAndFreeTheBlock) {
    struct Case {
        const char* what;
        AdapterConfig config;
        DosFaults faults;
        int expected;
    };
    AdapterConfig no_vbe = adapter_default_config();
    no_vbe.vbe = false;
    AdapterConfig wrong_signature = adapter_default_config();
    // "VBE2" is what a caller writes to ask for the longer information block; an answer must read
    // "VESA". Finding anything else counts as having no VBE, hence code 1.
    std::memcpy(wrong_signature.signature, "VBE2", 4);
    const Case cases[] = {
        {"no VBE", no_vbe, {}, 1},
        {"signature", wrong_signature, {}, 1},
        {"allocation", adapter_default_config(), {.fail_allocate = true}, 2},
        {"real-mode call", adapter_default_config(), {.fail_real_mode_call = true}, 3},
    };
    for (const Case& c : cases) {
        // The reset clears the faults of the case before, so it has to precede dos_set_faults.
        platform_reset_for_tests();
        adapter_configure(c.config);
        dos_set_faults(c.faults);
        EXPECT_EQ(vbe_detect(), c.expected) << c.what;
        EXPECT_EQ(dos_blocks_in_use(), 0) << c.what;
    }
}

TEST_F(Vbe, AnyVersionPassesDetection) {
    AdapterConfig config = adapter_default_config();
    // The major version is the high byte. Stored low byte first, 0x0102 puts 2 in byte 4 and 1 in
    // byte 5.
    config.version = 0x0102;
    adapter_configure(config);
    EXPECT_EQ(vbe_detect(), 0);
    EXPECT_EQ(g_vbe_info[5], 1);
    EXPECT_EQ(g_vbe_info[4], 2);
}

TEST_F(Vbe, ALongModeListKeepsItsFirst512ModesAndTheTerminator) {
    std::vector<VbeModeSpec> modes;
    // Numbers run from 0x200 to 0x457. Entries 0 to 511 are kept, the last 88 are dropped, and the
    // terminator takes entry 512, so the list needs room for 513 words.
    for (std::uint16_t n = 0; n < 600; ++n) modes.push_back(mode(static_cast<std::uint16_t>(0x200 + n), 32, 8));
    use(with_modes(modes));
    EXPECT_EQ(g_vbe_mode_list[0], 0x200);
    EXPECT_EQ(g_vbe_mode_list[511], 0x200 + 511);
    EXPECT_EQ(g_vbe_mode_list[512], 0xFFFF);
}

// Byte 25 is the depth. A 16-bit mode with one reserved bit is really 5:5:5 and is reported as 15;
// without that bit it stays 16, and a mode that already says 15 is left alone.
TEST_F(Vbe, ModeInfoAppliesTheFifteenBitRule) {
    use(with_modes({mode(0x111, 16, 1), mode(0x112, 16, 0), mode(0x113, 15, 1)}));
    ASSERT_EQ(vbe_get_mode_info(0x111), 0);
    EXPECT_EQ(g_mode_info[25], 15);
    ASSERT_EQ(vbe_get_mode_info(0x112), 0);
    EXPECT_EQ(g_mode_info[25], 16);
    ASSERT_EQ(vbe_get_mode_info(0x113), 0);
    EXPECT_EQ(g_mode_info[25], 15);
    EXPECT_EQ(g_mode_info[18] | g_mode_info[19] << 8, 320);
    EXPECT_EQ(g_mode_info[20] | g_mode_info[21] << 8, 200);
    EXPECT_EQ(dos_blocks_in_use(), 0);
}

TEST_F(Vbe, ModeInfoFailuresGiveTheirCodeAndFreeTheBlock) {
    AdapterConfig config = with_modes({mode(0x111, 16, 0)});
    config.mode_info_fails = {0x111};
    use(config);
    EXPECT_EQ(vbe_get_mode_info(0x111), 1);
    // Code 2 comes back although this mode's information would fail too, since the allocation
    // happens first. The next dos_set_faults replaces this fault instead of adding to it, or code
    // 3 would never show.
    dos_set_faults({.fail_allocate = true});
    EXPECT_EQ(vbe_get_mode_info(0x111), 2);
    dos_set_faults({.fail_real_mode_call = true});
    EXPECT_EQ(vbe_get_mode_info(0x111), 3);
    EXPECT_EQ(dos_blocks_in_use(), 0);
}

// Running both list orders shows that the layout decides the choice, not the position in the list.
TEST_F(Vbe, SixteenAndFifteenBitsPickTheRightOfTwoSixteenBitModes) {
    // Both report 16 bits; the one reserved bit tells 5:5:5 from 5:6:5.
    for (const auto& order : {std::vector<VbeModeSpec>{mode(0x111, 16, 1), mode(0x112, 16, 0)},
                              std::vector<VbeModeSpec>{mode(0x112, 16, 0), mode(0x111, 16, 1)}}) {
        platform_reset_for_tests();
        use(with_modes(order));
        DisplayRecord record{};
        ASSERT_EQ(vbe_set_mode(320, 200, 16, &record), 0);
        EXPECT_EQ(current_vbe_mode(), 0x112);
        ASSERT_EQ(vbe_set_mode(320, 200, 15, &record), 0);
        EXPECT_EQ(current_vbe_mode(), 0x111);
    }
}

// 0x130 comes first but has the wrong size; 0x131 and 0x132 match equally, so the search must stop
// at 0x131.
TEST_F(Vbe, TheEarlierOfTwoEqualModesWins) {
    use(with_modes({mode(0x130, 32, 8, true, 640, 480), mode(0x131, 32, 8), mode(0x132, 32, 8)}));
    DisplayRecord record{};
    ASSERT_EQ(vbe_set_mode(320, 200, 32, &record), 0);
    EXPECT_EQ(current_vbe_mode(), 0x131);
    EXPECT_EQ(record.width, 320);
    EXPECT_EQ(record.height, 200);
    // The record's address is the whole video memory, mapped.
    EXPECT_NE(linear_to_host(record.linear_address, 64u << 16), nullptr);
    // 64 blocks of 64 KiB make 4 MiB; a range one byte longer must not resolve, which pins the
    // mapping's exact size.
    EXPECT_EQ(linear_to_host(record.linear_address, (64u << 16) + 1), nullptr);
    EXPECT_EQ(dos_blocks_in_use(), 0);
}

TEST_F(Vbe, SkippedModes) {
    // A mode whose information cannot be read, and one without a linear frame
    // buffer, are passed over for the next that matches.
    AdapterConfig config = with_modes({mode(0x131, 32, 8), mode(0x132, 32, 8, false), mode(0x133, 32, 8)});
    config.mode_info_fails = {0x131};
    use(config);
    DisplayRecord record{};
    ASSERT_EQ(vbe_set_mode(320, 200, 32, &record), 0);
    EXPECT_EQ(current_vbe_mode(), 0x133);
}

TEST_F(Vbe, SetModeFailures) {
    struct Case {
        const char* what;
        AdapterConfig config;
        DosFaults faults;
        int expected;
    };
    AdapterConfig refused = with_modes({mode(0x131, 32, 8)});
    refused.refused_modes = {0x131};
    AdapterConfig long_lines = with_modes({mode(0x131, 32, 8)});
    // The adapter will not go below 384 pixels a line, so a request for 320 leaves lines too long
    // for the mode to be accepted.
    long_lines.min_line_pixels = 384;
    AdapterConfig no_line_length = with_modes({mode(0x131, 32, 8)});
    // A refused request does no harm here: the lines are already 320 pixels long, so setting the
    // mode still succeeds.
    no_line_length.refuse_line_length = true;
    const Case cases[] = {
        {"no such mode", with_modes({mode(0x131, 32, 8, true, 640, 480), mode(0x132, 24, 0)}), {}, 4},
        {"only without a linear frame buffer", with_modes({mode(0x131, 32, 8, false)}), {}, 4},
        {"refused", refused, {}, 4},
        {"mapping failed", with_modes({mode(0x131, 32, 8)}), {.fail_map_physical = true}, 2},
        {"lines kept longer", long_lines, {}, 4},
        {"line length refused, lines already 320", no_line_length, {}, 0},
    };
    for (const Case& c : cases) {
        platform_reset_for_tests();
        use(c.config);
        // Faults are set after use(), so they act on vbe_set_mode and not on the detection that
        // use() expects to succeed.
        dos_set_faults(c.faults);
        DisplayRecord record{};
        EXPECT_EQ(vbe_set_mode(320, 200, 32, &record), c.expected) << c.what;
        EXPECT_EQ(dos_blocks_in_use(), 0) << c.what;
    }
}

// 320 pixels of 4 bytes give 1280 bytes a line. Called directly, vbe_set_line_length reports a
// refusal as 1, even where vbe_set_mode would accept the length already in place.
TEST_F(Vbe, LineLength) {
    use(with_modes({mode(0x131, 32, 8)}));
    DisplayRecord record{};
    ASSERT_EQ(vbe_set_mode(320, 200, 32, &record), 0);
    EXPECT_EQ(adapter_bytes_per_line(), 1280u);
    EXPECT_EQ(vbe_set_line_length(320), 0);
    AdapterConfig config = with_modes({mode(0x131, 32, 8)});
    config.refuse_line_length = true;
    use(config);
    EXPECT_EQ(vbe_set_line_length(320), 1);
}

// The segment is the high word and the offset the low one: 0xC000 * 16 + 0x1000 = 0xC1000. The
// last case gives 0xFFFF0 + 0xFFFF = 0x10FFEF, so the sum must not wrap at 20 bits.
TEST(SegToLinear, SegmentTimesSixteenPlusOffset) {
    EXPECT_EQ(seg_to_linear(0xC0001000), 0xC1000u);
    EXPECT_EQ(seg_to_linear(0x1234000F), 0x1234Fu);
    EXPECT_EQ(seg_to_linear(0xFFFFFFFF), 0x10FFEFu);
}

// This test has no fixture, so it resets the platform itself; the first check relies on that reset
// leaving text mode 3.
TEST(BiosMode, SetAndGet) {
    platform_reset_for_tests();
    EXPECT_EQ(get_bios_mode(), 0x03);
    set_bios_mode(0x13);
    EXPECT_EQ(get_bios_mode(), 0x13);
    set_bios_mode(0x03);
    EXPECT_EQ(get_bios_mode(), 0x03);
}

}  // namespace
