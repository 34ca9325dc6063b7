// The headless display: no window and no waiting. It stands for a monitor at
// 75 Hz whose every scan-out advances the simulated clock by one period; the
// timer and the music follow that clock, so a run repeats to the byte.
// Scan-outs can be written as PNG files with an index of what was playing.

#include <algorithm>
#include <cstdio>

#include "platform/dos/dos_internal.h"
#include "platform/host/display.h"
#include "platform/host/png_file.h"
#include "platform/host/recorder.h"
#include "platform/music/kit_internal.h"

namespace {

class HeadlessDisplay : public Display {
public:
    explicit HeadlessDisplay(const HostOptions& options) : options_(options) {}

    void mode_changed(bool) override {}

    void scanout(std::uint64_t number) override {
        music_simulated_scanout(number);
        press_scripted_keys();
        recorder_frame(number);
        if (options_.frames_dir.empty() || !capture_this(number)) return;
        adapter_monitor_picture(&picture_);
        if (picture_.pixels.empty()) return;  // text mode shows in the terminal
        write_frame(number);
    }

    std::uint32_t refresh_millihertz() override { return kSimulatedDisplayMillihertz; }
    void pump_events() override {}
    bool has_window() override { return false; }

    void close() override {
        if (index_) std::fclose(index_);
        index_ = nullptr;
    }

    ~HeadlessDisplay() override { close(); }

private:
    // A scripted key is typed at the first scan-out at or after its tick.
    void press_scripted_keys() {
        const std::uint64_t tick = timer_ticks();
        while (next_key_ < options_.key_at.size() && options_.key_at[next_key_] <= tick) {
            keyboard_push(kScriptedKey);
            ++next_key_;
        }
    }

    bool capture_this(std::uint64_t number) {
        if (options_.shot_at.empty()) return (number - 1) % static_cast<std::uint64_t>(options_.every) == 0;
        const std::uint64_t tick = timer_ticks();
        bool due = false;
        // Each requested tick takes the first scan-out at or after it.
        while (next_shot_ < options_.shot_at.size() && options_.shot_at[next_shot_] <= tick) {
            due = true;
            ++next_shot_;
        }
        return due;
    }

    void write_frame(std::uint64_t number) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(number));
        std::string why;
        if (!write_png(options_.frames_dir + name, picture_, &why)) {
            std::fprintf(stderr, "retrace: frame not written: %s\n", why.c_str());
            return;
        }
        if (!index_) {
            index_ = std::fopen((options_.frames_dir + "/index.csv").c_str(), "w");
            if (!index_) return;
            std::fputs("scanout,tick,position,row,scene\n", index_);
        }
        PlayStatus status{};
        music_current_status(&status);
        std::fprintf(index_, "%llu,%llu,%u,%u,%d\n", static_cast<unsigned long long>(number),
                     static_cast<unsigned long long>(timer_ticks()), status.position, status.row,
                     host_current_scene());
    }

    HostOptions options_;
    MonitorPicture picture_;
    std::FILE* index_ = nullptr;
    std::size_t next_shot_ = 0;
    std::size_t next_key_ = 0;
    static constexpr std::uint8_t kScriptedKey = ' ';
};

}  // namespace

std::unique_ptr<Display> make_headless_display(const HostOptions& options) {
    HostOptions sorted = options;
    std::sort(sorted.shot_at.begin(), sorted.shot_at.end());
    std::sort(sorted.key_at.begin(), sorted.key_at.end());
    return std::make_unique<HeadlessDisplay>(sorted);
}
