// The window: opens when a graphics mode is set and closes when text mode
// comes back. The picture is shown at the 4:3 shape a monitor of its time gave
// every mode (320x200 with tall pixels), letterboxed in any window size, and
// scaled sharply by default: nearest-neighbour to the largest integer multiple
// that fits, then smoothly to the final size. Keys and closing the window
// join the keyboard buffer.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/dos/dos_internal.h"
#include "platform/host/display.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kUnknownRateMillihertz = 70000;  // what mode 13h ran at
constexpr std::uint8_t kWindowClosedKey = 0x1B;

class SdlDisplay : public Display {
public:
    explicit SdlDisplay(const HostOptions& options) : options_(options) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
            refresh_ = static_cast<std::uint32_t>(mode.refresh_rate) * 1000;
    }

    ~SdlDisplay() override { close(); }

    void mode_changed(bool graphics) override {
        if (graphics)
            open();
        else
            close_window();
    }

    void scanout(std::uint64_t) override {
        pump_events();
        if (window_) {
            adapter_monitor_picture(&picture_);
            draw();
        }
        pace();
    }

    std::uint32_t refresh_millihertz() override { return refresh_; }

    void pump_events() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_KEYDOWN && !event.key.repeat) {
                const SDL_Keycode key = event.key.keysym.sym;
                keyboard_push(key > 0 && key < 128 ? static_cast<std::uint8_t>(key) : 0);
            } else if (event.type == SDL_QUIT ||
                       (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                keyboard_push(kWindowClosedKey);
            }
        }
    }

    bool has_window() override { return window_ != nullptr; }

    void close() override {
        close_window();
        if (video_up_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_up_ = false;
    }

private:
    void open() {
        if (window_) return;
        const int w = 320 * options_.scale, h = 240 * options_.scale;
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("retrace", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) return;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (options_.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    }

    void close_window() {
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        prescaled_ = texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        texture_w_ = texture_h_ = prescaled_w_ = prescaled_h_ = 0;
        SDL_ShowCursor(SDL_ENABLE);
    }

    // The largest 4:3 rectangle centred in the output.
    SDL_Rect letterbox(int out_w, int out_h) const {
        SDL_Rect r{0, 0, out_w, out_w * 3 / 4};
        if (r.h > out_h) {
            r.h = out_h;
            r.w = out_h * 4 / 3;
        }
        r.x = (out_w - r.w) / 2;
        r.y = (out_h - r.h) / 2;
        return r;
    }

    void draw() {
        if (!renderer_ || picture_.pixels.empty()) return;
        const int w = picture_.width, h = picture_.height;
        if (w != texture_w_ || h != texture_h_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
            texture_w_ = w;
            texture_h_ = h;
            if (!texture_) return;
            SDL_SetTextureScaleMode(texture_, options_.filter == ScaleFilter::linear ? SDL_ScaleModeLinear
                                                                                     : SDL_ScaleModeNearest);
        }
        SDL_UpdateTexture(texture_, nullptr, picture_.pixels.data(), w * 4);

        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
        const SDL_Rect target = letterbox(out_w, out_h);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_Texture* shown = texture_;
        if (options_.filter == ScaleFilter::sharp) shown = prescale(target);
        SDL_RenderCopy(renderer_, shown, nullptr, &target);
        SDL_RenderPresent(renderer_);
    }

    // Nearest-neighbour to an integer multiple of the picture, per axis; the
    // final copy from it to the target is smooth. Falls back to the picture
    // itself where the renderer has no render targets.
    SDL_Texture* prescale(const SDL_Rect& target) {
        const int kx = std::max(1, target.w / texture_w_), ky = std::max(1, target.h / texture_h_);
        const int pw = kx * texture_w_, ph = ky * texture_h_;
        if (pw != prescaled_w_ || ph != prescaled_h_) {
            if (prescaled_) SDL_DestroyTexture(prescaled_);
            prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, pw, ph);
            prescaled_w_ = pw;
            prescaled_h_ = ph;
            if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        }
        if (!prescaled_ || SDL_SetRenderTarget(renderer_, prescaled_) != 0) return texture_;
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        return prescaled_;
    }

    // A scan-out takes one display period. Where vsync does not hold the
    // present back (no window, or a display without it), wait out the rest.
    void pace() {
        const auto period = std::chrono::nanoseconds(1'000'000'000'000LL / (refresh_ ? refresh_ : kUnknownRateMillihertz));
        const auto now = Clock::now();
        if (now - last_ < period * 3 / 4) {
            last_ += period;
            std::this_thread::sleep_until(last_);
        } else {
            last_ = now;
        }
    }

    HostOptions options_;
    bool video_up_ = true;  // the video subsystem this display initialised
    std::uint32_t refresh_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* prescaled_ = nullptr;
    int texture_w_ = 0, texture_h_ = 0, prescaled_w_ = 0, prescaled_h_ = 0;
    MonitorPicture picture_;
    Clock::time_point last_ = Clock::now();
};

}  // namespace

std::unique_ptr<Display> make_sdl_display(const HostOptions& options, std::string* why) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlDisplay>(options);
}
