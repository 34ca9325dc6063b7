// A mesh through rasterizer A, its texture addressed by the vertex normals:
// the counterpart of draw_mesh_cells for the textured scenes (3 and 5).

#include <cassert>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scenes.h"

void draw_mesh_textured(const MeshFace* faces, int face_count, const float* normal_xy, float scale,
                        bool reversed) {
    for (int i = 0; i < face_count; ++i) {
        const MeshFace& face = faces[i];
        // Reversed, the winding turns the mesh's outside to a camera outside it.
        const int corners[3] = {reversed ? face.c : face.a, face.b, reversed ? face.a : face.c};
        for (int k = 0; k < 3; ++k) {
            const int v = corners[k];
            assert(v >= 0 && v < kMeshCapacity);
            const Vec3& p = g_verts_out[v];
            // A unit normal's x and y in -1..1 give texels 0..2 * scale.
            g_tri[k] = {p.x, p.y, p.z, (normal_xy[2 * v] + 1.0f) * scale, (normal_xy[2 * v + 1] + 1.0f) * scale};
        }
        draw_textured_triangle(g_texture, kTextureSide, kTextureSide);
    }
}
