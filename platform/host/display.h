// A display backend: what shows the adapter's scan-outs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/host.h"
#include "platform/video/adapter.h"

class Display {
public:
    virtual ~Display() = default;
    virtual void mode_changed(bool graphics) = 0;
    // Scan-out number `number` of the adapter's video memory; returns when the
    // retrace begins, as reading the status port on a real machine would.
    virtual void scanout(std::uint64_t number) = 0;
    virtual std::uint32_t refresh_millihertz() = 0;
    virtual void pump_events() = 0;
    virtual bool has_window() = 0;
    virtual void close() = 0;
};

std::unique_ptr<Display> make_headless_display(const HostOptions& options);
// nullptr, with why, when no window can be opened here.
std::unique_ptr<Display> make_sdl_display(const HostOptions& options, std::string* why);
