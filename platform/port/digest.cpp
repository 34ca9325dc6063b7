// A 64-bit multiply-rotate hash over 8-byte words: fast enough to take every
// scan-out of a headless run, and any changed byte changes it. Beside the
// run's hash, one for each scene from its start to its end, so that a changed
// picture names its scene.

#include "platform/port/digest.h"

#include <cstring>
#include <vector>

#include "platform/video/adapter.h"

namespace {

constexpr std::uint64_t kStart = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kPrime = 0xC2B2AE3D27D4EB4Full;
std::uint64_t state = kStart;        // the whole run's
std::uint64_t scene_state = kStart;  // the running scene's, since it started
std::vector<SceneDigest> scenes;

void mix_into(std::uint64_t& into, std::uint64_t word) {
    into ^= word * kPrime;
    into = (into << 31 | into >> 33) * 0x9FB21C651E98DF25ull;
}

void mix(std::uint64_t word) {
    mix_into(state, word);
    mix_into(scene_state, word);
}

void mix_bytes(const std::uint8_t* bytes, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        mix(word);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes + i, size - i);
    mix(tail ^ size);
}

}  // namespace

void digest_scanout() {
    const std::uint8_t* data;
    std::size_t size;
    adapter_visible_memory(&data, &size);
    if (size) mix_bytes(data, size);
}

std::uint64_t digest_of_visible_memory() {
    const std::uint8_t* data;
    std::size_t size;
    adapter_visible_memory(&data, &size);
    std::uint64_t hash = kStart;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        mix_into(hash, word);
    }
    std::uint64_t tail = 0;
    if (size > i) std::memcpy(&tail, data + i, size - i);
    mix_into(hash, tail ^ size);
    return hash;
}

void digest_scene_started() { scene_state = kStart; }

void digest_scene(int scene, std::uint32_t first_tick, std::uint32_t last_tick, std::uint64_t frames,
                  std::uint32_t end_position, std::uint32_t end_row) {
    for (std::uint64_t v : {std::uint64_t(scene), std::uint64_t{first_tick}, std::uint64_t{last_tick}, frames,
                            std::uint64_t{end_position}, std::uint64_t{end_row}})
        mix(v);
    scenes.push_back({scene, scene_state});
}

std::uint64_t digest_value() { return state; }

const std::vector<SceneDigest>& digest_of_scenes() { return scenes; }

void digest_reset() {
    state = scene_state = kStart;
    scenes.clear();
}
