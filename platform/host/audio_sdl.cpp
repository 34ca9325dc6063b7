// The audio device: 16-bit stereo through SDL's queue. What the device still
// holds is what is queued plus one device buffer being played.

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/host/audio.h"
#include "platform/host/audio_testing.h"

namespace {

constexpr int kDeviceBufferFrames = 1024;
SDL_AudioDeviceID device = 0;
int device_buffer_frames = 0;
bool lost_for_tests = false;

}  // namespace

bool host_audio_open(int mixing_rate, std::string* why) {
    if (device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = mixing_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceBufferFrames;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        *why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device_buffer_frames = have.samples;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void host_audio_queue(const std::int16_t* samples, int frames) {
    if (device) SDL_QueueAudio(device, samples, static_cast<Uint32>(frames) * 4);
}

std::uint64_t host_audio_frames_held() {
    if (!device) return 0;
    return SDL_GetQueuedAudioSize(device) / 4 + static_cast<std::uint64_t>(device_buffer_frames);
}

void host_audio_clear() {
    if (device) SDL_ClearQueuedAudio(device);
}

namespace {

// The libraries under SDL print their own complaints (ALSA's, say) when a
// machine has no sound device: while the set-up only looks for one, they are
// left out, and the dialog says in one line why it offers no device.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_ = -1;
};

}  // namespace

bool host_audio_available(std::string* why) {
    if (device) return true;
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceBufferFrames;
    const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (probe) SDL_CloseAudioDevice(probe);
    else *why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return probe != 0;
}

bool host_audio_lost() {
    return device && (lost_for_tests || SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_PLAYING);
}

void host_audio_lose_for_tests() { lost_for_tests = true; }

void host_audio_close() {
    lost_for_tests = false;
    if (!device) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

HeardClock host_audio_heard_clock() { return nullptr; }
