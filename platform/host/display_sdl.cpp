// The window: opens when a graphics mode is set and closes when text mode
// comes back. The picture is shown at the 4:3 shape a monitor of its time gave
// every mode (320x200 with tall pixels), letterboxed in any window size, and
// scaled on the CPU (sharply by default: nearest-neighbour to the largest
// integer multiple that fits, then smoothly to the final size) straight into
// the window's own surface, only when the picture or the window changed. Keys
// and closing the window go to the key sink it was given.

#include <SDL.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/host/display.h"
#include "platform/host/overlay_font.h"
#include "platform/host/picture_scaler.h"
#include "platform/host/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kUnknownRateMillihertz = 70000;  // what mode 13h ran at
constexpr std::uint8_t kWindowClosedKey = 0x1B;
constexpr Uint32 kScaledFormat = SDL_PIXELFORMAT_RGB888;  // the scaler's 0x00RRGGBB
constexpr std::uint32_t kSimulatedMillihertz = 75000;  // the simulated display's

// A player's key for an SDL key, if it is one.
std::optional<WindowKey> player_key(const SDL_Keysym& key) {
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    switch (key.sym) {
    case SDLK_SPACE: return WindowKey::space;
    case SDLK_LEFT: return shift ? WindowKey::shift_left : WindowKey::left;
    case SDLK_RIGHT: return shift ? WindowKey::shift_right : WindowKey::right;
    case SDLK_PAGEUP: case SDLK_LEFTBRACKET: return WindowKey::page_up;
    case SDLK_PAGEDOWN: case SDLK_RIGHTBRACKET: return WindowKey::page_down;
    case SDLK_HOME: return WindowKey::home;
    case SDLK_f: return WindowKey::fullscreen;
    case SDLK_m: return WindowKey::mute;
    case SDLK_h: case SDLK_QUESTION: return WindowKey::help;
    case SDLK_SLASH: return shift ? std::optional<WindowKey>(WindowKey::help) : std::nullopt;
    case SDLK_ESCAPE: case SDLK_q: return WindowKey::quit;
    default: return std::nullopt;
    }
}

// What DOS put in its keyboard buffer for a key: its character, or 0, the
// first byte of an extended code (function keys, the cursor block, the
// keypad); -1 for a key that puts nothing there: Shift, Ctrl, Alt and the
// locks alone, and keys a PC keyboard of the time did not have.
int dos_key(const SDL_Keysym& key) {
    if (key.sym > 0 && key.sym < 128) return static_cast<int>(key.sym);
    const SDL_Scancode code = key.scancode;
    const bool extended = (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) ||
                          (code >= SDL_SCANCODE_INSERT && code <= SDL_SCANCODE_UP) ||
                          (code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PERIOD);
    return extended ? 0 : -1;
}

class SdlDisplay : public Display {
public:
    SdlDisplay(const WindowSettings& settings, KeySink keys) : settings_(settings), keys_(keys) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
            refresh_ = static_cast<std::uint32_t>(mode.refresh_rate) * 1000;
        if (settings_.simulated_rate) refresh_ = kSimulatedMillihertz;
    }

    ~SdlDisplay() override { close(); }

    void mode_changed(bool graphics) override {
        if (graphics)
            open();
        else
            close_window();
    }

    // The scan-out comes at the display's next period; the window shows what
    // the video memory holds then.
    void scanout(const MonitorPicture& picture) override {
        pump_events();
        pace();
        if (window_) show(picture);
    }

    std::uint32_t refresh_millihertz() override { return refresh_; }

    void pump_events() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_KEYDOWN && settings_.player_keys) {
                // A held arrow steps on, as a player's does.
                const std::optional<WindowKey> key = player_key(event.key.keysym);
                if (key && (!event.key.repeat || *key == WindowKey::left || *key == WindowKey::right))
                    settings_.player_keys(*key);
            } else if (event.type == SDL_KEYDOWN && !event.key.repeat) {
                const int key = dos_key(event.key.keysym);
                if (key >= 0) keys_(static_cast<std::uint8_t>(key));
            } else if (event.type == SDL_QUIT ||
                       (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                if (settings_.player_keys)
                    settings_.player_keys(WindowKey::quit);
                else
                    keys_(kWindowClosedKey);
            } else if (event.type == SDL_WINDOWEVENT) {
                // A new size is a new surface; an uncovered window needs its picture again.
                repaint_ = true;
            }
        }
    }

    bool has_window() override { return window_ != nullptr; }

    void show_overlay(const std::vector<std::string>& lines) override {
        if (lines == overlay_) return;
        overlay_ = lines;
        repaint_ = true;
    }

    void toggle_fullscreen() override {
        if (!window_) return;
        settings_.fullscreen = !settings_.fullscreen;
        SDL_SetWindowFullscreen(window_, settings_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_ShowCursor(settings_.fullscreen ? SDL_DISABLE : SDL_ENABLE);
        repaint_ = true;
    }

    void close() override {
        close_window();
        if (video_up_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_up_ = false;
    }

private:
    void open() {
        if (window_) return;
        const int scale = fitting_scale();
        const int w = 320 * scale, h = 240 * scale;
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("retrace", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (settings_.fullscreen && window_) SDL_ShowCursor(SDL_DISABLE);
        repaint_ = true;
    }

    // The largest scale up to the one asked for whose window fits the screen.
    int fitting_scale() {
        int scale = settings_.scale;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return scale;
        while (scale > 1 && (320 * scale > usable.w || 240 * scale > usable.h)) --scale;
        if (scale != settings_.scale && !told_scale_)
            std::fprintf(stderr, "retrace: a window of scale %d does not fit the screen (%dx%d): scale %d\n",
                         settings_.scale, usable.w, usable.h, scale);
        told_scale_ = true;
        return scale;
    }

    void close_window() {
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        scaler_.reset();
        shown_.pixels.clear();
        SDL_ShowCursor(SDL_ENABLE);
    }

    // The largest 4:3 rectangle centred in the output.
    static SDL_Rect letterbox(int out_w, int out_h) {
        SDL_Rect r{0, 0, out_w, out_w * 3 / 4};
        if (r.h > out_h) {
            r.h = out_h;
            r.w = out_h * 4 / 3;
        }
        r.x = (out_w - r.w) / 2;
        r.y = (out_h - r.h) / 2;
        return r;
    }

    void show(const MonitorPicture& picture) {
        if (picture.pixels.empty()) return;
        const bool same_picture = picture.width == shown_.width && picture.height == shown_.height &&
                                  picture.pixels == shown_.pixels;
        if (same_picture && !repaint_) return;
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        const SDL_Rect target = letterbox(surface->w, surface->h);
        if (target.w <= 0 || target.h <= 0) return;
        if (!scaler_ || !scaler_->scales(picture.width, picture.height, target.w, target.h))
            scaler_.emplace(picture.width, picture.height, target.w, target.h, settings_.filter);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        if (repaint_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        draw(picture, surface, target);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        draw_overlay(surface, target);
        if (repaint_)
            SDL_UpdateWindowSurface(window_);
        else
            SDL_UpdateWindowSurfaceRects(window_, &target, 1);
        repaint_ = false;
        if (!same_picture) shown_ = picture;
    }

    // Scaled into the surface where it takes the scaler's pixels as they are,
    // else next to it and converted.
    void draw(const MonitorPicture& picture, SDL_Surface* surface, const SDL_Rect& target) {
        const int bytes = surface->format->BytesPerPixel;
        auto* at = static_cast<std::uint8_t*>(surface->pixels) + target.y * surface->pitch + target.x * bytes;
        if (surface->format->format == kScaledFormat) {
            scaler_->scale(picture.pixels.data(), at, surface->pitch);
            return;
        }
        const int pitch = target.w * 4;
        converted_.resize(static_cast<std::size_t>(pitch) * target.h);
        scaler_->scale(picture.pixels.data(), converted_.data(), pitch);
        SDL_ConvertPixels(target.w, target.h, kScaledFormat, converted_.data(), pitch, surface->format->format, at,
                          surface->pitch);
    }

    // The overlay's lines in the picture's top left corner, white on black, in
    // glyphs a whole multiple of the picture's own pixels.
    void draw_overlay(SDL_Surface* surface, const SDL_Rect& target) {
        if (overlay_.empty()) return;
        const int dot = std::max(1, target.h / 240);
        const int line_height = (kGlyphHeight + 3) * dot;
        std::size_t longest = 0;
        for (const std::string& line : overlay_) longest = std::max(longest, line.size());
        SDL_Rect box{target.x + 4 * dot, target.y + 4 * dot,
                     static_cast<int>(longest) * (kGlyphWidth + 1) * dot + 4 * dot,
                     static_cast<int>(overlay_.size()) * line_height + 2 * dot};
        SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, 0, 0, 0));
        const Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
        for (std::size_t l = 0; l < overlay_.size(); ++l)
            for (std::size_t i = 0; i < overlay_[l].size(); ++i)
                for (int r = 0; r < kGlyphHeight; ++r) {
                    const std::uint8_t bits = overlay_glyph_row(overlay_[l][i], r);
                    for (int x = 0; x < kGlyphWidth; ++x) {
                        if (!(bits & (0x10 >> x))) continue;
                        SDL_Rect pixel{box.x + 2 * dot + (static_cast<int>(i) * (kGlyphWidth + 1) + x) * dot,
                                       box.y + 2 * dot + static_cast<int>(l) * line_height + r * dot, dot, dot};
                        SDL_FillRect(surface, &pixel, white);
                    }
                }
    }

    // A scan-out takes one display period: wait out the rest of it, unless
    // the frame ran late, which starts the periods anew.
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

    WindowSettings settings_;
    KeySink keys_;
    bool video_up_ = true;  // the video subsystem this display initialised
    std::uint32_t refresh_ = 0;
    SDL_Window* window_ = nullptr;
    bool repaint_ = true;  // the whole surface is drawn anew: the window is new, resized or uncovered
    bool told_scale_ = false;
    std::optional<PictureScaler> scaler_;
    MonitorPicture shown_;  // the picture in the window
    std::vector<std::string> overlay_;  // drawn over it
    std::vector<std::uint8_t> converted_;  // the scaled picture, for a surface of another format
    Clock::time_point last_ = Clock::now();
};

// When the X server goes away, Xlib calls its I/O error handler and ends the
// program if that returns: by exit(), whose handlers would then close the
// window on the lost connection and hang there. This one restores the
// terminal, says what happened and ends at once. Xlib is SDL's, loaded by
// SDL, so it is found there rather than linked.
int display_went_away(void*) {
    terminal_restore();
    static const char message[] = "retrace: the display went away\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}

void end_when_the_x_server_goes() {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using Handler = int (*)(void*);
    auto set_handler = reinterpret_cast<Handler (*)(Handler)>(dlsym(xlib, "XSetIOErrorHandler"));
    if (set_handler) set_handler(display_went_away);
    dlclose(xlib);  // SDL keeps it loaded
}

// SDL falls back to drivers that show nothing when it finds no display; a
// window run on one of them would play to no one. They serve only when the
// user names them in SDL_VIDEODRIVER (as the tests do).
bool shows_nothing_unasked(const char* driver) {
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || std::strcmp(asked, driver) != 0;
}

// What the libraries under SDL's video drivers print on standard error as
// SDL tries each (Wayland's client: "XDG_RUNTIME_DIR is invalid or not set"),
// held in a file with no name: shown once a window opens, and dropped where
// none does, since the message that says why is then the program's own.
class HeldStandardError {
public:
    HeldStandardError() {
        std::fflush(stderr);
        held_ = memfd_create("video driver messages", MFD_CLOEXEC);
        saved_ = held_ >= 0 ? dup(STDERR_FILENO) : -1;
        if (saved_ < 0 || dup2(held_, STDERR_FILENO) < 0) release(false);
    }
    ~HeldStandardError() { release(true); }

    void release(bool show) {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
        if (held_ < 0) return;
        char chunk[4096];
        ssize_t n;
        for (off_t at = 0; show && (n = pread(held_, chunk, sizeof chunk, at)) > 0; at += n)
            if (write(STDERR_FILENO, chunk, static_cast<std::size_t>(n)) != n) break;
        close(held_);
        held_ = -1;
    }

private:
    int held_ = -1, saved_ = -1;
};

}  // namespace

std::unique_ptr<Display> make_window_display(const WindowSettings& settings, KeySink keys, std::string* why) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    HeldStandardError drivers_said;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = SDL_GetError();
        drivers_said.release(false);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (shows_nothing_unasked(driver)) {
        *why = std::string("no display found: SDL's only video driver here is '") + driver +
               "', which shows no window";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        drivers_said.release(false);
        return nullptr;
    }
    drivers_said.release(true);
    // On X11 the window's surface is a shared-memory image the server copies
    // from, which is cheaper than a texture through OpenGL, most of all when
    // OpenGL itself runs on the CPU. Elsewhere SDL chooses.
    if (std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        end_when_the_x_server_goes();
    }
    return std::make_unique<SdlDisplay>(settings, keys);
}
