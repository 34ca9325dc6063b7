// The three embedded meshes as 3D Studio files: a sphere, a torus and a ring of
// rectangular cross-section. Deterministic: the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MeshFile {
    std::string name;  // file name in assets/
    std::vector<std::uint8_t> bytes;
};

// The sphere, the torus and the ring, in that order.
std::vector<MeshFile> make_mesh_files();
