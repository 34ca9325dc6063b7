// The port's command line, read before the demo starts.
#pragma once

#include <string>
#include <vector>

#include "platform/port/port.h"
#include "platform/timeline.h"

enum class OptionsResult { run, help, version, error };

// scenes: the demo's, whose count bounds --start-scene. warnings, if given,
// receives a line for each option that does nothing in the mode the others
// choose.
OptionsResult parse_options(int argc, char** argv, const TimelineScenes& scenes, PortOptions* options,
                            std::string* error, std::vector<std::string>* warnings = nullptr);
// What --help prints, the scenes listed under --start-scene.
std::string usage_text(const TimelineScenes& scenes);
