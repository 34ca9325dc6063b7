// The frame-sized buffers shared by the whole demo; they live for the whole run.
#include "image/image.h"

FrameBuffer g_frame;
FrameBuffer g_prev_frame;
