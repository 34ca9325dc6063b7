// The object rotation every scene applies to its mesh: about y, then x, then z.

#include "engine/engine.h"
#include "engine/transform_internal.h"

Matrix4 g_rot_x = kIdentityMatrix;
Matrix4 g_rot_y = kIdentityMatrix;
Matrix4 g_rot_z = kIdentityMatrix;
// Zero until the first set_object_rotation: no scene transforms before it.
Matrix4 g_object_matrix = {};

void set_object_rotation(float angle_x, float angle_y, float angle_z) {
    g_rot_y.m[0][0] = cos_of(angle_y);
    g_rot_y.m[0][2] = -sin_of(angle_y);
    g_rot_y.m[2][0] = sin_of(angle_y);
    g_rot_y.m[2][2] = cos_of(angle_y);

    g_rot_x.m[1][1] = cos_of(angle_x);
    g_rot_x.m[1][2] = sin_of(angle_x);
    g_rot_x.m[2][1] = -sin_of(angle_x);
    g_rot_x.m[2][2] = cos_of(angle_x);

    g_rot_z.m[0][0] = cos_of(angle_z);
    g_rot_z.m[0][1] = sin_of(angle_z);
    g_rot_z.m[1][0] = -sin_of(angle_z);
    g_rot_z.m[1][1] = cos_of(angle_z);

    mat4_mul(&g_rot_x, &g_rot_y, &g_matrix_tmp);
    mat4_mul(&g_rot_z, &g_matrix_tmp, &g_object_matrix);
}
