// The port's command line, read before the demo starts.
#pragma once

#include <string>
#include <vector>

#include "platform/port/port.h"

enum class OptionsResult { run, help, version, error };

// warnings, if given, receives a line for each option that does nothing in
// the mode the others choose.
OptionsResult parse_options(int argc, char** argv, PortOptions* options, std::string* error,
                            std::vector<std::string>* warnings = nullptr);
extern const char kUsage[];
