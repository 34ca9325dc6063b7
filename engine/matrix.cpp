// 4x4 matrix arithmetic and the two loops that carry vertex arrays through the
// object and view matrices. Every product keeps its running sum in the float
// element itself, k = 0..3 in order, so results are the same to the bit on any
// compiler that keeps float arithmetic in float.

#include <cassert>
#include <cmath>

#include "engine/engine.h"

Matrix4 g_matrix_tmp = kIdentityMatrix;

float vec3_length(const Vec3& v) {
    const float squares = v.x * v.x + v.y * v.y + v.z * v.z;
    return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}

void mat4_mul(const Matrix4* a, const Matrix4* b, Matrix4* out) {
    assert(out != a && out != b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            out->m[i][j] = 0.0f;
            for (int k = 0; k < 4; ++k) out->m[i][j] += a->m[i][k] * b->m[k][j];
        }
}

void mat4_mul_vec(const Matrix4* m, const float* v, float* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = 0.0f;
        for (int k = 0; k < 4; ++k) out[i] += m->m[i][k] * v[k];
    }
}

// xyz of matrix * (p, 1); the fourth row is computed and dropped, as the
// full product defines it.
static Vec3 apply(const Matrix4* matrix, const Vec3& p) {
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float out[4];
    mat4_mul_vec(matrix, in, out);
    return {out[0], out[1], out[2]};
}

void transform_object(const Vec3* src, Vec3* dst, int count, float dx, float dy, float dz) {
    assert(src != dst && count <= kMeshCapacity);
    for (int i = 0; i < count; ++i) {
        const Vec3 p = apply(&g_object_matrix, src[i]);
        dst[i] = {p.x + dx, p.y + dy, p.z + dz};
    }
}

void transform_to_view(const Vec3* src, Vec3* dst, int count) {
    assert(src != dst && count <= kMeshCapacity);
    for (int i = 0; i < count; ++i) dst[i] = apply(&g_view_matrix, src[i]);
}
