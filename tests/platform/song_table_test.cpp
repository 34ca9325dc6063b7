// The song as the browser build plays it: the table of ticks the play stream
// renders, which must name at every scan-out of a simulated run the place the
// live stream names; its file, and the files it refuses; and the timer polled
// on a host's clock.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/music/kit_internal.h"
#include "platform/music/song_table.h"
#include "platform/port/port.h"
#include "tests/support/platform_reset.h"

namespace {

// Renders the song twice, once with samples at 48000 and once without them at kUnheardRate, and
// pairs the ticks of both by index in a SongTable. That table is compared with the live play
// stream scan-out by scan-out, and then written to bytes and read back. Smaller hand-made tables
// show what the reader refuses, and the polled timer runs on a clock the test sets. Two statuses
// count as the same place when position, pattern, row and loops agree; no other field is compared.
bool same_place(const PlayStatus& a, const PlayStatus& b) {
    return a.position == b.position && a.pattern == b.pattern && a.row == b.row && a.loops == b.loops;
}

// The heard render's tick count drives the loop and indexes both lists, so the two renders must
// hold the same ticks in the same order. Status and song time come from the heard one. loop_tick
// is left as SongTable sets it.
SongTable table_of(const RenderedSong& heard, const RenderedSong& unheard) {
    SongTable table;
    table.heard_rate = 48000;
    table.unheard_rate = kUnheardRate;
    // 48 frames make a millisecond at 48000, so this holds only for a heard render at that rate. A
    // tick of 960 frames gives 20 ms; a part of a millisecond is dropped.
    table.length_ms = static_cast<std::uint32_t>(heard.frames / 48);
    table.heard_frames = static_cast<std::uint32_t>(heard.frames);
    table.unheard_frames = static_cast<std::uint32_t>(unheard.frames);
    for (std::size_t i = 0; i < heard.ticks.size(); ++i)
        table.ticks.push_back({static_cast<std::uint32_t>(heard.ticks[i].first_frame),
                               static_cast<std::uint32_t>(unheard.ticks[i].first_frame), heard.ticks[i].status,
                               static_cast<std::uint32_t>(heard.ticks[i].song_time_ms)});
    return table;
}

class SongTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_reset_for_tests();
        // The order counts: music_init runs only if music_startup succeeded, and the module is
        // loaded after both.
        ASSERT_TRUE(music_startup() && music_init());
        module_ = music_load_module(RETRACE_MODULE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        music_free_module(module_);
        music_reset();
    }
    // Null from the start, because googletest runs TearDown even when an assertion in SetUp has
    // failed before the load.
    MusicModule* module_ = nullptr;
};

// The whole song at 125 BPM: every tick is 960 frames of the heard sound and
// 147 of the unheard mix, the two mixes play the same ticks, and the table's
// unheard column names, at each scan-out of a simulated run, the tick the
// live stream's play status names then.
TEST_F(SongTableTest, TheTableNamesWhatTheLiveStreamPlays) {
    RenderedSong heard, unheard;
    ASSERT_TRUE(render_whole_song(module_, 48000, true, &heard));
    ASSERT_TRUE(render_whole_song(module_, kUnheardRate, false, &unheard));
    ASSERT_EQ(heard.ticks.size(), unheard.ticks.size());
    // At 20 ms a tick this is more than 200 seconds of song, so the loops below cannot pass on an
    // empty or very short render.
    ASSERT_GT(heard.ticks.size(), 10000u);
    EXPECT_EQ(heard.samples.size(), heard.frames * 2);
    EXPECT_TRUE(unheard.samples.empty());
    EXPECT_EQ(heard.loop_position, 0u);
    for (std::size_t i = 0; i < heard.ticks.size(); ++i) {
        ASSERT_TRUE(same_place(heard.ticks[i].status, unheard.ticks[i].status)) << i;
        // A 20 ms tick is a whole number of frames at both rates, so the starts are exact
        // multiples and need no tolerance.
        ASSERT_EQ(heard.ticks[i].first_frame, 960 * i) << i;
        ASSERT_EQ(unheard.ticks[i].first_frame, 147 * i) << i;
    }

    const SongTable table = table_of(heard, unheard);
    const std::uint32_t handle = music_play_module(module_, 1);
    ASSERT_NE(handle, 0u);
    // Scan-outs come 75 to the second. The product is taken in 64 bits and before the division,
    // which drops the last partial scan-out and so keeps the run within the table.
    const std::uint64_t scanouts = std::uint64_t{table.unheard_frames} * 75 / kUnheardRate;
    for (std::uint64_t scanout = 1; scanout <= scanouts; ++scanout) {
        port_scanout();
        // 147 frames per 20 ms tick make 7350 a second, so each scan-out moves 98 frames on.
        const std::uint64_t frame = scanout * kUnheardRate / 75;
        // The newest tick that began before the frame heard.
        const auto after = std::lower_bound(table.ticks.begin(), table.ticks.end(), frame,
                                            [](const SongTableTick& tick, std::uint64_t f) {
                                                return tick.unheard_frame < f;
                                            });
        PlayStatus live{};
        ASSERT_TRUE(music_get_play_status(handle, &live));
        ASSERT_TRUE(same_place(live, (after - 1)->status)) << scanout;
    }
    EXPECT_TRUE(music_stop_module(handle));
}

TEST_F(SongTableTest, ATableReadsBackAsItWasWritten) {
    RenderedSong heard, unheard;
    ASSERT_TRUE(render_whole_song(module_, 48000, true, &heard));
    ASSERT_TRUE(render_whole_song(module_, kUnheardRate, false, &unheard));
    SongTable table = table_of(heard, unheard);
    // table_of does not set this field, so a value of its own shows that it travels through the
    // bytes.
    table.loop_tick = 3;
    const std::vector<std::uint8_t> bytes = song_table_bytes(table);
    SongTable read;
    std::string why;
    ASSERT_TRUE(song_table_read(bytes.data(), bytes.size(), &read, &why)) << why;
    EXPECT_EQ(read.heard_rate, 48000u);
    EXPECT_EQ(read.unheard_rate, static_cast<std::uint32_t>(kUnheardRate));
    EXPECT_EQ(read.length_ms, table.length_ms);
    EXPECT_EQ(read.loop_tick, 3u);
    EXPECT_EQ(read.heard_frames, table.heard_frames);
    EXPECT_EQ(read.unheard_frames, table.unheard_frames);
    ASSERT_EQ(read.ticks.size(), table.ticks.size());
    for (std::size_t i = 0; i < table.ticks.size(); ++i) {
        ASSERT_EQ(read.ticks[i].heard_frame, table.ticks[i].heard_frame) << i;
        ASSERT_EQ(read.ticks[i].unheard_frame, table.ticks[i].unheard_frame) << i;
        ASSERT_EQ(read.ticks[i].song_time_ms, table.ticks[i].song_time_ms) << i;
        ASSERT_TRUE(same_place(read.ticks[i].status, table.ticks[i].status)) << i;
    }
}

// A table of three ticks, 100 and 10 frames each, changed one way per case.
TEST(SongTableFile, DamagedTablesAreRefused) {
    SongTable good;
    good.heard_rate = 48000;
    good.unheard_rate = 7350;
    good.heard_frames = 300;
    good.unheard_frames = 30;
    // The ticks start at heard frames 0, 100 and 200 and unheard frames 0, 10 and 20, inside ends
    // of 300 and 30.
    for (std::uint32_t i = 0; i < 3; ++i) good.ticks.push_back({100 * i, 10 * i, {0, 0, i, 0, 0}, 2 * i});
    const std::vector<std::uint8_t> bytes = song_table_bytes(good);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* why;
    };
    // Each case changes a fresh copy of the good table, so changes do not add up from one case to
    // the next.
    auto with = [&](auto change) {
        SongTable table = good;
        change(table);
        return song_table_bytes(table);
    };
    std::vector<std::uint8_t> bad_signature = bytes;
    bad_signature[0] = 'X';
    // Several cases sit right on a limit. Loop tick 3 is one past the last index, 2. Unheard frame
    // 10 equals the start of tick 1, so starts must strictly rise. A heard end of 200 equals the
    // start of tick 2, so the end must lie beyond it.
    const Case cases[] = {
        {"empty", {}, "not a song table"},
        {"a wrong signature", bad_signature, "not a song table"},
        {"cut short", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1), "cut short"},
        {"a byte beyond", [&] { auto b = bytes; b.push_back(0); return b; }(), "cut short or has bytes beyond"},
        {"no ticks", with([](SongTable& t) { t.ticks.clear(); }), "holds no song"},
        {"no rate", with([](SongTable& t) { t.unheard_rate = 0; }), "holds no song"},
        {"a loop beyond the ticks", with([](SongTable& t) { t.loop_tick = 3; }), "holds no song"},
        {"a first tick after the start", with([](SongTable& t) { t.ticks[0].heard_frame = 1; }), "tick 0"},
        {"a tick no later than the one before",
         with([](SongTable& t) { t.ticks[2].unheard_frame = 10; }), "tick 2 does not begin after"},
        {"an end before the last tick", with([](SongTable& t) { t.heard_frames = 200; }), "ends before its last tick"},
    };
    for (const Case& c : cases) {
        SongTable read;
        std::string why;
        // An empty vector may give a null pointer here, with size 0.
        EXPECT_FALSE(song_table_read(c.bytes.data(), c.bytes.size(), &read, &why)) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
    SongTable read;
    std::string why;
    // The unchanged table is accepted, so each refusal above comes from its one change.
    EXPECT_TRUE(song_table_read(bytes.data(), bytes.size(), &read, &why)) << why;
}

// The clock and the callback are plain functions without arguments, so their state lives in
// globals that the test sets before it starts the timer.
std::uint64_t fake_clock_us = 0;
std::uint64_t fake_clock() { return fake_clock_us; }
int polled_calls = 0;
void count_polled_call() { ++polled_calls; }

// A host without threads: the ticks due by its clock are called at each
// poll, counted from the installation, however long a poll is in coming.
TEST(PolledTimer, CallsTheTicksDueByTheHostsClock) {
    platform_reset_for_tests();
    // A start other than 0 shows that ticks count from the installation: counted from clock zero,
    // the first poll would already owe 375 calls.
    fake_clock_us = 5'000'000;
    polled_calls = 0;
    TimerCallback callbacks[3] = {count_polled_call, nullptr, nullptr};
    ASSERT_TRUE(timer_start(75000, callbacks, false, fake_clock));
    // A tick lasts 13,333.3 microseconds, so none is due at 13,333 and one is at 13,334. Polling
    // again at the same time adds nothing. The last poll comes 10 seconds after the one before and
    // makes 750 calls at once.
    const struct {
        std::uint64_t since_start_us;
        int calls;
    } polls[] = {{0, 0}, {13'333, 0}, {13'334, 1}, {13'334, 1}, {40'000, 3}, {10'040'000, 753}};
    for (const auto& poll : polls) {
        fake_clock_us = 5'000'000 + poll.since_start_us;
        timer_poll();
        EXPECT_EQ(polled_calls, poll.calls) << poll.since_start_us;
    }
    timer_stop();
    // Another second would owe 75 more calls; after the stop none is made.
    fake_clock_us += 1'000'000;
    timer_poll();
    EXPECT_EQ(polled_calls, 753);
}

}  // namespace
