// The DOS key services over the keyboard buffer.

#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "tests/support/platform_reset.h"

namespace {

std::uint8_t int21(std::uint8_t function) {
    RealModeRegisters regs{};
    regs.eax = std::uint32_t{function} << 8;
    int86(0x21, &regs);
    return static_cast<std::uint8_t>(regs.eax);
}

TEST(Keyboard, StatusLooksWithoutReadingAndReadTakesInOrder) {
    platform_reset_for_tests();
    EXPECT_EQ(int21(0x0B), 0x00);
    keyboard_type("ab");
    EXPECT_EQ(int21(0x0B), 0xFF);
    EXPECT_EQ(int21(0x0B), 0xFF);
    EXPECT_EQ(int21(0x07), 'a');
    EXPECT_EQ(int21(0x07), 'b');
    EXPECT_EQ(int21(0x0B), 0x00);
    EXPECT_EQ(int21(0x07), 0);  // no key can come any more: reads as 0
}

}  // namespace
