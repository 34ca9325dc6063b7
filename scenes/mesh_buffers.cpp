// The scenes' mesh buffers: fixed-size, alive for the whole run.

#include "scenes/mesh_buffers.h"

Vec3 g_verts_a[kMeshCapacity];
Vec3 g_verts_b[kMeshCapacity];
Vec3 g_verts_c[kMeshCapacity];
Vec3 g_verts_tmp[kMeshCapacity];
Vec3 g_verts_world[kMeshCapacity];
MeshFace g_faces_a[kMeshCapacity];
MeshFace g_faces_b[kMeshCapacity];
float g_normal_xy_a[2 * kMeshCapacity];
float g_normal_xy_b[2 * kMeshCapacity];

int g_saved_vertex_count = 0;
int g_saved_face_count = 0;
