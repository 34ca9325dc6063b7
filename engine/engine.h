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
extern Matrix4 g_matrix_tmp;        // scratch product of both builders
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
// build_roll_matrix, then g_translate_matrix, g_basis_matrix, g_matrix_tmp and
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
// dst[i] = the little-endian float triples at src times scale, for the first
// g_mesh_vertex_count vertices.
void read_scaled_points(const std::uint8_t* src, Vec3* dst, float scale);
// Converts g_mesh_face_count records of 8 bytes (a, b, c, edge flags) at src
// into dst, keeping only faces whose indices are below g_mesh_vertex_count,
// and sets g_mesh_face_count to the number kept.
void read_faces(const std::uint8_t* src, MeshFace* dst);

// ---- normals --------------------------------------------------------------------

extern Vec3 g_face_normals[kMeshCapacity];    // compute_normal_xy's scratch: (A-B)x(A-C) per face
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
// Its fill, for a g_tri whose corners all have z + D >= 1; leaves g_tri
// projected and sorted.
void fill_textured_triangle(const std::uint32_t* texels, int width, int height);

// 0.0 at start: the shade (0..1) of the last flat triangle that asked for a new
// one; written by fill_flat_triangle, read by the second half of a quad.
extern float g_face_shade;

// Rasterizer B into g_frame and g_zbuffer: one colour (each argument's low
// byte) darkened by the shade. With new_shade (its low byte too: 256 is 0)
// the triangle's own shade is used and kept in g_face_shade; without, the
// kept one. u and v are not read.
// Row 0 and column 319 are never drawn.
void draw_flat_triangle(int blue, int green, int red, int new_shade);
// Its fill, for a g_tri whose corners all have z + D >= 1.
void fill_flat_triangle(int blue, int green, int red, int new_shade);
// The fill after its projection: for a g_tri as project_triangle leaves it.
void fill_projected_flat_triangle(int blue, int green, int red, int new_shade);
// What that fill does to g_face_shade alone, for a triangle that is known to
// draw no pixel.
void take_flat_triangle_shade(int new_shade);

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
// Its fill, for a g_tri whose corners all have z + D >= 1; leaves g_tri
// projected onto the grid and sorted.
void fill_cell_triangle(const std::uint8_t* texels, int width, int height);
// x <- x*D/(D + z) + 39, y <- y*D/(D + z) + 25 for slots 0, 1, 2; z, u, v stay.
void project_cell_triangle();
// Each face's corners from g_verts_out into g_tri (a, b, c; reversed: c, b, a)
// with u, v = (normal_xy[2k] + 1)*31, (normal_xy[2k+1] + 1)*31 of vertex k,
// then draw_cell_triangle(g_env_map, 64, 64). Vertex indices must be below
// kMeshCapacity.
void draw_mesh_cells(const MeshFace* faces, int face_count, const float* normal_xy, bool reversed);

// ---- set-up shared by the rasterizers (not for scene code) -----------------------

// The near-plane clip of g_tri as it stands: writes 0, 1 or 2 triangles, each
// in the incoming winding, and returns how many. A corner with z < 1 - D is
// behind; the cut points lie exactly on the plane.
int clip_near_plane(TriVertex out[2][3]);
// True when no corner of g_tri is behind: the clip would give g_tri itself.
bool wholly_in_front();

// fill() once for each part of g_tri in front of the near plane, with the
// part in g_tri.
template <typename Fill>
void fill_in_front(Fill fill) {
    if (wholly_in_front()) {
        fill();
        return;
    }
    TriVertex parts[2][3];
    const int count = clip_near_plane(parts);
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) g_tri[k] = parts[i][k];
        fill();
    }
}

// The first row a fill draws: top_row when y0 < 0, else trunc(y0) + 1; +inf,
// so that no row is drawn, when y0 has no integer value.
float first_fill_row(float y0, float top_row);

// What rasterizers A and C derive from a projected g_tri: per corner
// w = 1/(z + D) and uw = u*w, vw = v*w (all linear on the screen), and their
// change per column, constant over the triangle.
struct PerspectiveSetup {
    float w[3], uw[3], vw[3];
    float d_uw, d_vw, d_w;
};
// The ends of one row: the left end's column and values, the right end's column.
struct PerspectiveRow {
    float xl, uwl, vwl, wl, xr;
};
// Back-face test, sort_triangle_y and the gradients, on the projected g_tri.
// False when nothing is to be drawn (counter-clockwise, or no height).
bool set_up_perspective(PerspectiveSetup* setup);
// The ends of row r, the left end clipped to column 0 with its values
// advanced, the right end to right_edge. False when the row lies wholly left
// of column 0 or right of right_edge.
bool perspective_row(const PerspectiveSetup& setup, float r, float right_edge, PerspectiveRow* row);
// perspective_row for the eight rows first_row, first_row + 1, ... at once,
// lane k holding row first_row + k; rows after last_row count as not drawn.
// Returns the drawn rows as bits, bit k for lane k.
struct PerspectiveRows {
    float xl[8], uwl[8], vwl[8], wl[8], xr[8];

    PerspectiveRow row(int k) const { return {xl[k], uwl[k], vwl[k], wl[k], xr[k]}; }
};
unsigned perspective_rows(const PerspectiveSetup& setup, float first_row, float last_row, float right_edge,
                          PerspectiveRows* rows);
