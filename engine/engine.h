// The 3D engine as the scenes call it: the object rotation and the look-at
// camera, the loader of the embedded 3D Studio meshes with their per-vertex
// normals, the depth buffers and the mesh verbs that feed the three
// rasterizers. What the engine's files share among themselves (the matrices,
// the one triangle the rasterizers take their input from) is in
// engine/transform_internal.h and engine/raster_internal.h.
//
// Camera space: the target at the origin, +x to the right, +y down the screen,
// +z along the view; the eye at z = -g_view_dist. A camera point (x, y, z)
// lands on the 320x200 frame at column 160 + D*x/(D + z), row 100 + D*y/(D + z)
// with D = g_view_dist.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

// ---- numbers ---------------------------------------------------------------

// Truncation toward zero, defined for every input: NaN, infinities and values
// outside the int range give INT_MIN, as the x86 truncating conversion does.
// Every float-to-int conversion of the demo goes through here, so that the
// clipping that follows can reject such values instead of faulting. A float
// argument widens to double exactly, so this one helper serves both.
constexpr int trunc_to_int(double value) {
    if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int>(value);
    return INT_MIN;
}

// sin and cos of a float angle, computed in double and stored as float.
inline float sin_of(float angle) {
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}
inline float cos_of(float angle) {
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

// ---- shared records ----------------------------------------------------------

struct Vec3 {
    float x, y, z;
};

// Three vertex indices in the winding stored in the mesh file.
struct MeshFace {
    std::int32_t a, b, c;
};

constexpr int kMeshCapacity = 1000;  // entries of every mesh buffer
constexpr int kZbufferSize = 320 * 200;

// ---- object rotation and vertex transformation -------------------------------

// Turns about y by angle_y, then about x, then about z (radians; each matrix
// is the right-handed rotation by the negated angle), into the object matrix.
void set_object_rotation(float angle_x, float angle_y, float angle_z);
// dst[i] = xyz of the object matrix * (src[i], 1) + (dx, dy, dz); count <= 0
// does nothing. src and dst are different arrays.
void transform_object(const Vec3* src, Vec3* dst, int count, float dx, float dy, float dz);
// dst[i] = xyz of the view matrix * (src[i], 1); count <= 0 does nothing.
void transform_to_view(const Vec3* src, Vec3* dst, int count);

// ---- camera -------------------------------------------------------------------

extern Vec3 g_cam_eye;     // (0, 0, 0) at start: centre of projection; scenes write it
extern Vec3 g_cam_target;  // (0, 0, 0) at start: becomes the camera-space origin
extern float g_roll;       // 0 at start: radians, picture rotation about the view axis
extern float g_fov;        // 0.7853981 at start: view angle in radians; set by each scene
extern float g_view_dist;  // 200 at start: projection distance D; near plane at z + D = 1

// The view matrix (world to camera space) from the camera globals, the roll
// applied last: camera x, y become (cos r x + sin r y, -sin r x + cos r y). A
// view straight up or down takes the right vector (0, 0, 1); an eye equal to
// the target has no view.
void build_view_matrix();

// ---- meshes ---------------------------------------------------------------------

extern Vec3 g_verts_out[kMeshCapacity];  // camera-space vertices the mesh verbs below read

extern int g_mesh_vertex_count;  // vertices of the last load_mesh
extern int g_mesh_face_count;    // faces of the last load_mesh

// Reads the first vertex list (chunk 0x4110) of the 3D Studio file and the
// first face list (0x4120) after it into vertices and faces, each coordinate
// times scale, and sets the two counts. The main chunk's length bounds every
// read. A missing list gives a count of 0; counts are clamped to
// kMeshCapacity and to the records the file holds; faces naming a vertex
// beyond the vertex count are dropped.
void load_mesh(const std::uint8_t* file, Vec3* vertices, MeshFace* faces, float scale);

// ---- normals --------------------------------------------------------------------

extern float g_normal_xy[2 * kMeshCapacity];  // compute_normal_xy: vertex i unit x, y at 2i, 2i+1

// For every vertex, the mean of the normals of the faces that name it, divided
// by its length; its x and y go to g_normal_xy. A vertex no face names, or
// whose mean has no length, gets (0, 0). Faces with an index outside
// 0..vertex_count-1 are not counted; counts are clamped to kMeshCapacity.
void compute_normal_xy(const Vec3* vertices, const MeshFace* faces, int face_count,
                       int vertex_count);

// What one load_mesh read.
struct MeshCounts {
    int vertex_count, face_count;
};
// load_mesh, then compute_normal_xy over the mesh as loaded, its 2 x
// vertex_count values copied on into normal_xy (a buffer of 2 * kMeshCapacity
// floats, kept while later meshes reuse g_normal_xy). The load's counts are
// returned and left in g_mesh_vertex_count and g_mesh_face_count.
MeshCounts load_mesh_with_normals(const std::uint8_t* file, Vec3* vertices, MeshFace* faces, float scale,
                                  float* normal_xy);

// ---- the mesh verbs and their depth buffers -----------------------------------------
//
// Each face goes through one of the three rasterizers as a triangle in camera
// space: clipped against the near plane z + D = 1, projected, culled where its
// corners run counter-clockwise on the screen, and filled with a depth test in
// which equal depth draws over. Values out of range on the way to an integer
// are discarded by the clipping; no write leaves its buffer and no texel read
// leaves its texture. Vertex indices must be below kMeshCapacity.

// Depth of the nearest pixel drawn, 1/(z + g_view_dist) per pixel of g_frame
// (index row * 320 + column); larger is nearer, 0.0 behind everything. A scene
// clears it before drawing a frame's meshes; the textured and flat verbs write it.
extern float g_zbuffer[kZbufferSize];

// Rasterizer A (perspective-correct, wrapping texels, into g_frame and
// g_zbuffer) over faces[0..face_count) of the mesh in g_verts_out, with
// g_texture (256x256) at u, v = (normal_xy[2k] + 1) * scale,
// (normal_xy[2k+1] + 1) * scale for vertex k; reversed draws each face's
// corners c, b, a, which turns the mesh's outside to a camera outside it.
// Scenes 3 and 5 use it with scale 120 and 127. The fourth byte of a frame
// pixel is never written.
void draw_mesh_textured(const MeshFace* faces, int face_count, const float* normal_xy, float scale,
                        bool reversed);

// Rasterizer B (one colour, each argument's low byte, darkened by the face's
// own shade from its view-dependent normal, into g_frame and g_zbuffer) over
// faces[0..face_count) of the mesh in g_verts_out, corners a, b, c. Row 0 and
// column 319 are never drawn.
void draw_mesh_flat(const MeshFace* faces, int face_count, int blue, int green, int red);
// One quad of a flat-shaded solid: four corner indices in the order it is
// split, (c, b, a) and then (a, d, c).
struct FlatQuad {
    std::int32_t a, b, c, d;
};
// Each quad of corners (camera space) as its two triangles through
// rasterizer B in one colour: both halves take the quad's corners in
// reverse, the first with a new shade and the second keeping it, so a quad
// shows one colour. The same pixels as drawing the triangles one by one;
// corners all in front of the near plane are projected once. Corner indices
// must be below corner_count, at most kMeshCapacity.
void draw_flat_quads(const Vec3* corners, int corner_count, const FlatQuad* quads, int quad_count, int blue,
                     int green, int red);

constexpr int kCellColumns = 80;  // cell (c, r) stands for frame pixels 4c..4c+3 of rows 4r..4r+3
constexpr int kCellRows = 50;
constexpr int kCellCount = kCellColumns * kCellRows;

// The cell grid, 80 x 50 cells row by row (index row * 80 + column). A scene
// clears both before drawing a frame's meshes; rasterizer C writes a cell's
// depth and value together. Column 79 is never written.
extern float g_cell_depth[kCellCount];         // 1/(z + D) of the nearest surface, 0.0 = empty
extern std::uint8_t g_cell_shade[kCellCount];  // its texel value, 0..15 from the environment map

// Rasterizer C (perspective-correct, clamped texels, into g_cell_depth and
// g_cell_shade) over faces[0..face_count) of the mesh in g_verts_out (a, b,
// c; reversed: c, b, a) with u, v = (normal_xy[2k] + 1)*31, (normal_xy[2k+1]
// + 1)*31 of vertex k into the embedded 64 x 64 environment map of grey
// levels 0..15.
void draw_mesh_cells(const MeshFace* faces, int face_count, const float* normal_xy, bool reversed);
