// What tests read of the port, on the state port.cpp keeps: built into the
// tests' library only.

#include "platform/port/port_testing.h"

#include "platform/port/port_internal.h"

bool port_has_window() { return g_port_display->has_window(); }
