#include "tests/support/recording_probe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tests/support/run_command.h"

namespace {

constexpr int kThumbWidth = 32, kThumbHeight = 24;  // each frame averaged down to this
constexpr double kFramesPerSecond = 75;
constexpr int kHop = kProbeSoundRate / 1000;  // onsets to the millisecond
constexpr double kSearch = 6;                 // scan-outs either side of a picture event

std::string ffmpeg_output(const std::string& file, const std::string& arguments, std::string* why) {
    const CommandResult r =
        run_command("ffmpeg -v error -nostdin -i '" + file + "' " + arguments + " pipe:1 2>/dev/null");
    if (r.status != 0) *why = "ffmpeg cannot read " + file;
    return r.status == 0 ? r.output : std::string();
}

// Energy of the sound's first difference (the attack of a drum or a note)
// in hops of a millisecond.
std::vector<double> attack_energy(const std::vector<float>& sound) {
    std::vector<double> energy(sound.size() / kHop, 0.0);
    for (std::size_t h = 0; h < energy.size(); ++h)
        for (int i = 1; i < kHop; ++i) {
            const double d = sound[h * kHop + i] - sound[h * kHop + i - 1];
            energy[h] += d * d;
        }
    return energy;
}

// The first hop from `from` to `to` that is an onset: its energy rises by at
// least a third of the largest rise there, to at least twice the mean of the
// four hops before it (a noisy sound that goes on rises and falls by less);
// -1 if none.
long first_onset(const std::vector<double>& energy, long from, long to) {
    double largest = 0;
    for (long h = from; h < to; ++h) largest = std::max(largest, energy[h] - energy[h - 1]);
    for (long h = from; h < to; ++h) {
        const double before = (energy[h - 1] + energy[h - 2] + energy[h - 3] + energy[h - 4]) / 4;
        if (largest > 0 && energy[h] - energy[h - 1] >= largest / 3 && energy[h] >= 2 * before) return h;
    }
    return -1;
}

}  // namespace

bool read_recording(const std::string& file, RecordingTracks* tracks, std::string* why) {
    const std::string luma = ffmpeg_output(
        file, "-vf format=gray,scale=" + std::to_string(kThumbWidth) + ":" + std::to_string(kThumbHeight) +
                  ":flags=area -f rawvideo",
        why);
    const std::string pcm = ffmpeg_output(file, "-vn -ac 1 -ar " + std::to_string(kProbeSoundRate) + " -f s16le", why);
    if (luma.empty() || pcm.empty()) return false;
    const std::size_t thumb = kThumbWidth * kThumbHeight;
    tracks->brightness.clear();
    for (std::size_t at = 0; at + thumb <= luma.size(); at += thumb) {
        double sum = 0;
        for (std::size_t i = 0; i < thumb; ++i) sum += static_cast<unsigned char>(luma[at + i]);
        tracks->brightness.push_back(sum / static_cast<double>(thumb));
    }
    tracks->sound.resize(pcm.size() / 2);
    for (std::size_t i = 0; i < tracks->sound.size(); ++i) {
        std::int16_t s;
        std::memcpy(&s, pcm.data() + 2 * i, 2);
        tracks->sound[i] = static_cast<float>(s) / 32768.0f;
    }
    return true;
}

SyncOffsets picture_after_sound(const RecordingTracks& tracks, int first, int last, double drop) {
    const std::vector<double> energy = attack_energy(tracks.sound);
    const double hops_per_scanout = kProbeSoundRate / kFramesPerSecond / kHop;
    SyncOffsets result;
    last = std::min(last, static_cast<int>(tracks.brightness.size()));
    for (int m = std::max(first, 1); m < last; ++m) {
        if (tracks.brightness[m - 1] - tracks.brightness[m] < drop) continue;
        const auto from = static_cast<long>((m - kSearch) * hops_per_scanout);
        const auto to = static_cast<long>((m + kSearch) * hops_per_scanout);
        if (from < 4 || to >= static_cast<long>(energy.size())) continue;
        const long onset = first_onset(energy, from, to);
        if (onset < 0) continue;
        const double offset = m - static_cast<double>(onset) / hops_per_scanout;
        result.earliest = result.events == 0 ? offset : std::min(result.earliest, offset);
        result.latest = result.events == 0 ? offset : std::max(result.latest, offset);
        result.mean += offset;
        ++result.events;
    }
    if (result.events > 0) result.mean /= result.events;
    return result;
}
