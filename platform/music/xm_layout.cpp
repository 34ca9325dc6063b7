// Checks the counts of an XM header and walks the parts of the file that
// declare their own sizes (the header, each pattern, each instrument with its
// sample headers and sample data): tells whether the file holds all it
// declares. A file cut short would otherwise
// load with whatever the player makes of its missing samples.

#include <cstring>

#include "platform/music/kit_internal.h"

namespace {

struct Reader {
    const std::uint8_t* bytes;
    std::size_t size;

    bool has(std::uint64_t at, std::uint64_t count) const { return at <= size && count <= size - at; }
    std::uint32_t u16(std::uint64_t at) const { return bytes[at] | std::uint32_t{bytes[at + 1]} << 8; }
    std::uint32_t u32(std::uint64_t at) const { return u16(at) | u16(at + 2) << 16; }
};

constexpr std::uint64_t kHeaderSizeField = 60;
constexpr std::uint64_t kFixedHeader = 80;  // up to the order table

}  // namespace

bool xm_layout_complete(const std::uint8_t* bytes, std::size_t size, std::string* why) {
    const Reader r{bytes, size};
    if (!r.has(0, kFixedHeader)) {
        *why = "its header is cut short";
        return false;
    }
    const std::uint32_t orders = r.u16(64), channels = r.u16(68), patterns = r.u16(70), instruments = r.u16(72);
    if (orders == 0 || orders > 256) {
        *why = "its order list holds " + std::to_string(orders) + " entries (1 to 256 can be played)";
        return false;
    }
    if (channels == 0 || channels > 64) {
        *why = "it declares " + std::to_string(channels) + " channels (1 to 64 can be played)";
        return false;
    }
    if (patterns > 256 || instruments > 128) {
        *why = "it declares " + std::to_string(patterns) + " patterns and " + std::to_string(instruments) +
               " instruments (at most 256 and 128)";
        return false;
    }
    std::uint64_t at = kHeaderSizeField + r.u32(kHeaderSizeField);
    for (std::uint32_t p = 0; p < patterns; ++p) {
        if (!r.has(at, 9)) {
            *why = "it ends inside pattern " + std::to_string(p);
            return false;
        }
        at += r.u32(at) + r.u16(at + 7);
    }
    if (!r.has(at, 0)) {
        *why = "it ends inside its patterns";
        return false;
    }
    for (std::uint32_t i = 0; i < instruments; ++i) {
        if (!r.has(at, 29)) {
            *why = "it ends inside instrument " + std::to_string(i + 1);
            return false;
        }
        const std::uint32_t header = r.u32(at), samples = r.u16(at + 27);
        if (samples == 0) {
            at += header;
            continue;
        }
        if (!r.has(at, 33)) {
            *why = "it ends inside instrument " + std::to_string(i + 1);
            return false;
        }
        const std::uint32_t sample_header = r.u32(at + 29);
        at += header;
        // Sample headers of size 0 all stand at one place: one read stands for
        // them all, where reading it for each would take up to 65535 x 65535
        // steps over a file of a few bytes.
        const std::uint32_t distinct = sample_header == 0 ? 1 : samples;
        std::uint64_t data = 0;
        for (std::uint32_t s = 0; s < distinct; ++s, at += sample_header) {
            if (!r.has(at, 4)) {
                *why = "it ends inside the samples of instrument " + std::to_string(i + 1);
                return false;
            }
            data += r.u32(at);
        }
        if (sample_header == 0) data *= samples;
        at += data;
        if (!r.has(at, 0)) {
            *why = "it ends inside the sample data of instrument " + std::to_string(i + 1);
            return false;
        }
    }
    return true;
}
