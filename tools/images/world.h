// The landscape shared by the flicker picture and the environment texture.
#pragma once

#include "tools/images/image_gen.h"

// Colour seen along world direction (x, y, z), y up; the length does not matter.
// Without `stars` the sky is left bare, for a picture that draws its own.
Rgb world_colour(float x, float y, float z, bool stars = true);
