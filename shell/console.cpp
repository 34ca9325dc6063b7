// Error messages: on the console, where the demo prints everything, and
// through the standard error handle as well, so that they are seen when the
// console output goes to a file or a pipe.

#include <algorithm>
#include <cstdio>

#include "platform/dos/dos.h"
#include "shell/shell_internal.h"

namespace {

constexpr std::uint32_t kStandardErrorHandle = 2;

}  // namespace

void print_error(const char* text) {
    static char line[512];  // in the program's data, where DOS reads it from
    std::fputs(text, stdout);
    const int length = std::snprintf(line, sizeof line, "%s", text);
    if (length <= 0) return;
    std::size_t size = std::min(static_cast<std::size_t>(length), sizeof line - 2);
    if (line[size - 1] != '\n') line[size++] = '\n';
    RealModeRegisters regs{};
    regs.eax = 0x4000;  // write to a file handle
    regs.ebx = kStandardErrorHandle;
    regs.ecx = static_cast<std::uint32_t>(size);
    regs.edx = linear_address_of(line, sizeof line);
    int86(0x21, &regs);
}
