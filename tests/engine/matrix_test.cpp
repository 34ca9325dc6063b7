// Matrix products, the object rotation and the vertex loops.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/engine.h"
#include "tests/support/xorshift.h"
#include "engine/transform_internal.h"

namespace {

constexpr float kHalfPi = 1.5707963f;

Matrix4 from_rows(std::initializer_list<float> values) {
    Matrix4 m{};
    int k = 0;
    for (float v : values) m.m[k / 4][k % 4] = v, ++k;
    return m;
}

TEST(Matrix, ProductIsRowByColumnAndAppliesTheRightFactorFirst) {
    // A translation T and a turn R: T x R turns and then moves, R x T moves
    // and then turns; the origin tells them apart.
    const Matrix4 t = from_rows({1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const Matrix4 r = from_rows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const float origin[4] = {0, 0, 0, 1};
    Matrix4 tr, rt;
    float p[4];
    mat4_mul(&t, &r, &tr);
    mat4_mul(&r, &t, &rt);
    mat4_mul_vec(&tr, origin, p);
    EXPECT_EQ(p[0], 5.0f);
    EXPECT_EQ(p[1], 0.0f);
    mat4_mul_vec(&rt, origin, p);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 5.0f);

    const Matrix4 a = from_rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const Matrix4 b = from_rows({2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 0, 1, 0, 2, 1, 0});
    Matrix4 ab;
    mat4_mul(&a, &b, &ab);
    const float expected[16] = {5, 10, 5, 9, 17, 22, 13, 25, 29, 34, 21, 41, 41, 46, 29, 57};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(ab.m[k / 4][k % 4], expected[k]) << "element " << k;
}

TEST(Matrix, ProductSumsInFloatFromTheFirstColumn) {
    // Row 0 loses the 1 in a float sum (double would keep it); row 1 keeps it
    // only when summed from column 0 on.
    const Matrix4 m = from_rows({1e8f, 1, -1e8f, 0, 1e8f, -1e8f, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const float v[4] = {1, 1, 1, 1};
    float out[4];
    mat4_mul_vec(&m, v, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 1.0f);

    Matrix4 product;
    mat4_mul(&m, &kIdentityMatrix, &product);
    EXPECT_EQ(product.m[0][2], -1e8f);
    const Matrix4 column = from_rows({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    mat4_mul(&m, &column, &product);
    EXPECT_EQ(product.m[0][0], 0.0f);
    EXPECT_EQ(product.m[1][0], 1.0f);
}

TEST(ObjectRotation, ZeroAnglesGiveTheIdentityAndTheLoopCopies) {
    set_object_rotation(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(std::memcmp(&g_object_matrix, &kIdentityMatrix, sizeof(Matrix4)), 0);

    const Vec3 src[3] = {{1.5f, -2.25f, 3.0f}, {-0.1f, 0.2f, 1e-7f}, {184.56f, 0.0f, -7.0f}};
    Vec3 dst[3];
    transform_object(src, dst, 3, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(std::memcmp(src, dst, sizeof(src)), 0);
}

struct RotationCase {
    float ax, ay, az;
    Vec3 in, out;
};

class ObjectRotationCases : public ::testing::TestWithParam<RotationCase> {};

TEST_P(ObjectRotationCases, TurnsAboutYThenXThenZWithTheGivenSigns) {
    const RotationCase& c = GetParam();
    set_object_rotation(c.ax, c.ay, c.az);
    Vec3 out;
    transform_object(&c.in, &out, 1, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(out.x, c.out.x, 1e-6);
    EXPECT_NEAR(out.y, c.out.y, 1e-6);
    EXPECT_NEAR(out.z, c.out.z, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    QuarterTurns, ObjectRotationCases,
    ::testing::Values(RotationCase{0, 0, kHalfPi, {1, 0, 0}, {0, -1, 0}},
                      RotationCase{0, 0, kHalfPi, {0, 1, 0}, {1, 0, 0}},
                      RotationCase{0, kHalfPi, 0, {1, 0, 0}, {0, 0, 1}},
                      RotationCase{0, kHalfPi, 0, {0, 0, 1}, {-1, 0, 0}},
                      RotationCase{kHalfPi, 0, 0, {0, 1, 0}, {0, 0, -1}},
                      RotationCase{kHalfPi, 0, 0, {0, 0, 1}, {0, 1, 0}},
                      // y first: x goes to z, which x then takes to y; x first would leave it on z.
                      RotationCase{kHalfPi, kHalfPi, 0, {1, 0, 0}, {0, 1, 0}},
                      // then z: y goes to x.
                      RotationCase{kHalfPi, kHalfPi, kHalfPi, {1, 0, 0}, {1, 0, 0}}));

TEST(ObjectRotation, BuildersKeepTheIdentityOutsideTheirElements) {
    set_object_rotation(0.3f, 1.1f, -2.0f);
    auto keeps_identity = [](const Matrix4& m, int r, int c) {
        return m.m[r][c] == kIdentityMatrix.m[r][c];
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const bool in_x = r >= 1 && r <= 2 && c >= 1 && c <= 2;
            const bool in_y = (r == 0 || r == 2) && (c == 0 || c == 2);
            const bool in_z = r <= 1 && c <= 1;
            if (!in_x) {
                EXPECT_TRUE(keeps_identity(g_rot_x, r, c)) << r << "," << c;
            }
            if (!in_y) {
                EXPECT_TRUE(keeps_identity(g_rot_y, r, c)) << r << "," << c;
            }
            if (!in_z) {
                EXPECT_TRUE(keeps_identity(g_rot_z, r, c)) << r << "," << c;
            }
        }
}

TEST(ObjectRotation, OffsetIsAddedAfterTheTurnAndEmptyCountsWriteNothing) {
    set_object_rotation(0.0f, 0.0f, kHalfPi);
    const Vec3 src[2] = {{1, 0, 0}, {0, 0, 2}};
    Vec3 dst[2] = {{9, 9, 9}, {9, 9, 9}};
    transform_object(src, dst, 2, 10.0f, 20.0f, 30.0f);
    EXPECT_NEAR(dst[0].x, 10.0f, 1e-5);
    EXPECT_NEAR(dst[0].y, 19.0f, 1e-5);
    EXPECT_EQ(dst[0].z, 30.0f);
    EXPECT_EQ(dst[1].z, 32.0f);

    Vec3 untouched = {9, 9, 9};
    transform_object(src, &untouched, 0, 1, 1, 1);
    transform_object(src, &untouched, -5, 1, 1, 1);
    transform_to_view(src, &untouched, -1);
    EXPECT_EQ(untouched.x, 9.0f);
    EXPECT_EQ(untouched.y, 9.0f);
    EXPECT_EQ(untouched.z, 9.0f);
}

// The loops carry several points at a time; each must come out to the bit as
// mat4_mul_vec on (p, 1) and then the offset would give it, for every count
// (whole groups and short ones) and for the values whose sums are delicate:
// zeros of either sign, infinities, NaN, and sums that cancel.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Vec3 plain_product(const Matrix4& m, const Vec3& p) {
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float out[4];
    mat4_mul_vec(&m, in, out);
    return {out[0], out[1], out[2]};
}

TEST(VertexLoops, EveryPointAsTheMatrixProductGivesIt) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float special[] = {0.0f, -0.0f, kInf, -kInf, kNaN, 1e-40f, -3.5f, 1e30f};
    Xorshift32 noise{0x9E3779B9u};
    for (const int count : {1, 7, 8, 9, 16, 23, kMeshCapacity}) {
        std::vector<Vec3> src(count), got(count + 1);
        for (Vec3& p : src) {
            const auto pick = [&] {
                return noise.next() % 4 == 0 ? special[noise.next() % 8] : noise.between(-500.0f, 500.0f);
            };
            p = {pick(), pick(), pick()};
        }
        // Rows whose products cancel, and an all-zero row whose sum starts at 0.
        g_object_matrix = from_rows({0.5f, -0.25f, 2.0f, -0.0f, -0.5f, 0.25f, -2.0f, 3.0f,
                                     0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});
        g_view_matrix = from_rows({-0.0f, 1.0f, 0.0f, -0.0f, 0.3f, 0.7f, -0.1f, 9.5f,
                                   -1.0f, 0.0f, 1.0f, -7.0f, 0.0f, 0.0f, 0.0f, 1.0f});
        const Vec3 sentinel = {9.0f, 9.0f, 9.0f};
        for (const bool object : {true, false}) {
            got[count] = sentinel;
            if (object)
                transform_object(src.data(), got.data(), count, -0.0f, 10.0f, 0.0f);
            else
                transform_to_view(src.data(), got.data(), count);
            for (int i = 0; i < count; ++i) {
                const Vec3 p = plain_product(object ? g_object_matrix : g_view_matrix, src[i]);
                const Vec3 want = object ? Vec3{p.x + -0.0f, p.y + 10.0f, p.z + 0.0f} : p;
                ASSERT_TRUE(same_bits(got[i].x, want.x) && same_bits(got[i].y, want.y) &&
                            same_bits(got[i].z, want.z))
                    << (object ? "object" : "view") << " count " << count << " point " << i;
            }
            EXPECT_EQ(got[count].x, sentinel.x) << "the point after the last is not written";
        }
    }
}

}  // namespace
