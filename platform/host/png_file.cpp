// PNG files of what the monitor shows: 8-bit RGB, one row per scan line.

#include "platform/host/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kSaidSize = 128;

// libpng's own handler would print "libpng error: ..." beside the message
// the caller gives: what it says is kept for that message instead.
void keep_error(png_structp png, png_const_charp message) {
    char* said = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(said, kSaidSize, "%s", message);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so the part that can fail holds no C++
// object a jump would skip.
bool encode(std::FILE* file, const MonitorPicture& picture, png_bytep row, char* said) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, said, keep_error, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const std::uint32_t p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
                row[3 * x] = static_cast<png_byte>(p >> 16);
                row[3 * x + 1] = static_cast<png_byte>(p >> 8);
                row[3 * x + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row);
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return ok;
}

}  // namespace

bool write_png(const std::string& path, const MonitorPicture& picture, std::string* why) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *why = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
    char said[kSaidSize] = "could not be written";
    errno = 0;
    bool ok = encode(file, picture, row.data(), said);
    int error = errno;
    if (std::fclose(file) != 0) {
        if (ok) error = errno;
        ok = false;
    }
    if (!ok) *why = path + ": " + (error ? std::strerror(error) : said);
    return ok;
}
