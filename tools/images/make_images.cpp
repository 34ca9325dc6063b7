// Writes every picture, the environment map and the dither glyph table into
// the directory given on the command line (the project's assets/).
//
// usage: make_images DIR

#include "tools/images/image_gen.h"

#include <cstdio>
#include <exception>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_images DIR\n");
        return 2;
    }
    try {
        for (const AssetFile& f : make_all_images()) {
            const std::string path = std::string(argv[1]) + "/" + f.name;
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "make_images: cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%-20s %7zu bytes\n", f.name.c_str(), f.bytes.size());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_images: %s\n", e.what());
        return 1;
    }
    return 0;
}
