// The kept frames. A copy is taken whole and compared with the same region of
// the frame kept before it: the pictures a scene decoded once, its meshes and
// most of its tables stay as they were, so most copies are shared.

#include "platform/port/kept_frames.h"

#include <cstring>
#include <map>
#include <unordered_set>
#include <utility>

#include "platform/video/adapter.h"

namespace {

KeptState demo_state{};
// By scan-out; at one count of scan-outs a scene's set-up comes before its loop.
std::map<std::pair<std::uint64_t, bool>, KeptFrame> frames;

using Copy = std::shared_ptr<const std::vector<std::uint8_t>>;

// A copy of bytes, or the earlier copy when it holds the same.
Copy copy_of(const std::uint8_t* bytes, std::size_t size, const Copy& earlier) {
    if (earlier && earlier->size() == size && std::memcmp(earlier->data(), bytes, size) == 0) return earlier;
    return std::make_shared<const std::vector<std::uint8_t>>(bytes, bytes + size);
}

}  // namespace

void kept_frames_configure(const KeptState& state) {
    demo_state = state;
    kept_frames_clear();
}

bool kept_frames_have(std::uint64_t scanouts, bool at_retrace) { return frames.count({scanouts, at_retrace}) > 0; }

void kept_frames_take(std::uint64_t scanouts, int scene, bool at_retrace) {
    const auto [at, added] = frames.try_emplace({scanouts, at_retrace}, KeptFrame{scanouts, scene, at_retrace, {}, {}});
    if (!added) return;
    const KeptFrame* earlier = at == frames.begin() ? nullptr : &std::prev(at)->second;
    KeptFrame& frame = at->second;
    music_keep(&frame.kit);
    const auto count = static_cast<std::size_t>(demo_state.region_count);
    frame.regions.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const KeptRegion& region = demo_state.regions[i];
        frame.regions.push_back(
            copy_of(static_cast<const std::uint8_t*>(region.at), region.size, earlier ? earlier->regions[i] : Copy{}));
    }
    const std::uint8_t* video;
    std::size_t size;
    adapter_visible_memory(&video, &size);
    frame.regions.push_back(copy_of(video, size, earlier ? earlier->regions.back() : Copy{}));
}

const KeptFrame* kept_frames_at_or_before(std::uint64_t scanouts) {
    auto after = frames.upper_bound({scanouts, true});
    return after == frames.begin() ? nullptr : &std::prev(after)->second;
}

bool kept_frames_bring_back(const KeptFrame& frame) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(demo_state.region_count); ++i)
        std::memcpy(demo_state.regions[i].at, frame.regions[i]->data(), frame.regions[i]->size());
    adapter_write_visible_memory(frame.regions.back()->data(), frame.regions.back()->size());
    return music_restore(frame.scanouts, frame.kit);
}

std::size_t kept_frames_bytes() {
    std::unordered_set<const std::vector<std::uint8_t>*> counted;
    std::size_t bytes = 0;
    for (const auto& [key, frame] : frames)
        for (const Copy& copy : frame.regions)
            if (counted.insert(copy.get()).second) bytes += copy->size();
    return bytes;
}

void kept_frames_clear() { frames.clear(); }
