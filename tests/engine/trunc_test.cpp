// The one float-to-int conversion.

#include <gtest/gtest.h>

#include <limits>

#include "engine/engine.h"

namespace {

// The bounds apply to the truncated value, not the input: 2147483647.9 still gives INT_MAX, while
// 2147483648.0 is one too many and gives INT_MIN.
TEST(Trunc, TowardZeroInRangeAndIntMinOutside) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double in;
        int out;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {0.999f, 0},
        {-0.5f, 0},
        {199.99f, 199},
        {2147483647.0, INT_MAX},
        {2147483647.9, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {2147483648.0, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e30, INT_MIN},
        {-1e30, INT_MIN},
        {kInf, INT_MIN},
        {-kInf, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), INT_MIN},
        {std::numeric_limits<float>::max(), INT_MIN},
    };
    // INT_MIN is also the true result for -2147483648.0, so a caller cannot tell that value from
    // NaN or an overflow by the result alone.
    for (const auto& c : cases) EXPECT_EQ(trunc_to_int(c.in), c.out) << c.in;
    // The loop runs at run time; this line also requires that the conversion works in a constant
    // expression.
    static_assert(trunc_to_int(-7.5) == -7);
}

}  // namespace
