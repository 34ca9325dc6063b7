// The look-at camera: world space to camera space, where the target is the
// origin, the eye sits at z = -g_view_dist and a view of angle g_fov spans
// g_view_width units across at the target's distance.

#include <cmath>

#include "engine/engine.h"
#include "engine/transform_internal.h"

Matrix4 g_roll_matrix = kIdentityMatrix;
Matrix4 g_translate_matrix = kIdentityMatrix;
Matrix4 g_basis_matrix = kIdentityMatrix;
Matrix4 g_view_matrix = kIdentityMatrix;

Vec3 g_cam_eye = {0.0f, 0.0f, 0.0f};
Vec3 g_cam_target = {0.0f, 0.0f, 0.0f};
float g_roll = 0.0f;
float g_fov = 0.7853981f;
float g_view_dist = 200.0f;
int g_view_width = 320;
int g_view_height = 320;

void build_roll_matrix() {
    const float r = -g_roll;
    g_roll_matrix.m[0][0] = cos_of(r);
    g_roll_matrix.m[0][1] = -sin_of(r);
    g_roll_matrix.m[1][0] = sin_of(r);
    g_roll_matrix.m[1][1] = cos_of(r);
}

// v times factor, divided by divisor: the product is rounded before the division.
static Vec3 scaled_over(const Vec3& v, float factor, float divisor) {
    return {v.x * factor / divisor, v.y * factor / divisor, v.z * factor / divisor};
}

// A basis row: v / |v|^2, so that row . P = unit(v) . P / |v|.
static void set_basis_row(int row, const Vec3& v) {
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    g_basis_matrix.m[row][0] = v.x / squared;
    g_basis_matrix.m[row][1] = v.y / squared;
    g_basis_matrix.m[row][2] = v.z / squared;
}

void build_view_matrix() {
    build_roll_matrix();

    g_translate_matrix.m[0][3] = -g_cam_target.x;
    g_translate_matrix.m[1][3] = -g_cam_target.y;
    g_translate_matrix.m[2][3] = -g_cam_target.z;

    const Vec3 forward = {g_cam_target.x - g_cam_eye.x, g_cam_target.y - g_cam_eye.y,
                          g_cam_target.z - g_cam_eye.z};
    // Looking straight up or down the horizontal right vector is undefined;
    // -0.0 compares equal to 0.0 and takes this branch as well.
    Vec3 right = forward.x == 0.0f && forward.z == 0.0f ? Vec3{0.0f, 0.0f, 1.0f}
                                                        : Vec3{forward.z, 0.0f, -forward.x};
    Vec3 up = {forward.y * right.z - forward.z * right.y, forward.z * right.x - forward.x * right.z,
               forward.x * right.y - forward.y * right.x};

    // The width of the view at the target's distance.
    const float span = static_cast<float>(static_cast<double>(vec3_length(forward)) * 2.0 *
                                          std::tan(static_cast<double>(g_fov) * 0.5));
    right = scaled_over(right, span, vec3_length(right));
    up = scaled_over(up, span, vec3_length(up));

    set_basis_row(0, scaled_over(right, 2.0f, static_cast<float>(g_view_width)));
    set_basis_row(1, scaled_over(up, 2.0f, static_cast<float>(g_view_height)));
    set_basis_row(2, scaled_over(forward, 1.0f, g_view_dist));

    mat4_mul(&g_basis_matrix, &g_translate_matrix, &g_matrix_tmp);
    mat4_mul(&g_roll_matrix, &g_matrix_tmp, &g_view_matrix);
}
