// The scenes' mesh buffers: the vertex, face and normal arrays each scene
// loads its meshes into and moves them through on their way to the engine's
// g_verts_out. Scenes 3 and 4 keep one mesh beside another and its counts in
// the two saved counts.
#pragma once

#include "engine/engine.h"

extern Vec3 g_verts_a[kMeshCapacity];           // mesh vertices, written by load_mesh
extern Vec3 g_verts_b[kMeshCapacity];           // mesh vertices, written by load_mesh
extern Vec3 g_verts_c[kMeshCapacity];           // mesh vertices, written by load_mesh
extern Vec3 g_verts_tmp[kMeshCapacity];         // a scene's working copy
extern Vec3 g_verts_world[kMeshCapacity];       // a scene's vertices placed in the world
extern MeshFace g_faces_a[kMeshCapacity];       // mesh faces, written by load_mesh
extern MeshFace g_faces_b[kMeshCapacity];       // mesh faces, written by load_mesh
extern float g_normal_xy_a[2 * kMeshCapacity];  // a scene's copy of g_normal_xy
extern float g_normal_xy_b[2 * kMeshCapacity];  // a scene's copy of g_normal_xy

extern int g_saved_vertex_count;  // a scene's copy of an earlier load's vertex count
extern int g_saved_face_count;    // a scene's copy of an earlier load's face count
