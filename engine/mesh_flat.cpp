// A mesh through rasterizer B, each face in one colour under its own shade:
// the counterpart of draw_mesh_textured for the flat-shaded tunnel (scene 6).

#include "engine/engine.h"
#include "engine/raster_internal.h"

void draw_mesh_flat(const MeshFace* faces, int face_count, int blue, int green, int red) {
    for (int i = 0; i < face_count; ++i) {
        const int corners[3] = {faces[i].a, faces[i].b, faces[i].c};
        for (int k = 0; k < 3; ++k) {
            const Vec3& p = g_verts_out[corners[k]];
            g_tri[k] = {p.x, p.y, p.z, 0.0f, 0.0f};
        }
        draw_flat_triangle(blue, green, red, 1);
    }
}
