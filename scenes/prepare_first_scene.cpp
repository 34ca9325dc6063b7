// What a scene takes over from the scenes before it, for a run that starts
// with it.

#include "scenes/scenes.h"

void prepare_first_scene(int scene) {
    if (scene == 2) decode_scene1_images();
}
