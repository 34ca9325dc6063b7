// The plain forms of the whole-frame effects of image/image.h, which its
// files run where the build asks for them (RETRACE_PLAIN) and the tests hold
// the fast twins to. Scenes, the shell and the engine use image/image.h alone.
#pragma once

#include <cstdint>

#include "image/image.h"

// dst[i] = max(0, src[i] - amount) for count bytes; dst may be src: the rule
// of fade_buffer, fade_copy (amount fade_amount(level)) and noisy_copy's rows.
void subtract_clamped_plain(const std::uint8_t* src, std::uint8_t* dst, int count, std::uint8_t amount);
// g_frame[i] = min(255, a[i] + b[i]), one byte after another: add_to_frame_from's
// rule, and add_to_frame's with a = g_frame.
void add_to_frame_from_plain(const std::uint32_t* a, const std::uint32_t* b);
// add_faded_to_frame_from's rule, one byte after another: faded[i] =
// max(0, source[i] - fade_amount(level)), then g_frame[i] = min(255, base[i] + faded[i]).
void add_faded_to_frame_from_plain(const std::uint32_t* base, const std::uint32_t* source, int level,
                                   std::uint32_t* faded);
// brighten_bytes' rule, one byte after another.
void brighten_bytes_plain(std::uint8_t* bytes, int count, int amount);
// add_colours_saturated's rule, one pixel after another.
void add_colours_saturated_plain(std::uint32_t* out, const std::uint32_t* in, int count);
