// The landscape shared by the flicker picture and the environment texture.
#pragma once

#include "tools/images/image_gen.h"

// Colour seen along world direction (x, y, z), y up; the length does not matter.
Rgb world_colour(float x, float y, float z);
