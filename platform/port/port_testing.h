// What tests read of the port: whether the window is open. Only tests
// include this, and port_testing.cpp, which defines it in the tests' own
// library.
#pragma once

bool port_has_window();
