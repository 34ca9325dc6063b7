// A mesh through rasterizer A, its texture addressed by the vertex normals:
// the counterpart of draw_mesh_cells for the textured scenes (3 and 5).

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "image/image.h"

void draw_mesh_textured(const MeshFace* faces, int face_count, const float* normal_xy, float scale,
                        bool reversed) {
    for (int i = 0; i < face_count; ++i) {
        set_tri_from_face(faces[i], normal_xy, scale, reversed);
        draw_textured_triangle(g_texture, kTextureSide, kTextureSide);
    }
}
