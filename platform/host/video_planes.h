// The recorder's frames as the encoder is handed them: the demo's picture at
// its own 320x200, as BT.709 video-range Y, Cb and Cr planes of full size.
// Converting here, at the picture's size, costs a fraction of what the
// encoder's converter spends on the same words.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/picture.h"

constexpr int kVideoPlaneWidth = 320, kVideoPlaneHeight = 200;
constexpr std::size_t kVideoPlaneSize = static_cast<std::size_t>(kVideoPlaneWidth) * kVideoPlaneHeight;

// Y, then Cb, then Cr, kVideoPlaneSize bytes each. Text mode is black; a
// picture of another size is sampled to the planes' size.
void picture_to_planes(const MonitorPicture& picture, std::vector<std::uint8_t>* planes);
