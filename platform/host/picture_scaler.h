// The window's scaler: a picture of 0x00RRGGBB pixels to the size it is shown
// at, through one of the three filters, once per picture that changed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/host/picture.h"
#include "platform/host/scale_taps.h"

class PictureScaler {
public:
    PictureScaler(int in_width, int in_height, int out_width, int out_height, ScaleFilter filter);
    // Made for these sizes: else the window needs another scaler.
    bool scales(int in_width, int in_height, int out_width, int out_height) const;
    // in: in_width x in_height pixels; out: out_height rows of out_width
    // pixels, each row out_pitch bytes after the one before.
    void scale(const std::uint32_t* in, std::uint8_t* out, int out_pitch);

private:
    // Source row source_row of in, scaled across to the output width.
    const std::uint32_t* line(const std::uint32_t* in, int source_row);

    int in_w_, in_h_, out_w_, out_h_;
    std::vector<ScaleTap> rows_;
    // Across, each output pixel first takes its first source pixel; those
    // between two source pixels are then blended.
    std::vector<int> column_sources_;
    std::vector<std::pair<int, ScaleTap>> blended_columns_;  // output column and its tap
    int column_repeat_ = 0;  // k when each source pixel is simply k output pixels, else 0
    std::vector<std::uint32_t> lines_;  // two source rows at the output width: an even one, then an odd one
    int held_[2] = {-1, -1};            // which source row each line holds, -1 none
};
