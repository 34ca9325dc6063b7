// The port's command line, read before the demo starts.
#pragma once

#include <string>

#include "platform/port/port.h"

enum class OptionsResult { run, help, version, error };

OptionsResult parse_options(int argc, char** argv, PortOptions* options, std::string* error);
extern const char kUsage[];
