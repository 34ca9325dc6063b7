// The adapter as tests configure it: another card (see AdapterConfig), and
// the line length 4F06h set, read back. Only tests include this, and
// adapter_testing.cpp, which defines it in the tests' own library.
#pragma once

#include <cstdint>

#include "platform/video/adapter_internal.h"

// Powers the card on afresh as config says: text mode, video memory cleared.
void adapter_configure(const AdapterConfig& config);
std::uint32_t adapter_bytes_per_line();
