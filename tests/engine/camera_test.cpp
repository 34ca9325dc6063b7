// The look-at camera: where world points land on the screen.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/transform_internal.h"
#include "engine/raster_internal.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Aggregate whose field order matters, since the tests fill it with positional braces. The angles
// are in radians: 0.7853981 is pi/4.
struct Camera {
    Vec3 eye, target;
    float roll, fov, view_dist;
};

class ViewMatrix : public ::testing::Test {
protected:
    // Copies the camera into the engine's globals and then builds the matrices. The builder takes
    // no arguments, so the globals must be set first. Call this before to_camera or to_screen,
    // which take no camera of their own.
    static void look(const Camera& c) {
        g_cam_eye = c.eye;
        g_cam_target = c.target;
        g_roll = c.roll;
        g_fov = c.fov;
        g_view_dist = c.view_dist;
        build_view_matrix();
    }

    static Vec3 to_camera(Vec3 p) {
        Vec3 out;
        transform_to_view(&p, &out, 1);
        return out;
    }

    // Screen column and row of a world point, through the shared projection.
    static std::pair<float, float> to_screen(Vec3 p) {
        const Vec3 c = to_camera(p);
        // The texture coordinates play no part here, so they are zero.
        g_tri[0] = {c.x, c.y, c.z, 0, 0};
        // The projection works on a whole triangle, so all three slots hold the same point and
        // slot 0 is read back.
        g_tri[1] = g_tri[2] = g_tri[0];
        project_triangle();
        return {g_tri[0].x, g_tri[0].y};
    }
};

TEST_F(ViewMatrix, EyeOnTheNegativeZAxis) {
    look({{0, 0, -300}, {0, 0, 0}, 0.0f, 0.7853981f, 200.0f});
    // The target becomes the origin of camera space, and the eye lands at z = -view_dist, here
    // -200, although it is 300 world units away.
    const Vec3 target = to_camera({0, 0, 0});
    EXPECT_NEAR(target.x, 0.0f, 1e-6);
    EXPECT_NEAR(target.y, 0.0f, 1e-6);
    EXPECT_NEAR(target.z, 0.0f, 1e-6);
    const Vec3 eye = to_camera({0, 0, -300});
    EXPECT_NEAR(eye.x, 0.0f, 1e-6);
    EXPECT_NEAR(eye.y, 0.0f, 1e-6);
    EXPECT_NEAR(eye.z, -200.0f, 1e-4);

    // 10 * 320 / (2 * 600 * tan(pi/8)) = 6.43790...
    const Vec3 p = to_camera({10, 0, 0});
    EXPECT_NEAR(p.x, 6.437903, 2e-5);
    EXPECT_NEAR(p.y, 0.0f, 1e-6);
    EXPECT_NEAR(p.z, 0.0f, 1e-6);
    // At camera z = 0 the projection leaves x and y unscaled and only adds the screen centre (160,
    // 100), hence 160 + 6.437903.
    const auto [column, row] = to_screen({10, 0, 0});
    EXPECT_NEAR(column, 166.437903, 2e-5);
    EXPECT_NEAR(row, 100.0f, 1e-5);

    // World +y is down the screen.
    EXPECT_GT(to_camera({0, 10, 0}).y, 6.4f);
}

TEST_F(ViewMatrix, BuildersKeepTheIdentityOutsideTheirElements) {
    // An off-axis eye, a target with three different non-zero coordinates and a non-zero roll keep
    // the checked elements from being right merely because the camera is trivial.
    look({{30, -40, -300}, {5, 7, 11}, 0.4f, 1.0471976f, 280.0f});
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_basis_matrix.m[k][3], k == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(g_basis_matrix.m[3][k], k == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(g_translate_matrix.m[3][k], k == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(g_roll_matrix.m[2][k], k == 2 ? 1.0f : 0.0f);
        EXPECT_EQ(g_roll_matrix.m[3][k], k == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(g_roll_matrix.m[k][2], k == 2 ? 1.0f : 0.0f);
        EXPECT_EQ(g_roll_matrix.m[k][3], k == 3 ? 1.0f : 0.0f);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(g_translate_matrix.m[k][c], k == c ? 1.0f : 0.0f);
    }
    // Column 3 holds the negated target, which moves the target to the origin.
    EXPECT_EQ(g_translate_matrix.m[0][3], -5.0f);
    EXPECT_EQ(g_translate_matrix.m[1][3], -7.0f);
    EXPECT_EQ(g_translate_matrix.m[2][3], -11.0f);
}

// Whatever g_view_dist, the camera is a pinhole of focal length
// 80 / tan(fov / 2) pixels: a point's screen offset is its offset across the
// view times that focal length over its depth along the view.
class Pinhole : public ViewMatrix, public ::testing::WithParamInterface<std::pair<Camera, Vec3>> {};

TEST_P(Pinhole, ScreenPositionFollowsTheFocalLength) {
    // The expected position is worked out in doubles straight from the camera, without the
    // engine's matrices. It has no roll term, so the cases must keep roll at 0.
    const auto& [camera, p] = GetParam();
    look(camera);
    const double dx = camera.target.x - camera.eye.x, dy = camera.target.y - camera.eye.y,
                 dz = camera.target.z - camera.eye.z;
    const double d_len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The right vector U is (dz, 0, -dx), always level. It has no length when the view is
    // vertical, so such a camera cannot be a case here.
    const double ux = dz, uz = -dx, u_len = std::sqrt(ux * ux + uz * uz);
    const double vx = dy * uz, vy = dz * ux - dx * uz, vz = -dy * ux;  // D x U
    const double v_len = std::sqrt(vx * vx + vy * vy + vz * vz);
    const double px = p.x - camera.eye.x, py = p.y - camera.eye.y, pz = p.z - camera.eye.z;
    const double depth = (px * dx + py * dy + pz * dz) / d_len;
    const double focal = 80.0 / std::tan(camera.fov / 2.0);

    const auto [column, row] = to_screen(p);
    // In the first case the focal length is 80 / tan(pi/8) = 193.137, so x = 10 at depth 300 gives
    // 10 * 193.137 / 300 = 6.4379 columns.
    EXPECT_NEAR(column - 160.0, (px * ux + pz * uz) / u_len * focal / depth, 1e-3);
    EXPECT_NEAR(row - 100.0, (px * vx + py * vy + pz * vz) / v_len * focal / depth, 1e-3);
}

// Points must lie in front of their eye, as the formula divides by depth. The view distances vary
// from 80 to 380 although the expected values never use them.
INSTANTIATE_TEST_SUITE_P(
    SceneLikeCameras, Pinhole,
    ::testing::Values(
        std::pair{Camera{{0, 0, -300}, {0, 0, 0}, 0, 0.7853981f, 200}, Vec3{10, 0, 0}},
        std::pair{Camera{{0, 0, -300}, {0, 0, 0}, 0, 0.7853981f, 80}, Vec3{-40, 25, 90}},
        std::pair{Camera{{0, 140, 40}, {117.80594f, 75.64232f, 0}, 0, 1.0471976f, 280},
                  Vec3{120, 90, 30}},
        std::pair{Camera{{300, 250, -100}, {-20, 10, 40}, 0, 1.7453293f, 80}, Vec3{-50, 30, 60}},
        std::pair{Camera{{-212, 0, 0}, {0, 0, 0}, 0, 0.7853981f, 380}, Vec3{10, -20, 30}}));

TEST_F(ViewMatrix, EyeStraightAboveTheTargetTakesTheFixedRightVector) {
    // -0.0 counts as zero: the target's x and z make the forward vector's -0.0.
    for (float zero : {0.0f, -0.0f}) {
        look({{0, 500, 0}, {zero, 0, zero}, 0.0f, 0.7853981f, 200.0f});
        // Normalizing a zero-length right vector would put NaNs in the matrix.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(g_view_matrix.m[r][c]));
        const Vec3 eye = to_camera({0, 500, 0});
        EXPECT_NEAR(eye.z, -200.0f, 1e-3);
        // Right is world +z: a point along it lies straight to the right.
        const Vec3 right = to_camera({0, 0, 10});
        EXPECT_GT(right.x, 1.0f);
        EXPECT_NEAR(right.y, 0.0f, 1e-6);
    }
}

TEST_F(ViewMatrix, RollTurnsThePictureAboutTheViewAxis) {
    // Checks the roll matrix alone first, so a wrong direction shows apart from the rest of the
    // chain. A quarter turn takes +x to -y, which is up on the screen.
    g_roll = static_cast<float>(kPi / 2);
    build_roll_matrix();
    const float point[4] = {1, 0, 0, 1};
    float turned[4];
    mat4_mul_vec(&g_roll_matrix, point, turned);
    EXPECT_NEAR(turned[0], 0.0f, 1e-6);
    EXPECT_NEAR(turned[1], -1.0f, 1e-6);

    look({{0, 0, -300}, {0, 0, 0}, static_cast<float>(kPi / 2), 0.7853981f, 200.0f});
    // The same turn through the full view: the 6.437903 that x = 10 gives without roll now appears
    // as -y, and world +y comes out as +x.
    const Vec3 x = to_camera({10, 0, 0});
    EXPECT_NEAR(x.x, 0.0f, 1e-5);
    EXPECT_NEAR(x.y, -6.437903, 2e-5);
    const Vec3 y = to_camera({0, 10, 0});
    EXPECT_NEAR(y.x, 6.437903, 2e-5);
    EXPECT_NEAR(y.y, 0.0f, 1e-5);
}

}  // namespace
