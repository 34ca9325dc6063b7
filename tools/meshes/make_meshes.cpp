// Writes the embedded mesh files into a folder (assets/ of the source tree).
//
// usage: make_meshes DIR

#include <cstdio>
#include <fstream>

#include "mesh_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_meshes DIR\n");
        return 2;
    }
    for (const MeshFile& file : make_mesh_files()) {
        const std::string path = std::string(argv[1]) + "/" + file.name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.bytes.data()),
                  static_cast<std::streamsize>(file.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_meshes: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), file.bytes.size());
    }
    return 0;
}
