// Writing a monitor picture as a PNG file.
#pragma once

#include <string>

#include "platform/host/picture.h"

bool write_png(const std::string& path, const MonitorPicture& picture, std::string* why);
