// The recorder's ffmpeg processes: how one is found, started, waited for and
// heard from, and the effort the video encoder is given on this machine.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/recorder.h"

constexpr int kRecordFramesPerSecond = 75;

// The video's codec: the check of the destination before the run uses it too.
extern const char kVideoCodec[];

// ffmpeg reads a name that starts with '-' as an option and one with a colon
// as a protocol: the file protocol named outright takes any name as it is.
std::string encoder_path(const std::string& name);

// ffmpeg (the one recorder_find_encoder found) with these arguments, in a
// process group of its own; its standard input a pipe whose writing end goes
// to *input when input is given, else /dev/null; its standard error into
// messages when given. -1 when it cannot be started.
pid_t spawn_encoder(const std::vector<std::string>& arguments, int* input, std::FILE* messages);
// Started and waited for: its wait status, -1 when it could not be run.
int run_encoder(const std::vector<std::string>& arguments, std::FILE* messages);

// The video encoder for the recording's frames (see video_planes.h), writing
// an MP4 of the picture alone to part.
pid_t spawn_video_encoder(int width, int height, RecordQuality quality, const std::string& part, int* input,
                          std::FILE* messages);

// The ffmpeg filters that turn the encoder's input (the picture's planes, see
// video_planes.h) into the video's frames: nearest-neighbour to the largest
// integer multiple that fits the 4:3 box of width x height, then bilinear to
// the box (the window's sharp filter), 4:2:0, black bars around the box where
// the size is not 4:3.
std::string recorder_filters(int width, int height);

// The process's wait status, -1 if it cannot be had.
int wait_for(pid_t pid);
bool succeeded(int status);
// Succeeded, and said nothing: ffmpeg at its error level reports some
// failures (a write of a file's end that the disk refused) and still ends
// with status 0.
bool succeeded_quietly(int status, std::FILE* messages);
// Every ffmpeg still running is killed and waited for, one that another
// thread is starting too, and none starts after it. Async-signal-safe: a
// signal that ends the program calls it, so that no encoder outlives it.
void end_encoders_now();

// What ffmpeg wrote to its messages file, each line indented under the one
// that names the failure, with the name it was given (given) shown as the user
// gave it (shown); or how it ended, when it said nothing.
std::string encoder_said(std::FILE* messages, int status, const std::string& given, const std::string& shown);
