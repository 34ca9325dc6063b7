// The list of the demo's globals that a seek brings back is whole: the
// writable data of the demo's own libraries, as nm lists it, is on the list,
// kept or not kept with a reason; each kept region is a global as large as
// it. (A scratch buffer that is not kept may be optimised away in one build
// and not in another.)

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "platform/kept_state.h"
#include "tests/support/run_command.h"

namespace {

// Name to size of every writable global (data or zero-filled, local or not)
// that the library's object files define.
std::map<std::string, std::size_t> writable_globals(const std::string& library) {
    const CommandResult r = run_command("nm -C -S --defined-only '" + library + "'");
    EXPECT_EQ(r.status, 0) << library << r.output;
    std::map<std::string, std::size_t> globals;
    const std::regex line(R"(^[0-9a-f]+ ([0-9a-f]+ )?([bBdD]) (.+)$)");
    std::size_t from = 0;
    while (from < r.output.size()) {
        const std::size_t end = r.output.find('\n', from);
        const std::string text = r.output.substr(from, end - from);
        from = end == std::string::npos ? r.output.size() : end + 1;
        std::smatch m;
        // AddressSanitizer adds a marker of its own beside each global.
        if (std::regex_match(text, m, line) && m[3].str().rfind("__odr_asan", 0) != 0)
            globals[m[3]] = m[1].matched ? std::stoul(m[1].str(), nullptr, 16) : 0;
    }
    return globals;
}

TEST(KeptState, ListsEveryWritableGlobalOfTheDemo) {
    std::map<std::string, std::size_t> found;
    for (const char* library : {RETRACE_DEMO_LIBRARIES}) {
        const auto globals = writable_globals(library);
        EXPECT_FALSE(globals.empty()) << library;
        found.insert(globals.begin(), globals.end());
    }
    std::set<std::string> listed;
    for (int i = 0; i < g_kept_state.region_count; ++i) {
        const KeptRegion& region = g_kept_state.regions[i];
        EXPECT_TRUE(listed.insert(region.name).second) << region.name << " is listed twice";
        const auto at = found.find(region.name);
        if (at == found.end()) {
            ADD_FAILURE() << region.name << " is kept but is no writable global of the demo";
            continue;
        }
        EXPECT_EQ(region.size, at->second) << region.name << ": the kept region is not the whole global";
    }
    for (int i = 0; i < g_kept_state.unkept_count; ++i) {
        const UnkeptGlobal& global = g_kept_state.unkept[i];
        EXPECT_TRUE(listed.insert(global.name).second) << global.name << " is listed twice";
        EXPECT_GT(std::string(global.why).size(), 5u) << global.name;
    }
    for (const auto& [name, size] : found)
        EXPECT_TRUE(listed.count(name)) << name << " (" << size << " bytes) is a global the demo writes that no "
                                        << "seek brings back: add it to demo/kept_state.cpp, kept or with a reason";
}

}  // namespace
