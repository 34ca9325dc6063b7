// The port's command line, read before the demo starts.
#pragma once

#include <string>

#include "platform/host/host.h"

enum class OptionsResult { run, help, version, error };

OptionsResult parse_options(int argc, char** argv, HostOptions* options, std::string* error);
extern const char kUsage[];
