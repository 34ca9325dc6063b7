// The processes on the machine as /proc shows them.
#pragma once

#include <string>

// Whether a process's command line holds text. One that ends while it is
// looked at is passed over.
bool a_process_names(const std::string& text);
