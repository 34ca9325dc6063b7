// The shared vertex, face and depth buffers: fixed-size, alive for the whole run.

#include "engine/engine.h"

Vec3 g_verts_a[kMeshCapacity];
Vec3 g_verts_b[kMeshCapacity];
Vec3 g_verts_c[kMeshCapacity];
Vec3 g_verts_tmp[kMeshCapacity];
Vec3 g_verts_world[kMeshCapacity];
Vec3 g_verts_out[kMeshCapacity];
MeshFace g_faces_a[kMeshCapacity];
MeshFace g_faces_b[kMeshCapacity];
float g_normal_xy_a[2 * kMeshCapacity];
float g_normal_xy_b[2 * kMeshCapacity];

float g_zbuffer[kZbufferSize];
