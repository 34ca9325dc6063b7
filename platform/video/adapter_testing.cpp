// What tests do to the adapter, on the state adapter.cpp keeps: built into
// the tests' library only.

#include "platform/video/adapter_testing.h"

void adapter_configure(const AdapterConfig& config) { g_adapter = AdapterState(config); }

std::uint32_t adapter_bytes_per_line() { return g_adapter.bytes_per_line; }
