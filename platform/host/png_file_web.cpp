// The browser build has no PNG encoder library: it writes no frames.

#include "platform/host/png_file.h"

bool write_png(const std::string&, const MonitorPicture&, std::string* why) {
    *why = "the browser build writes no PNG files";
    return false;
}
