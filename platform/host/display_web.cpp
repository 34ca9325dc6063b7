// The browser's window: the page's canvas, shown while a graphics mode is set,
// at the 4:3 shape of a monitor with black bars around it and scaled as the
// desktop window scales (sharp by default). Each scan-out waits for the
// page's next animation frame, which is when the picture is drawn (a
// player's, for its time by the song heard); keys come in through the page's
// text screen, in every mode, and a player's keys and seeks by the page's own
// calls, read at every scan-out.

#include "platform/host/display.h"
#include "platform/host/page.h"

namespace {

class PageDisplay : public Display {
public:
    explicit PageDisplay(const WindowSettings& settings) : settings_(settings) {}

    void mode_changed(bool graphics) override {
        if (graphics == graphics_) return;
        graphics_ = graphics;
        shown_.pixels.clear();
        if (graphics)
            page_open_canvas(settings_.fullscreen, settings_.scale, static_cast<int>(settings_.filter));
        else
            page_close_canvas();
    }

    void scanout(const MonitorPicture& picture) override {
        page_wait_frame();
        pump_events();
        if (!graphics_ || picture.pixels.empty()) return;
        if (picture.width == shown_.width && picture.height == shown_.height && picture.pixels == shown_.pixels)
            return;
        rgba_.resize(picture.pixels.size());
        // 0x00RRGGBB to the bytes red, green, blue, 255 of a little-endian word.
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            const std::uint32_t p = picture.pixels[i];
            rgba_[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
        }
        page_show_picture(reinterpret_cast<const std::uint8_t*>(rgba_.data()), picture.width, picture.height);
        shown_ = picture;
    }

    std::uint32_t refresh_millihertz() override { return page_refresh_millihertz(); }

    void pump_events() override {
        if (!settings_.player_keys) return;
        for (int key; (key = page_next_player_key()) >= 0;)
            if (key <= static_cast<int>(WindowKey::quit)) settings_.player_keys(static_cast<WindowKey>(key));
        const double tick = page_next_seek();
        if (tick >= 0 && settings_.player_seek) settings_.player_seek(static_cast<std::uint32_t>(tick));
    }

    void show_place(const PlayerPlace& place) override {
        if (place.tick == place_.tick && place.scene == place_.scene && place.paused == place_.paused) return;
        place_ = place;
        page_player_at(place.tick, place.scene, place.paused);
    }

    bool has_window() override { return graphics_; }

    void close() override { mode_changed(false); }

private:
    WindowSettings settings_;
    bool graphics_ = false;
    MonitorPicture shown_;             // the picture on the canvas
    PlayerPlace place_{UINT32_MAX, -1, false};  // the place the page was told last
    std::vector<std::uint32_t> rgba_;  // the picture as the canvas takes it
};

}  // namespace

std::unique_ptr<Display> make_window_display(const WindowSettings& settings, KeySink, std::string*) {
    return std::make_unique<PageDisplay>(settings);
}
