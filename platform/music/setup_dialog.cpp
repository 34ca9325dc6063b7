// The sound set-up dialog, in the terminal: the output to play through and the
// mixing rate. Enter accepts, Esc cancels.

#include <cstdio>
#include <vector>

#include "platform/dos/dos_internal.h"
#include "platform/host/audio.h"
#include "platform/music/kit_internal.h"

namespace {

constexpr int kRates[] = {22050, 44100, 48000};
constexpr std::uint8_t kEnter = '\r', kLineFeed = '\n', kEscape = 0x1B, kCtrlC = 0x03;

struct Choice {
    SoundOutput output;
    const char* name;
};

// Without an audio device the dialog offers no sound alone, and says why;
// answered on the command line, it does not look for one.
std::vector<Choice> choices_for_backend() {
    if (kit_host().simulated_display) return {{SoundOutput::offline, "offline render, in step with the display"}};
    std::string why;
    if (kit_host().answer != SoundAnswer::ask || host_audio_available(&why))
        return {{SoundOutput::device, "audio device"}, {SoundOutput::silent, "no sound"}};
    std::printf("(no audio device: %s)\n", why.c_str());
    return {{SoundOutput::silent, "no sound"}};
}

// After an Esc byte, the rest of a terminal escape sequence (an arrow key,
// say) follows at once; a lone Esc is the key itself.
bool escape_sequence_follows() {
    if (!keyboard_wait(30)) return false;
    std::uint8_t byte;
    keyboard_read(&byte);
    if (byte != '[' && byte != 'O') return true;
    while (keyboard_wait(30) && keyboard_read(&byte) && !(byte >= 0x40 && byte <= 0x7E)) {
    }
    return true;
}

void show(const std::vector<Choice>& choices, int output, int rate) {
    std::printf("  now: %s, %d Hz\n", choices[output].name, kRates[rate]);
}

}  // namespace

bool run_setup_dialog(SoundConfig* config) {
    const std::vector<Choice> choices = choices_for_backend();
    int output = 0, rate = 1;
    for (int i = 0; i < static_cast<int>(choices.size()); ++i)
        if (choices[i].output == config->output) output = i;
    for (int i = 0; i < 3; ++i)
        if (kRates[i] == config->mixing_rate) rate = i;

    std::printf("Sound set-up\n");
    for (int i = 0; i < static_cast<int>(choices.size()); ++i)
        std::printf("  %d  output: %s\n", i + 1, choices[i].name);
    std::printf("  R  mixing rate: 22050, 44100 or 48000 Hz\n");
    std::printf("  Enter accepts, Esc cancels\n");
    const KitHostSetup& answered = kit_host();
    if (answered.answer != SoundAnswer::ask) {
        const SoundOutput chosen = answered.answer == SoundAnswer::device ? SoundOutput::device
                                   : answered.answer == SoundAnswer::none ? SoundOutput::silent
                                                                          : SoundOutput::offline;
        for (int i = 0; i < static_cast<int>(choices.size()); ++i)
            if (choices[i].output == chosen) output = i;
        for (int i = 0; i < 3; ++i)
            if (kRates[i] == answered.answer_rate) rate = i;
        show(choices, output, rate);
        std::printf("  (answered on the command line)\n");
        *config = {choices[output].output, kRates[rate]};
        return true;
    }
    show(choices, output, rate);
    for (;;) {
        std::uint8_t key;
        if (!keyboard_read(&key)) {
            music_fail(kMusicNoAnswer, "The sound set-up got no answer: input ended before Enter or Esc");
            return false;
        }
        if (key == kEnter || key == kLineFeed) break;
        if (key == kEscape) {
            if (escape_sequence_follows()) continue;
            return false;
        }
        if (key == kCtrlC) return false;
        if (key >= '1' && key < '1' + static_cast<int>(choices.size())) {
            output = key - '1';
        } else if (key == 'r' || key == 'R') {
            rate = (rate + 1) % 3;
        } else {
            continue;
        }
        show(choices, output, rate);
    }
    *config = {choices[output].output, kRates[rate]};
    return true;
}
