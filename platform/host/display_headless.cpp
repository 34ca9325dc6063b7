// The headless display: no window and no waiting. It stands for a monitor at
// 75 Hz whose every scan-out advances the simulated clock by one period; the
// timer and the music follow that clock, so a run repeats to the byte.
// Scan-outs can be written as PNG files with an index of what was playing.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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
        if (index_ >= 0) ::close(index_);
        index_ = -1;
        say_what_was_not_captured();
    }

    ~HeadlessDisplay() override { close(); }

private:
    // A scripted key is typed at the first scan-out at or after its tick; a
    // signal that asks the run to stop types one at once.
    void press_scripted_keys() {
        if (terminal_stop_signal() && !stop_pressed_) {
            keyboard_push(kScriptedKey);
            stop_pressed_ = true;
        }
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

    // The first frame or index line that cannot be written whole ends the
    // run: the index names only frames written whole, in whole lines.
    void write_frame(std::uint64_t number) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(number));
        const std::string path = options_.frames_dir + name;
        std::string why;
        if (!write_png(path, picture_, &why)) {
            std::remove(path.c_str());
            host_fail("cannot write frames: " + why);
        }
        const std::string index = options_.frames_dir + "/index.csv";
        if (index_ < 0) {
            index_ = open(index.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            index_length_ = index_ < 0 ? 0 : lseek(index_, 0, SEEK_END);
            if (index_ < 0 || index_length_ < 0)
                host_fail("cannot write frames: " + index + ": " + std::strerror(errno));
        }
        PlayStatus status{};
        music_current_status(&status);
        char line[96];
        const int length = std::snprintf(line, sizeof line, "%llu,%llu,%u,%u,%d\n",
                                         static_cast<unsigned long long>(number),
                                         static_cast<unsigned long long>(timer_ticks()), status.position, status.row,
                                         host_current_scene());
        ssize_t written;
        do written = ::write(index_, line, static_cast<std::size_t>(length));
        while (written < 0 && errno == EINTR);
        if (written != length) {
            const int error = written < 0 ? errno : ENOSPC;
            const bool cut_back = ftruncate(index_, index_length_) == 0;
            std::remove(path.c_str());
            host_fail("cannot write frames: " + index + ": " + std::strerror(error) +
                      (cut_back ? "" : " (its last line is cut short)"));
        }
        index_length_ += length;
    }

    void say_what_was_not_captured() {
        if (next_shot_ >= options_.shot_at.size()) return;
        std::string ticks;
        for (std::size_t i = next_shot_; i < options_.shot_at.size(); ++i)
            ticks += (ticks.empty() ? "" : ", ") + std::to_string(options_.shot_at[i]);
        std::fprintf(stderr, "retrace: warning: nothing captured for --shot-at %s: the run ended at tick %llu\n",
                     ticks.c_str(), static_cast<unsigned long long>(timer_ticks()));
        next_shot_ = options_.shot_at.size();
    }

    HostOptions options_;
    MonitorPicture picture_;
    int index_ = -1;  // index.csv, for appending
    off_t index_length_ = 0;
    bool stop_pressed_ = false;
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
