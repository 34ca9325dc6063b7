// 4x4 matrix arithmetic and the two loops that carry vertex arrays through the
// object and view matrices: plainly, one point after another through
// mat4_mul_vec, and in their fast twin eight points at a time. Every product
// keeps its running sum in the float element itself, k = 0..3 in order, so
// results are the same to the bit on any compiler that keeps float
// arithmetic in float.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "engine/transform_internal.h"
#include "simd/lanes.h"
#include "simd/cpu_clones.h"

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

// dst[i] = xyz of matrix * (src[i], 1), one point after another, plus the
// offset when there is one, added in float (transform_to_view has none,
// rather than zeros: -0 + 0 is +0); the fourth result is dropped.
static void carry_points_plain(const Matrix4& matrix, const Vec3* src, Vec3* dst, int count, const Vec3* offset) {
    for (int i = 0; i < count; ++i) {
        const float in[4] = {src[i].x, src[i].y, src[i].z, 1.0f};
        float out[4];
        mat4_mul_vec(&matrix, in, out);
        dst[i] = offset != nullptr ? Vec3{out[0] + offset->x, out[1] + offset->y, out[2] + offset->z}
                                   : Vec3{out[0], out[1], out[2]};
    }
}

namespace {

// Eight points side by side: lane k is the group's point k.
static_assert(sizeof(Vec3) == 3 * sizeof(float));

// Eight points are 24 floats x0 y0 z0 x1 ... z7, three vectors a, b, c of
// eight. A shuffle picks from two vectors at once, its indices 0..7 from the
// first and 8..15 from the second; each coordinate takes its first five or
// six lanes from a and b, then the rest from c. (By reference: a 32-byte
// vector passed by value differs between the AVX2 and baseline builds.)
[[gnu::always_inline]] inline void points_to_lanes(const Vec3* points, Floats8 (&xyz)[3]) {
    Floats8 abc[3];
    std::memcpy(abc, points, sizeof abc);
    const Floats8 &a = abc[0], &b = abc[1], &c = abc[2];
    xyz[0] = __builtin_shufflevector(__builtin_shufflevector(a, b, 0, 3, 6, 9, 12, 15, 0, 0), c,  //
                                     0, 1, 2, 3, 4, 5, 10, 13);
    xyz[1] = __builtin_shufflevector(__builtin_shufflevector(a, b, 1, 4, 7, 10, 13, 0, 0, 0), c,  //
                                     0, 1, 2, 3, 4, 8, 11, 14);
    xyz[2] = __builtin_shufflevector(__builtin_shufflevector(a, b, 2, 5, 8, 11, 14, 0, 0, 0), c,  //
                                     0, 1, 2, 3, 4, 9, 12, 15);
}

// The way back: a = x0 y0 z0 x1 y1 z1 x2 y2, b = z2 x3 ... x5, c = y5 z5 ... z7,
// each from x and y first, then z.
[[gnu::always_inline]] inline void lanes_to_points(const Floats8 (&xyz)[3], Vec3* points) {
    const Floats8 &x = xyz[0], &y = xyz[1], &z = xyz[2];
    const Floats8 abc[3] = {
        __builtin_shufflevector(__builtin_shufflevector(x, y, 0, 8, 0, 1, 9, 0, 2, 10), z,  //
                                0, 1, 8, 3, 4, 9, 6, 7),
        __builtin_shufflevector(__builtin_shufflevector(x, y, 0, 3, 11, 0, 4, 12, 0, 5), z,  //
                                10, 1, 2, 11, 4, 5, 12, 7),
        __builtin_shufflevector(__builtin_shufflevector(x, y, 13, 0, 6, 14, 0, 7, 15, 0), z,  //
                                0, 13, 2, 3, 14, 5, 6, 15),
    };
    std::memcpy(points, abc, sizeof abc);
}

// carry_points_plain for eight points. The fourth row is not computed, as
// the plain form drops it. Each lane sums as mat4_mul_vec does, from 0 and
// k = 0..3 in order (the fourth term is m[r][3] * 1 = m[r][3]), so every
// point comes out as carry_points_plain gives it.
[[gnu::always_inline]] inline void carry_group(const Matrix4& matrix, const Vec3* src, Vec3* dst,
                                               const Vec3* offset) {
    Floats8 in[3], out[3];
    points_to_lanes(src, in);
    for (int r = 0; r < 3; ++r) {
        const float* row = matrix.m[r];
        out[r] = Floats8{};
        out[r] += row[0] * in[0];
        out[r] += row[1] * in[1];
        out[r] += row[2] * in[2];
        out[r] += row[3];
    }
    if (offset != nullptr) {
        out[0] += offset->x;
        out[1] += offset->y;
        out[2] += offset->z;
    }
    lanes_to_points(out, dst);
}

}  // namespace

// The fast twin of carry_points_plain: eight points at a time.
RETRACE_CPU_CLONES static void carry_points_fast(const Matrix4& matrix, const Vec3* src, Vec3* dst, int count,
                                                 const Vec3* offset) {
    int first = 0;
    for (; first + kLanes <= count; first += kLanes) carry_group(matrix, src + first, dst + first, offset);
    if (first < count) {
        // A short last group goes through copies, padded with zeros.
        Vec3 in[kLanes] = {}, out[kLanes];
        std::copy(src + first, src + count, in);
        carry_group(matrix, in, out, offset);
        std::copy(out, out + (count - first), dst + first);
    }
}

static void carry_points(const Matrix4& matrix, const Vec3* src, Vec3* dst, int count, const Vec3* offset) {
    if (kPlainForms)  // not constexpr: both forms stay in use in every build
        carry_points_plain(matrix, src, dst, count, offset);
    else
        carry_points_fast(matrix, src, dst, count, offset);
}

void transform_object(const Vec3* src, Vec3* dst, int count, float dx, float dy, float dz) {
    assert(src != dst && count <= kMeshCapacity);
    const Vec3 offset = {dx, dy, dz};
    carry_points(g_object_matrix, src, dst, count, &offset);
}

void transform_to_view(const Vec3* src, Vec3* dst, int count) {
    assert(src != dst && count <= kMeshCapacity);
    carry_points(g_view_matrix, src, dst, count, nullptr);
}
