// Builds the three mesh files. Each is a complete 3D Studio file: version,
// editor data with one material and one object holding one triangle mesh
// (vertex list, vertex flags, local axes, face list with its material group and
// smoothing groups), and key-frame data with one object node. Chunks are written
// in one pass; each chunk's length is patched in when it is closed.
//
// Every face is stored so that (B - A) x (C - A) points out of the solid: seen
// from inside, the corners run clockwise on a screen whose rows grow downwards.
//
// Each file must have an exact size, reached through the number of still-pose
// keys in the node's position and rotation tracks (18 and 22 bytes per key) and,
// for an odd remainder, a mesh colour chunk (7 bytes).

#include "mesh_files.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    float x, y, z;
};

struct Triangle {
    std::uint16_t a, b, c;
};

struct Geometry {
    std::vector<Point> points;
    std::vector<Triangle> faces;
};

// (cos, sin) of step/steps of a full turn, exact at the quarter turns so that
// points on the axes have coordinates of exactly zero.
struct Turn {
    double c, s;
};
Turn turn(int step, int steps) {
    if (4 * step % steps == 0) {
        static constexpr Turn quarters[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        return quarters[4 * step / steps % 4];
    }
    const double angle = 2.0 * kPi * step / steps;
    return {std::cos(angle), std::sin(angle)};
}

Point point(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

Triangle triangle(int a, int b, int c) {
    return {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b),
            static_cast<std::uint16_t>(c)};
}

// A closed sphere about the origin: a pole on +z, `rings` rings of `segments`
// vertices from north to south, a pole on -z.
Geometry sphere(double radius, int rings, int segments) {
    Geometry g;
    g.points.push_back(point(0, 0, radius));
    for (int k = 1; k <= rings; ++k) {
        const double polar = kPi * k / (rings + 1);
        for (int j = 0; j < segments; ++j) {
            const Turn t = turn(j, segments);
            g.points.push_back(point(radius * std::sin(polar) * t.c, radius * std::sin(polar) * t.s,
                                     radius * std::cos(polar)));
        }
    }
    g.points.push_back(point(0, 0, -radius));

    const int south = rings * segments + 1;
    auto ring = [&](int k, int j) { return 1 + (k - 1) * segments + j % segments; };
    for (int j = 0; j < segments; ++j) g.faces.push_back(triangle(0, ring(1, j), ring(1, j + 1)));
    for (int k = 1; k < rings; ++k)
        for (int j = 0; j < segments; ++j) {
            g.faces.push_back(triangle(ring(k, j), ring(k + 1, j), ring(k + 1, j + 1)));
            g.faces.push_back(triangle(ring(k, j), ring(k + 1, j + 1), ring(k, j + 1)));
        }
    for (int j = 0; j < segments; ++j)
        g.faces.push_back(triangle(south, ring(rings, j + 1), ring(rings, j)));
    return g;
}

// A closed tube about the z axis: `segments` copies of a cross-section given
// as (distance from the axis, z) pairs, which run counter-clockwise with the
// distance to the right and z upwards.
Geometry tube(int segments, const std::vector<std::pair<double, double>>& section) {
    Geometry g;
    const int n = static_cast<int>(section.size());
    for (int i = 0; i < segments; ++i) {
        const Turn t = turn(i, segments);
        for (const auto& [rho, z] : section) g.points.push_back(point(rho * t.c, rho * t.s, z));
    }
    auto at = [&](int i, int j) { return i % segments * n + j % n; };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < n; ++j) {
            g.faces.push_back(triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            g.faces.push_back(triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    return g;
}

Geometry torus(double major, double minor, int segments, int section_points) {
    std::vector<std::pair<double, double>> section;
    for (int j = 0; j < section_points; ++j) {
        const Turn t = turn(j, section_points);
        section.emplace_back(major + minor * t.c, minor * t.s);
    }
    return tube(segments, section);
}

Geometry rectangular_ring(double inner, double outer, double height, int segments) {
    return tube(segments, {{inner, 0.0}, {outer, 0.0}, {outer, height}, {inner, height}});
}

// ---- the 3D Studio writer ----------------------------------------------------

struct Writer {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> open;  // offsets of the chunks not yet closed
};

void put_u8(Writer& w, unsigned v) {
    w.bytes.push_back(static_cast<std::uint8_t>(v));
}
void put_u16(Writer& w, unsigned v) {
    put_u8(w, v & 0xFF);
    put_u8(w, v >> 8 & 0xFF);
}
void put_u32(Writer& w, std::uint32_t v) {
    put_u16(w, v & 0xFFFF);
    put_u16(w, v >> 16);
}
void put_f32(Writer& w, float v) {
    put_u32(w, std::bit_cast<std::uint32_t>(v));
}
void put_string(Writer& w, const char* s) {
    while (*s) put_u8(w, static_cast<unsigned char>(*s++));
    put_u8(w, 0);
}

std::size_t begin_chunk(Writer& w, unsigned id) {
    const std::size_t at = w.bytes.size();
    w.open.push_back(at);
    put_u16(w, id);
    put_u32(w, 0);
    return at;
}

void end_chunk(Writer& w) {
    const std::size_t at = w.open.back();
    w.open.pop_back();
    const auto length = static_cast<std::uint32_t>(w.bytes.size() - at);
    for (int k = 0; k < 4; ++k) w.bytes[at + 2 + k] = static_cast<std::uint8_t>(length >> 8 * k);
}

// A chunk holding one 24-bit colour.
void colour_chunk(Writer& w, unsigned id, unsigned red, unsigned green, unsigned blue) {
    begin_chunk(w, id);
    begin_chunk(w, 0x0011);
    put_u8(w, red);
    put_u8(w, green);
    put_u8(w, blue);
    end_chunk(w);
    end_chunk(w);
}

struct MeshSpec {
    const char* file_name;
    const char* object_name;
    std::size_t file_size;
};

// What varies while the file is brought to its size.
struct Padding {
    int position_keys = 1;
    int rotation_keys = 1;
    bool mesh_colour = false;
};

struct Written {
    std::vector<std::uint8_t> bytes;
    std::size_t vertex_list = 0, vertex_data = 0, face_list = 0;
};

constexpr const char* kMaterial = "MATTE";

void key_header(Writer& w, int frame) {
    put_u32(w, static_cast<std::uint32_t>(frame));
    put_u16(w, 0);  // no tension, continuity, bias or ease values follow
}

void track_header(Writer& w, int keys) {
    put_u16(w, 0);  // single play, no loop
    put_u32(w, 0);
    put_u32(w, 0);
    put_u32(w, static_cast<std::uint32_t>(keys));
}

Written write_3ds(const MeshSpec& wanted, const Geometry& g, const Padding& pad) {
    Writer w;
    Written out;
    const int frames = std::max(pad.position_keys, pad.rotation_keys);

    begin_chunk(w, 0x4D4D);
    begin_chunk(w, 0x0002);  // file version
    put_u32(w, 3);
    end_chunk(w);

    begin_chunk(w, 0x3D3D);  // editor data
    begin_chunk(w, 0x3D3E);  // mesh version
    put_u32(w, 3);
    end_chunk(w);
    begin_chunk(w, 0xAFFF);  // material
    begin_chunk(w, 0xA000);
    put_string(w, kMaterial);
    end_chunk(w);
    colour_chunk(w, 0xA010, 0x30, 0x30, 0x30);  // ambient
    colour_chunk(w, 0xA020, 0xB0, 0xB0, 0xB0);  // diffuse
    colour_chunk(w, 0xA030, 0xE0, 0xE0, 0xE0);  // specular
    end_chunk(w);
    begin_chunk(w, 0x0100);  // master scale
    put_f32(w, 1.0f);
    end_chunk(w);

    begin_chunk(w, 0x4000);  // named object
    put_string(w, wanted.object_name);
    begin_chunk(w, 0x4100);  // triangle mesh

    out.vertex_list = begin_chunk(w, 0x4110);
    put_u16(w, static_cast<unsigned>(g.points.size()));
    out.vertex_data = w.bytes.size();
    for (const Point& p : g.points) {
        put_f32(w, p.x);
        put_f32(w, p.y);
        put_f32(w, p.z);
    }
    end_chunk(w);
    begin_chunk(w, 0x4111);  // vertex flags
    put_u16(w, static_cast<unsigned>(g.points.size()));
    for (std::size_t i = 0; i < g.points.size(); ++i) put_u16(w, 0);
    end_chunk(w);
    begin_chunk(w, 0x4160);  // local axes: x, y, z, then the origin
    for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        put_f32(w, v);
    end_chunk(w);
    if (pad.mesh_colour) {
        begin_chunk(w, 0x4165);
        put_u8(w, 0);
        end_chunk(w);
    }

    out.face_list = begin_chunk(w, 0x4120);
    put_u16(w, static_cast<unsigned>(g.faces.size()));
    for (const Triangle& f : g.faces) {
        put_u16(w, f.a);
        put_u16(w, f.b);
        put_u16(w, f.c);
        put_u16(w, 7);  // edges AB, BC and CA visible
    }
    begin_chunk(w, 0x4130);  // every face in the one material
    put_string(w, kMaterial);
    put_u16(w, static_cast<unsigned>(g.faces.size()));
    for (std::size_t j = 0; j < g.faces.size(); ++j) put_u16(w, static_cast<unsigned>(j));
    end_chunk(w);
    begin_chunk(w, 0x4150);  // one smoothing group for all
    for (std::size_t j = 0; j < g.faces.size(); ++j) put_u32(w, 1);
    end_chunk(w);
    end_chunk(w);  // 0x4120

    end_chunk(w);  // 0x4100
    end_chunk(w);  // 0x4000
    end_chunk(w);  // 0x3D3D

    begin_chunk(w, 0xB000);  // key-frame data: the object standing still
    begin_chunk(w, 0xB00A);
    put_u16(w, 5);
    put_string(w, "scene");
    put_u32(w, static_cast<std::uint32_t>(frames));
    end_chunk(w);
    begin_chunk(w, 0xB008);  // active segment
    put_u32(w, 0);
    put_u32(w, static_cast<std::uint32_t>(frames - 1));
    end_chunk(w);
    begin_chunk(w, 0xB009);  // current frame
    put_u32(w, 0);
    end_chunk(w);
    begin_chunk(w, 0xB002);  // object node
    begin_chunk(w, 0xB030);
    put_u16(w, 0);
    end_chunk(w);
    begin_chunk(w, 0xB010);
    put_string(w, wanted.object_name);
    put_u16(w, 0);
    put_u16(w, 0);
    put_u16(w, 0xFFFF);  // no parent
    end_chunk(w);
    begin_chunk(w, 0xB013);  // pivot
    for (int k = 0; k < 3; ++k) put_f32(w, 0.0f);
    end_chunk(w);
    begin_chunk(w, 0xB020);  // position track
    track_header(w, pad.position_keys);
    for (int k = 0; k < pad.position_keys; ++k) {
        key_header(w, k);
        for (int c = 0; c < 3; ++c) put_f32(w, 0.0f);
    }
    end_chunk(w);
    begin_chunk(w, 0xB021);  // rotation track: angle, then axis
    track_header(w, pad.rotation_keys);
    for (int k = 0; k < pad.rotation_keys; ++k) {
        key_header(w, k);
        for (float v : {0.0f, 0.0f, 0.0f, 1.0f}) put_f32(w, v);
    }
    end_chunk(w);
    begin_chunk(w, 0xB022);  // scale track
    track_header(w, 1);
    key_header(w, 0);
    for (int c = 0; c < 3; ++c) put_f32(w, 1.0f);
    end_chunk(w);
    end_chunk(w);  // 0xB002
    end_chunk(w);  // 0xB000

    end_chunk(w);  // 0x4D4D
    out.bytes = std::move(w.bytes);
    return out;
}

[[noreturn]] void fail(const MeshSpec& wanted, const char* why) {
    std::fprintf(stderr, "mesh generator: %s: %s\n", wanted.file_name, why);
    std::abort();
}

Padding padding_for(const MeshSpec& wanted, const Geometry& g) {
    Padding pad;
    const std::size_t base = write_3ds(wanted, g, pad).bytes.size();
    if (base > wanted.file_size) fail(wanted, "the mesh alone exceeds the file size");
    std::size_t rest = wanted.file_size - base;
    if (rest % 2 == 1) {
        if (rest < 7) fail(wanted, "no colour chunk fits the file size");
        pad.mesh_colour = true;
        rest -= 7;
    }
    while (rest % 18 != 0) {
        if (rest < 22) fail(wanted, "no key count fits the file size");
        ++pad.rotation_keys;
        rest -= 22;
    }
    pad.position_keys += static_cast<int>(rest / 18);
    return pad;
}

std::size_t first_pair(const std::vector<std::uint8_t>& bytes, std::uint8_t first,
                       std::uint8_t second) {
    for (std::size_t p = 0; p + 1 < bytes.size(); ++p)
        if (bytes[p] == first && bytes[p + 1] == second) return p;
    return bytes.size();
}

// Readers that find the lists by searching for their ids take the first
// occurrence of the id's bytes, so nothing before a list may hold them. The
// only free bytes there are the coordinates: one whose bytes form the face
// list's id is moved by one unit in the last place until none does.
std::vector<std::uint8_t> write_checked(const MeshSpec& wanted, Geometry& g, const Padding& pad) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        Written file = write_3ds(wanted, g, pad);
        if (file.bytes.size() != wanted.file_size) fail(wanted, "size missed");
        if (first_pair(file.bytes, 0x10, 0x41) != file.vertex_list)
            fail(wanted, "vertex list id occurs before the vertex list");
        const std::size_t at = first_pair(file.bytes, 0x20, 0x41);
        if (at == file.face_list) return std::move(file.bytes);
        if (at + 1 < file.vertex_data || at >= file.vertex_data + 12 * g.points.size())
            fail(wanted, "face list id occurs before the face list outside the coordinates");
        const std::size_t coordinate = (at + 1 - file.vertex_data) / 4;
        float& v = (&g.points[coordinate / 3].x)[coordinate % 3];
        v = std::bit_cast<float>(std::bit_cast<std::uint32_t>(v) + 1);
    }
    fail(wanted, "coordinates keep forming the face list id");
}

MeshFile make(const MeshSpec& wanted, Geometry g) {
    const Padding pad = padding_for(wanted, g);
    return {wanted.file_name, write_checked(wanted, g, pad)};
}

}  // namespace

std::vector<MeshFile> make_mesh_files() {
    std::vector<MeshFile> files;
    files.push_back(make({"mesh-sphere.3ds", "sphere", 6901}, sphere(184.56, 8, 16)));
    files.push_back(make({"mesh-torus.3ds", "torus", 11737}, torus(349.8, 139.7, 16, 16)));
    files.push_back(
        make({"mesh-ring.3ds", "ring", 6873}, rectangular_ring(106.1, 152.2, 48.4, 32)));
    return files;
}
