// What the port's files share with the tests' seam (port_testing.cpp): the
// display the run scans out to, headless until port_open_display; port.cpp
// owns it.
#pragma once

#include <memory>

#include "platform/host/display.h"

extern std::unique_ptr<Display> g_port_display;
