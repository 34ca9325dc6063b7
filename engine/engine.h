// The 3D engine: matrices and the look-at camera, the loader of the embedded
// 3D Studio meshes with their per-vertex normals, and the one shared triangle
// the rasterizers take their input from, with its projection and sorting.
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

// Row-major: m[r][c]; applied to column vectors (x, y, z, 1), so a translation
// sits in m[0][3], m[1][3], m[2][3] and a product A x B applies B first.
struct Matrix4 {
    float m[4][4];
};
constexpr Matrix4 kIdentityMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// One corner of g_tri. Before projection x, y, z are camera space; after it x
// and y are the screen column and row (fractional). u, v: texture column and
// row in texels, untouched by the set-up.
struct TriVertex {
    float x, y, z, u, v;
};

constexpr int kMeshCapacity = 1000;  // entries of every mesh buffer
constexpr int kZbufferSize = 320 * 200;

// Euclidean length: the squares summed in float, the root taken in double and
// stored as float.
float vec3_length(const Vec3& v);

// ---- matrices and vertex transformation -------------------------------------

// All start as the identity; each builder writes only its named elements.
extern Matrix4 g_rot_x;             // set_object_rotation: [1][1], [1][2], [2][1], [2][2]
extern Matrix4 g_rot_y;             // set_object_rotation: [0][0], [0][2], [2][0], [2][2]
extern Matrix4 g_rot_z;             // set_object_rotation: [0][0], [0][1], [1][0], [1][1]
extern Matrix4 g_object_matrix;     // set_object_rotation, whole; starts all zeros
extern Matrix4 g_roll_matrix;       // build_roll_matrix: [0][0], [0][1], [1][0], [1][1]
extern Matrix4 g_translate_matrix;  // build_view_matrix: [0][3], [1][3], [2][3]
extern Matrix4 g_basis_matrix;      // build_view_matrix: the upper-left 3x3
extern Matrix4 g_view_matrix;       // build_view_matrix, whole: world to camera space

// out = a x b; out is never a or b. Each element is a running float sum.
void mat4_mul(const Matrix4* a, const Matrix4* b, Matrix4* out);
// out[4] = m * v[4], each row a running float sum.
void mat4_mul_vec(const Matrix4* m, const float* v, float* out);

// Turns about y by angle_y, then about x, then about z (radians; each matrix
// is the right-handed rotation by the negated angle), into g_object_matrix.
void set_object_rotation(float angle_x, float angle_y, float angle_z);
// dst[i] = xyz of g_object_matrix * (src[i], 1) + (dx, dy, dz); count <= 0 does
// nothing. src and dst are different arrays.
void transform_object(const Vec3* src, Vec3* dst, int count, float dx, float dy, float dz);
// dst[i] = xyz of g_view_matrix * (src[i], 1); count <= 0 does nothing.
void transform_to_view(const Vec3* src, Vec3* dst, int count);

// ---- camera -------------------------------------------------------------------

extern Vec3 g_cam_eye;     // (0, 0, 0) at start: centre of projection; scenes write it
extern Vec3 g_cam_target;  // (0, 0, 0) at start: becomes the camera-space origin
extern float g_roll;       // 0 at start: radians, picture rotation about the view axis
extern float g_fov;        // 0.7853981 at start: view angle in radians; set by each scene
extern float g_view_dist;  // 200 at start: projection distance D; near plane at z + D = 1
extern int g_view_width;   // 320, never changed: scales the right vector
extern int g_view_height;  // 320 (not 200), never changed: equal scales in x and y

// g_roll_matrix from g_roll: camera x, y become (cos r x + sin r y, -sin r x + cos r y).
void build_roll_matrix();
// build_roll_matrix, then g_translate_matrix, g_basis_matrix and
// g_view_matrix from the camera globals. A view straight up or down takes the
// right vector (0, 0, 1); an eye equal to the target has no view.
void build_view_matrix();

// ---- meshes ---------------------------------------------------------------------

extern Vec3 g_verts_a[kMeshCapacity];           // mesh vertices, written by load_mesh
extern Vec3 g_verts_b[kMeshCapacity];           // mesh vertices, written by load_mesh
extern Vec3 g_verts_c[kMeshCapacity];           // mesh vertices, written by load_mesh
extern Vec3 g_verts_tmp[kMeshCapacity];         // a scene's working copy
extern Vec3 g_verts_world[kMeshCapacity];       // a scene's vertices placed in the world
extern Vec3 g_verts_out[kMeshCapacity];         // camera-space vertices the drawing reads
extern MeshFace g_faces_a[kMeshCapacity];       // mesh faces, written by load_mesh
extern MeshFace g_faces_b[kMeshCapacity];       // mesh faces, written by load_mesh
extern float g_normal_xy_a[2 * kMeshCapacity];  // a scene's copy of g_normal_xy
extern float g_normal_xy_b[2 * kMeshCapacity];  // a scene's copy of g_normal_xy

extern int g_mesh_vertex_count;   // vertices of the last load_mesh
extern int g_mesh_face_count;     // faces of the last load_mesh
extern int g_saved_vertex_count;  // a scene's copy of an earlier load's vertex count
extern int g_saved_face_count;    // a scene's copy of an earlier load's face count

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

// ---- the shared triangle ----------------------------------------------------------

// Slots 0, 1, 2 in winding order as the caller wrote them; every rasterizer
// call consumes them (clips, projects and sorts in place).
extern TriVertex g_tri[3];

// Depth of the nearest pixel drawn, 1/(z + g_view_dist) per pixel of g_frame
// (index row * 320 + column); larger is nearer, 0.0 behind everything. A scene
// clears it before drawing a frame's meshes; rasterizers A and B write it.
extern float g_zbuffer[kZbufferSize];

// x <- x*D/(D + z) + 160, y <- y*D/(D + z) + 100 for slots 0, 1, 2; z, u, v
// stay. The caller guarantees D + z >= 1.
void project_triangle();
// Slots 0, 1, 2 of g_tri from one face of the mesh in g_verts_out (corners a,
// b, c; reversed c, b, a, which turns the mesh's outside to a camera outside
// it), with u, v = (normal_xy[2k] + 1) * scale, (normal_xy[2k+1] + 1) * scale
// of vertex k. Vertex indices must be below kMeshCapacity.
void set_tri_from_face(const MeshFace& face, const float* normal_xy, float scale, bool reversed);
// Reorders the slots (whole) so that y does not decrease from slot 0 to 2, by
// a fixed sequence of tests in which a <= b means !(a > b).
void sort_triangle_y();

// ---- the rasterizers --------------------------------------------------------------
//
// Each takes its triangle from g_tri in camera space, slots in winding order,
// with g_view_dist set; clips it against the near plane z + D = 1, projects,
// culls triangles whose corners run counter-clockwise on the screen, and fills
// with a depth test in which equal depth draws over. Afterwards g_tri is of no
// use. Values out of range on the way to an integer are discarded by the
// clipping; no write leaves its buffer and no texel read leaves its texture.

constexpr int kCellColumns = 80;  // cell (c, r) stands for frame pixels 4c..4c+3 of rows 4r..4r+3
constexpr int kCellRows = 50;
constexpr int kCellCount = kCellColumns * kCellRows;
constexpr int kEnvMapSide = 64;

// Rasterizer A into g_frame and g_zbuffer, perspective-correct with wrapping
// texels: texels is width x height 32-bit pixels (blue, green, red, fourth
// byte), row by row; width and height are powers of two. The fourth byte of a
// frame pixel is never written.
void draw_textured_triangle(const std::uint32_t* texels, int width, int height);

// 0.0 at start: the shade (0..1) of the last flat triangle that asked for a new
// one; written by fill_flat_triangle, read by the second half of a quad.
extern float g_face_shade;

// Rasterizer B into g_frame and g_zbuffer: one colour (each argument's low
// byte) darkened by the shade. With new_shade (its low byte too: 256 is 0)
// the triangle's own shade is used and kept in g_face_shade; without, the
// kept one. u and v are not read.
// Row 0 and column 319 are never drawn.
void draw_flat_triangle(int blue, int green, int red, int new_shade);
// One quad of a flat-shaded solid: four corner indices in the order it is
// split, (c, b, a) and then (a, d, c).
struct FlatQuad {
    std::int32_t a, b, c, d;
};
// Each quad of corners (camera space) as its two triangles through
// draw_flat_triangle in one colour: both halves take the quad's corners in
// reverse, the first with a new shade and the second keeping it, so a quad
// shows one colour. The same pixels and g_face_shade as drawing the triangles
// one by one; corners all in front of the near plane are projected once.
// Corner indices must be below corner_count, at most kMeshCapacity.
void draw_flat_quads(const Vec3* corners, int corner_count, const FlatQuad* quads, int quad_count, int blue,
                     int green, int red);

// The cell grid, 80 x 50 cells row by row (index row * 80 + column). A scene
// clears both before drawing a frame's meshes; rasterizer C writes a cell's
// depth and value together. Column 79 is never written.
extern float g_cell_depth[kCellCount];         // 1/(z + D) of the nearest surface, 0.0 = empty
extern std::uint8_t g_cell_shade[kCellCount];  // its texel value, 0..15 from g_env_map
// 64 x 64 grey levels 0..15, row = v, column = u: the embedded environment map.
extern const std::uint8_t (&g_env_map)[kEnvMapSide * kEnvMapSide];

// Rasterizer C into g_cell_depth and g_cell_shade, perspective-correct with
// clamped texels: texels is width x height bytes, row by row, any size >= 1.
void draw_cell_triangle(const std::uint8_t* texels, int width, int height);
// Each face's corners from g_verts_out into g_tri (a, b, c; reversed: c, b, a)
// with u, v = (normal_xy[2k] + 1)*31, (normal_xy[2k+1] + 1)*31 of vertex k,
// then draw_cell_triangle(g_env_map, 64, 64). Vertex indices must be below
// kMeshCapacity.
void draw_mesh_cells(const MeshFace* faces, int face_count, const float* normal_xy, bool reversed);
// Rasterizer A over faces[0..face_count) of the mesh in g_verts_out, with
// g_texture (256x256) at u, v = (normal_xy[2k] + 1) * scale,
// (normal_xy[2k+1] + 1) * scale for vertex k; reversed draws each face's
// corners c, b, a. Scenes 3 and 5 use it with scale 120 and 127.
void draw_mesh_textured(const MeshFace* faces, int face_count, const float* normal_xy, float scale,
                        bool reversed);
