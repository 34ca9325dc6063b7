// The headless display, the null driver: no window and no waiting. It stands
// for a monitor at 75 Hz; the port drives the simulated clock from its
// scan-outs, so a run repeats to the byte.

#include "platform/host/display.h"

namespace {

constexpr std::uint32_t kHeadlessMillihertz = 75000;

class HeadlessDisplay : public Display {
public:
    void mode_changed(bool) override {}
    void scanout(const MonitorPicture&) override {}
    std::uint32_t refresh_millihertz() override { return kHeadlessMillihertz; }
    void pump_events() override {}
    bool has_window() override { return false; }
    void close() override {}
};

}  // namespace

std::unique_ptr<Display> make_headless_display() { return std::make_unique<HeadlessDisplay>(); }
