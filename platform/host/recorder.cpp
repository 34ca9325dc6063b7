// The recording as the run drives it: a frame for each scan-out, the sound
// placed against the frames, and the end of the run, whole or abandoned. The
// encoder's processes, the files and the progress line are each in a file of
// their own (recorder_encoder, recorder_files, recorder_progress).

#include "platform/host/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/recorder_encoder.h"
#include "platform/host/recorder_files.h"
#include "platform/host/recorder_progress.h"
#include "platform/host/terminal.h"
#include "platform/host/video_planes.h"

namespace {

// A picture drawn from the play status read at scan-out n is in video memory
// at scan-out n + 2 (drawn, then the wait for the next retrace, then copied),
// and that status names the tick heard by scan-out n, which began up to one
// period before it. The sound is placed two and a half periods later than it
// was heard, so that each tick starts within half a period of the first
// picture it drove.
constexpr int kSoundDelayHalfPeriods = 5;
// The pipe to the encoder holds a few frames.
constexpr int kPipeBytes = 1 << 20;

struct Recording {
    bool active = false;
    bool failed = false;
    std::string failure;  // why, once failed
    RecordingFiles files;
    int width = 0, height = 0;
    int mixing_rate = 44100;
    pid_t encoder = -1;
    std::FILE* video = nullptr;     // the encoder's standard input
    std::FILE* messages = nullptr;  // the encoder's standard error, a file with no name
    std::FILE* audio = nullptr;
    std::uint64_t audio_frames = 0;  // sample frames in the audio part, silence first
    RecordProgress (*progress)() = nullptr;
    std::uint64_t frames = 0;
};
Recording rec;
std::vector<std::uint8_t> planes;  // the encoder's input
// The working folder holds what the run wrote, from the start to the end of
// the mux: a signal that ends the program then takes it away.
volatile std::sig_atomic_t folder_in_use = 0;

void close_encoder_input() {
    if (rec.video) std::fclose(rec.video);
    rec.video = nullptr;
}

// The encoder took no more frames: why, from the encoder itself.
void encoder_stopped() {
    close_encoder_input();
    const int status = rec.encoder > 0 ? wait_for(rec.encoder) : -1;
    rec.encoder = -1;
    rec.failed = true;
    rec.failure = "the video encoder stopped after " + std::to_string(rec.frames) +
                  (rec.frames == 1 ? " frame: " : " frames: ") +
                  encoder_said(rec.messages, status, encoder_path(rec.files.video_part), rec.files.video_part);
}

void write_frame() {
    if (rec.failed) return;
    if (std::fwrite(planes.data(), 1, planes.size(), rec.video) != planes.size()) {
        encoder_stopped();
        return;
    }
    ++rec.frames;
}

bool write_audio(const std::int16_t* samples, std::size_t frames) {
    if (std::fwrite(samples, 4, frames, rec.audio) == frames) {
        rec.audio_frames += frames;
        return true;
    }
    rec.failed = true;
    rec.failure = "cannot write " + rec.files.audio_part + ": " + std::strerror(errno);
    return false;
}

// The encoder, given no more input, ends; the files are closed.
void close_files() {
    close_encoder_input();
    if (rec.encoder > 0) wait_for(rec.encoder);
    rec.encoder = -1;
    if (rec.audio) std::fclose(rec.audio);
    rec.audio = nullptr;
    if (rec.messages) std::fclose(rec.messages);
    rec.messages = nullptr;
}

// What the run wrote so far goes.
void discard() {
    close_files();
    folder_in_use = 0;
    remove_working_folder(rec.files);
}

void write_text(const char* text) {
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t n = write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// A second signal (or one that ends the program outright) in the run or its
// mux: the encoders end and everything the run wrote goes with them, which the
// last line says. From the signal handler: async-signal-safe.
void end_by_signal(int signal_number) {
    if (!folder_in_use) return;
    end_encoders_now();
    remove_working_folder(rec.files);
    folder_in_use = 0;
    if (progress_bar_shown()) write_text("\r\x1b[K");
    write_text("retrace: ");
    write_text(terminal_signal_name(signal_number));
    write_text(" ended the recording before it was finished: no video was written to ");
    write_text(rec.files.file.c_str());
    if (rec.files.replaces) write_text(" (the file there is as it was)");
    write_text("\n");
}

}  // namespace

bool recorder_start(const RecordSettings& settings, std::string* why) {
    rec = Recording{};
    std::signal(SIGPIPE, SIG_IGN);  // a failed encoder shows as a failed write
    if (!check_destination(settings, &rec.files, why)) return false;
    rec.width = settings.width;
    rec.height = settings.height;
    rec.progress = settings.progress;
    rec.audio = open_audio_part(rec.files, why);
    rec.messages = open_messages(rec.files);
    int input = -1;
    if (rec.audio)
        rec.encoder =
            spawn_video_encoder(rec.width, rec.height, settings.quality, rec.files.video_part, &input, rec.messages);
    if (rec.encoder < 0) {
        if (rec.audio) *why = "cannot start " + encoder_said(nullptr, -1, "", "");
        discard();
        return false;
    }
    folder_in_use = 1;
    terminal_before_signal_ends(end_by_signal);
    // A frame at a time through the pipe, not a sixteenth of one.
    fcntl(input, F_SETPIPE_SZ, kPipeBytes);
    rec.video = fdopen(input, "wb");
    rec.active = true;
    progress_start();
    return true;
}

bool recorder_active() { return rec.active; }

bool recorder_frame(std::uint64_t scanout, const MonitorPicture& picture) {
    if (!rec.active) return true;
    // Frame n shows at n / 75 s, the time of scan-out n: frames before the
    // first scan-out are black.
    if (rec.frames < scanout) {
        picture_to_planes(MonitorPicture{}, &planes);
        while (rec.frames < scanout && !rec.failed) write_frame();
    }
    picture_to_planes(picture, &planes);
    write_frame();
    if (rec.failed) return false;
    progress_show(rec.frames, rec.progress);
    return true;
}

const std::string& recorder_failure() { return rec.failure; }

// Called by the music's renderer with its lock held: a failure ends the run
// at the next frame. Where these samples go in the video: silence up to them,
// and a part of them that would overlap what is written already is dropped.
void recorder_audio(const std::int16_t* samples, int frames, int mixing_rate, std::uint64_t heard_at) {
    if (!rec.active || rec.failed) return;
    rec.mixing_rate = mixing_rate;
    const std::uint64_t at =
        heard_at + static_cast<std::uint64_t>(kSoundDelayHalfPeriods * mixing_rate / (2 * kRecordFramesPerSecond));
    static const std::int16_t silence[2 * 1024] = {};
    while (rec.audio_frames < at)
        if (!write_audio(silence, static_cast<std::size_t>(std::min<std::uint64_t>(at - rec.audio_frames, 1024))))
            return;
    const std::uint64_t skip = std::min<std::uint64_t>(rec.audio_frames - at, static_cast<std::uint64_t>(frames));
    write_audio(samples + 2 * skip, static_cast<std::size_t>(frames) - skip);
}

void recorder_end_progress_line() { progress_clear(); }

bool recorder_finish() {
    if (!rec.active) return true;
    rec.active = false;
    // A signal from here on comes when every frame is in: the video is whole.
    const int cut_by = terminal_stop_signal();
    close_encoder_input();
    if (!rec.failed) {
        const int status = wait_for(rec.encoder);
        rec.encoder = -1;
        if (!succeeded(status)) {
            rec.failed = true;
            rec.failure = encoder_said(rec.messages, status, encoder_path(rec.files.video_part), rec.files.video_part);
        }
    }
    if (!rec.failed && std::fclose(rec.audio) != 0) {
        rec.failed = true;
        rec.failure = "cannot write " + rec.files.audio_part + ": " + std::strerror(errno);
    }
    rec.audio = nullptr;
    if (!rec.failed && rec.frames == 0) {
        rec.failed = true;
        rec.failure = "no frame was rendered";
    }
    close_files();
    bool whole = false;
    if (rec.failed) discard();
    else whole = mux_parts(rec.files, rec.mixing_rate, &rec.failure) == MuxResult::whole;
    folder_in_use = 0;
    progress_clear();
    if (!whole) {
        std::fprintf(stderr, "retrace: the recording %s could not be finished: %s\n", rec.files.file.c_str(),
                     rec.failure.c_str());
        return false;
    }
    progress_recorded(rec.files.file, rec.frames, cut_by);
    return true;
}

void recorder_abandon() {
    if (!rec.active) return;
    rec.active = false;
    discard();
    progress_clear();
    std::fprintf(stderr, "retrace: the run did not end normally: no video was written to %s\n",
                 rec.files.file.c_str());
}
