// The extender's memory services: the flat linear address space, the
// conventional-memory blocks of DPMI 0100h/0101h and the physical mappings of
// DPMI 0800h.

#include <cstring>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_testing.h"

namespace {

// Turns 32-bit linear addresses into host pointers and back, and hands out the address ranges
// behind them. Conventional memory is one array starting at address 0, while program data and
// physical mappings are lists of regions that grow upward from their own bases. A program pointer
// gets its address in linear_address_of, a card's memory in dpmi_map_physical_address, and
// linear_to_host resolves both. DOS blocks are only bookkeeping over the conventional array,
// counted in 16-byte paragraphs.
constexpr std::uint32_t kConventionalSize = 0x100000;
// Conventional memory free for DPMI 0100h: above the program's real-mode image
// and below the VGA window, as on a DOS machine with 640 KB.
constexpr std::uint32_t kDosPoolStart = 0x20000;
constexpr std::uint32_t kDosPoolEnd = 0xA0000;
// Where the program's own data and the physical mappings appear.
constexpr std::uint32_t kProgramDataBase = 0x00400000;
constexpr std::uint32_t kMappingBase = 0xE0000000;

alignas(64) std::uint8_t conventional[kConventionalSize];

struct Region {
    std::uint32_t linear;
    std::uint32_t size;
    std::uint8_t* host;
};
std::vector<Region> program_regions;
std::vector<Region> mappings;

struct DosBlock {
    std::uint16_t segment;
    std::uint16_t paragraphs;
};
std::vector<DosBlock> dos_blocks;  // sorted by segment

DosFaults faults;

// The size test comes first so that r.size - size cannot wrap. In a region of 0x10000 bytes,
// offset 0xFFFF with size 2 fails, because 0xFFFF exceeds 0xFFFE.
std::uint8_t* in_region(const std::vector<Region>& regions, std::uint32_t address,
                        std::uint32_t size) {
    for (const Region& r : regions)
        if (address >= r.linear && size <= r.size && address - r.linear <= r.size - size)
            return r.host + (address - r.linear);
    return nullptr;
}

// Regions are appended in rising order, so the last one marks the end of those in use. The result
// is rounded up to 64 KB: after 0x12345 bytes at 0x400000 comes 0x420000.
std::uint32_t next_linear(const std::vector<Region>& regions, std::uint32_t base) {
    if (regions.empty()) return base;
    const Region& last = regions.back();
    return (last.linear + last.size + 0xFFFFu) & ~0xFFFFu;
}

}  // namespace

std::uint8_t* linear_to_host(std::uint32_t address, std::uint32_t size) {
    if (address < kConventionalSize && size <= kConventionalSize - address)
        return conventional + address;
    if (std::uint8_t* p = in_region(program_regions, address, size)) return p;
    return in_region(mappings, address, size);
}

// Data inside a known region keeps its address; anything else is registered as a new region. Only
// the pointer is kept, so the data must outlive the use of its address.
std::uint32_t linear_address_of(const void* p, std::uint32_t size) {
    auto* host = static_cast<std::uint8_t*>(const_cast<void*>(p));
    for (const Region& r : program_regions)
        if (host >= r.host && host + size <= r.host + r.size)
            return r.linear + static_cast<std::uint32_t>(host - r.host);
    const std::uint32_t linear = next_linear(program_regions, kProgramDataBase);
    program_regions.push_back({linear, size, host});
    return linear;
}

bool dpmi_allocate_dos_memory(std::uint16_t paragraphs, std::uint16_t* segment,
                              std::uint16_t* selector) {
    if (faults.fail_allocate || paragraphs == 0) return false;
    // First fit in the pool between the blocks already handed out.
    std::uint32_t candidate = kDosPoolStart >> 4;
    auto at = dos_blocks.begin();
    // With blocks at 0x2000 (0x10 paragraphs) and 0x2100, a request for 0x20 moves on to 0x2010
    // and stops before the second block, where inserting keeps the list sorted.
    for (; at != dos_blocks.end(); ++at) {
        if (candidate + paragraphs <= at->segment) break;
        candidate = at->segment + at->paragraphs;
    }
    if (candidate + paragraphs > (kDosPoolEnd >> 4)) return false;
    dos_blocks.insert(at, {static_cast<std::uint16_t>(candidate), paragraphs});
    *segment = static_cast<std::uint16_t>(candidate);
    *selector = static_cast<std::uint16_t>(candidate);  // one selector per block
    return true;
}

bool dpmi_free_dos_memory(std::uint16_t selector) {
    for (auto it = dos_blocks.begin(); it != dos_blocks.end(); ++it)
        if (it->segment == selector) {
            dos_blocks.erase(it);
            return true;
        }
    return false;
}

bool dpmi_simulate_real_mode_interrupt(std::uint8_t vector, std::uint16_t stack_words,
                                       RealModeRegisters* regs) {
    if (faults.fail_real_mode_call || stack_words != 0) return false;
    return dispatch_real_mode_interrupt(vector, regs);
}

bool dpmi_map_physical_address(std::uint32_t physical, std::uint32_t size,
                               std::uint32_t* linear) {
    if (faults.fail_map_physical || size == 0) return false;
    std::uint8_t* host = card_physical_memory(physical, size);
    if (!host) return false;
    // Mapping the same memory again with the same size returns the earlier address instead of
    // using up more address space.
    for (const Region& r : mappings)
        if (r.host == host && r.size == size) {
            *linear = r.linear;
            return true;
        }
    const std::uint32_t at = next_linear(mappings, kMappingBase);
    mappings.push_back({at, size, host});
    *linear = at;
    return true;
}

void dos_set_faults(const DosFaults& f) { faults = f; }

int dos_blocks_in_use() { return static_cast<int>(dos_blocks.size()); }

// Program regions stay, so addresses already given out for program data still resolve.
void dos_reset_memory() {
    std::memset(conventional, 0, sizeof conventional);
    dos_blocks.clear();
    mappings.clear();
    faults = {};
}
