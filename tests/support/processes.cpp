#include "tests/support/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The arguments, NUL-separated; empty for a process that has ended (read then
// fails with ESRCH, which a C++ stream would throw as an error).
std::string command_line(const char* pid) {
    std::string text;
    const int fd = open((std::string("/proc/") + pid + "/cmdline").c_str(), O_RDONLY);
    if (fd < 0) return text;
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

}  // namespace

bool a_process_names(const std::string& text) {
    bool found = false;
    DIR* processes = opendir("/proc");
    while (const dirent* e = processes ? readdir(processes) : nullptr)
        if (e->d_name[0] >= '0' && e->d_name[0] <= '9')
            found |= command_line(e->d_name).find(text) != std::string::npos;
    if (processes) closedir(processes);
    return found;
}
