// The matrices behind the engine's object rotation and camera, which its
// files share and the tests reach: scenes set angles and camera globals
// through engine/engine.h and never touch a matrix.
#pragma once

#include "engine/engine.h"

// Row-major: m[r][c]; applied to column vectors (x, y, z, 1), so a translation
// sits in m[0][3], m[1][3], m[2][3] and a product A x B applies B first.
struct Matrix4 {
    float m[4][4];
};
constexpr Matrix4 kIdentityMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// All start as the identity; each builder writes only its named elements.
extern Matrix4 g_rot_x;             // set_object_rotation: [1][1], [1][2], [2][1], [2][2]
extern Matrix4 g_rot_y;             // set_object_rotation: [0][0], [0][2], [2][0], [2][2]
extern Matrix4 g_rot_z;             // set_object_rotation: [0][0], [0][1], [1][0], [1][1]
extern Matrix4 g_object_matrix;     // set_object_rotation, whole; starts all zeros
extern Matrix4 g_roll_matrix;       // build_roll_matrix: [0][0], [0][1], [1][0], [1][1]
extern Matrix4 g_translate_matrix;  // build_view_matrix: [0][3], [1][3], [2][3]
extern Matrix4 g_basis_matrix;      // build_view_matrix: the upper-left 3x3
extern Matrix4 g_view_matrix;       // build_view_matrix, whole: world to camera space
// The scratch product of set_object_rotation and build_view_matrix; starts
// as the identity.
extern Matrix4 g_matrix_tmp;

extern int g_view_width;   // 320, never changed: scales the right vector
extern int g_view_height;  // 320 (not 200), never changed: equal scales in x and y

// out = a x b; out is never a or b. Each element is a running float sum.
void mat4_mul(const Matrix4* a, const Matrix4* b, Matrix4* out);
// out[4] = m * v[4], each row a running float sum.
void mat4_mul_vec(const Matrix4* m, const float* v, float* out);

// g_roll_matrix from g_roll: camera x, y become (cos r x + sin r y, -sin r x + cos r y).
void build_roll_matrix();

// Euclidean length: the squares summed in float, the root taken in double and
// stored as float.
float vec3_length(const Vec3& v);
