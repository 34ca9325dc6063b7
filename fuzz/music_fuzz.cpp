// Module loading through the music kit, as the demo does it: the input is
// written to a file, loaded, and when the kit takes it, played for a few
// scan-outs of the headless display with the play status read after each.
// A refused file must leave an error code and a text that says why.

#include <unistd.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/port/port.h"
#include "platform/music/music.h"
#include "tests/support/platform_reset.h"

namespace {

constexpr int kScanouts = 6;  // 6/75 s of song: a few ticks at any tempo
std::string g_module_path;

void write_module(const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(g_module_path.c_str(), "wb");
    fuzz::check(out != nullptr, "cannot create the module file");
    fuzz::check(std::fwrite(data, 1, size, out) == size, "cannot write the module file");
    fuzz::check(std::fclose(out) == 0, "cannot write the module file");
}

void remove_module() { unlink(g_module_path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/retrace-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    fuzz::check(fd >= 0, "cannot create the module file");
    close(fd);
    g_module_path = name;
    std::atexit(remove_module);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_module(data, size);
    platform_reset_for_tests();
    fuzz::check(music_startup() && music_init(), "the kit does not start");

    MusicModule* module = music_load_module(g_module_path.c_str());
    if (!module) {
        const int error = music_last_error();
        fuzz::check(error != 0, "a refused module left no error");
        const char* text = music_error_message(error);
        fuzz::check(text != nullptr && text[0] != '\0', "a refused module left no text");
        music_close();
        return 0;
    }
    const std::uint32_t handle = music_play_module(module, 1);
    if (handle != 0) {
        for (int i = 0; i < kScanouts; ++i) {
            port_scanout();
            PlayStatus status{};
            fuzz::check(music_get_play_status(handle, &status) == 1, "no play status while playing");
            fuzz::check(status.position < 256 && status.row < 256, "a play status beyond any XM");
        }
        fuzz::check(music_stop_module(handle) == 1, "the song does not stop");
    } else {
        fuzz::check(music_last_error() != 0, "a refused song left no error");
    }
    fuzz::check(music_free_module(module) == 1, "the module is not freed");
    music_close();
    return 0;
}
