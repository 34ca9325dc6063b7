// The engine's shared vertex and depth buffers: fixed-size, alive for the whole run.

#include "engine/engine.h"

Vec3 g_verts_out[kMeshCapacity];

float g_zbuffer[kZbufferSize];
