// The near-plane clip shared by the three rasterizers: which triangles come
// out of each case, in which slot order, and where the cut points lie.

#include <string>

#include "tests/engine/raster_fixture.h"
#include "engine/raster_internal.h"

namespace raster_test {
namespace {

// An output corner: an incoming slot as it was, or the cut from the slot in
// front (first digit) towards the slot behind.
enum Label { S0, S1, S2, C01, C02, C10, C12, C20, C21 };

struct ClipCase {
    const char* what;
    float z[3];
    int count;
    Label out[2][3];
};

TriVertex expected_corner(Label label, const TriVertex in[3], float near) {
    if (label <= S2) return in[label];
    static const int ends[][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
    const TriVertex& p = in[ends[label - C01][0]];
    const TriVertex& q = in[ends[label - C01][1]];
    const double t = (double{near} - p.z) / (double{q.z} - p.z);
    const auto at = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return {at(p.x, q.x), at(p.y, q.y), near, at(p.u, q.u), at(p.v, q.v)};
}

class NearClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(NearClip, FollowsTheCaseTable) {
    const ClipCase& c = GetParam();
    g_view_dist = 80.0f;
    const float near = 1.0f - 80.0f;
    const TriVertex in[3] = {
        {10, -20, c.z[0], 1, 2}, {-30, 40, c.z[1], 5, 7}, {60, 15, c.z[2], 11, 3}};
    for (int k = 0; k < 3; ++k) g_tri[k] = in[k];
    // Wholly in front exactly when the clip gives the triangle itself.
    const bool unchanged = c.count == 1 && c.out[0][0] == S0 && c.out[0][1] == S1 && c.out[0][2] == S2;
    EXPECT_EQ(wholly_in_front(), unchanged) << c.what;
    TriVertex out[2][3];
    ASSERT_EQ(clip_near_plane(out), c.count) << c.what;
    for (int i = 0; i < c.count; ++i) {
        for (int k = 0; k < 3; ++k) {
            const TriVertex want = expected_corner(c.out[i][k], in, near);
            const TriVertex& got = out[i][k];
            const std::string where = std::string(c.what) + ", triangle " + std::to_string(i) +
                                      ", slot " + std::to_string(k);
            // The cut's z is the plane exactly, so that w = 1/(z + D) is 1.
            EXPECT_EQ(got.z, want.z) << where;
            EXPECT_NEAR(got.x, want.x, 1e-3) << where;
            EXPECT_NEAR(got.y, want.y, 1e-3) << where;
            EXPECT_NEAR(got.u, want.u, 1e-4) << where;
            EXPECT_NEAR(got.v, want.v, 1e-4) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearClip,
    ::testing::Values(
        ClipCase{"all behind", {-100, -80, -79.5f}, 0, {}},
        ClipCase{"none behind", {0, 10, 20}, 1, {{S0, S1, S2}}},
        // A corner exactly on the plane counts as in front.
        ClipCase{"all on the plane", {-79, -79, -79}, 1, {{S0, S1, S2}}},
        ClipCase{"one on the plane", {-79, 10, 20}, 1, {{S0, S1, S2}}},
        ClipCase{"only slot 0 in front", {10, -100, -120}, 1, {{S0, C01, C02}}},
        ClipCase{"only slot 1 in front", {-100, 10, -120}, 1, {{C10, S1, C12}}},
        ClipCase{"only slot 2 in front", {-100, -120, 10}, 1, {{C20, C21, S2}}},
        ClipCase{"only slot 0 behind", {-100, 10, 20}, 2, {{C10, S1, S2}, {C10, S2, C20}}},
        ClipCase{"only slot 1 behind", {10, -100, 20}, 2, {{S0, C01, S2}, {S2, C01, C21}}},
        ClipCase{"only slot 2 behind", {10, 20, -100}, 2, {{S0, S1, C02}, {S1, C12, C02}}}));

}  // namespace
}  // namespace raster_test
