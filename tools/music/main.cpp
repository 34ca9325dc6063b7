// make_module OUTPUT: writes the demo's music module to OUTPUT.
#include "tools/music/make_module.h"

#include <cstdio>

// Builds the complete module in memory, then writes it in one call; exits 2 on wrong usage, 1 on a
// file error.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_module OUTPUT.xm\n");
        return 2;
    }
    const std::vector<std::uint8_t> bytes = build_module();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is tested first so it runs even after a short write; flushing buffered bytes can
    // still fail here.
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "make_module: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
