// The render load and underrun pane: smoothing, when the text is redrawn, and what the play cycle
// shows from the device's count and the time each buffer took.
#include "output/render_load.h"

#include <gtest/gtest.h>

#include <string>

#include "play_cycle_fixture.h"

namespace morsello {
namespace {

using testing::PlayCycle;

TEST(RenderLoad, TextRoundsToAWholePercent) {
    struct Case { double load; int64_t underruns; const char* text; };
    for (const Case c : {Case{0.0, 0, "Load 0%, 0 xruns"}, Case{0.374, 2, "Load 37%, 2 xruns"},
                         Case{0.375, 0, "Load 38%, 0 xruns"}, Case{2.5, 12345678901, "Load 250%, 12345678901 xruns"}})
        EXPECT_EQ(RenderLoadText(c.load, c.underruns), c.text) << c.load;
}

TEST(RenderLoad, SmoothsTowardTheBufferShare) {
    RenderLoad load;
    StartLoadCount(load, 0);
    // 1000 frames at 8000 Hz last 125 ms; 62.5 ms of rendering is half of it.
    NoteRenderTime(load, 62'500'000, 1000, 8000);
    EXPECT_DOUBLE_EQ(load.smoothed, kLoadSmoothing * 0.5);
    for (int i = 0; i < 200; ++i) NoteRenderTime(load, 62'500'000, 1000, 8000);
    EXPECT_NEAR(load.smoothed, 0.5, 1e-6);
    NoteRenderTime(load, 250'000'000, 1000, 8000);  // one buffer twice too slow
    EXPECT_NEAR(load.smoothed, 0.5 + kLoadSmoothing * 1.5, 1e-6);
}

TEST(RenderLoad, RedrawnAtOnceForUnderrunsOtherwiseFourTimesASecond) {
    RenderLoad load;
    StartLoadCount(load, 5);  // the device had counted 5 before this Play
    std::string text;
    ASSERT_TRUE(RenderLoadDue(load, 8000, 5, text));  // the first buffer after Play
    EXPECT_EQ(text, "Load 0%, 0 xruns");
    NoteRenderTime(load, 60'000'000, 1000, 8000);
    EXPECT_FALSE(RenderLoadDue(load, 8000, 5, text)) << "an eighth of a second";
    ASSERT_TRUE(RenderLoadDue(load, 8000, 6, text)) << "an underrun shows at once";
    EXPECT_EQ(text, "Load 5%, 1 xruns");
    NoteRenderTime(load, 60'000'000, 1000, 8000);
    EXPECT_FALSE(RenderLoadDue(load, 8000, 6, text));
    NoteRenderTime(load, 60'000'000, 1000, 8000);
    ASSERT_TRUE(RenderLoadDue(load, 8000, 6, text)) << "a quarter second";
    EXPECT_EQ(text, "Load 13%, 1 xruns");
}

// A fake clock that advances by a set time between the two readings around each render. The
// start renders the whole ring of 8 buffers of 125 ms; the pane is redrawn every second buffer.
TEST(RenderLoad, PlayCycleShowsTheLoadAndTheUnderrunsSincePlay) {
    OutputConfig config = testing::SmallRing();
    config.softStop = false;  // a second Play then opens the device again
    PlayCycle f(config);
    int64_t now = 0;
    int64_t renderTime = 0;
    bool reading = false;  // every second reading ends a render
    f.in().platform.monotonicNanoseconds = [&] {
        reading = !reading;
        if (!reading) now += renderTime;
        return now;
    };
    int64_t deviceUnderruns = 7;
    f.in().waveOut.underruns = [&] { return deviceUnderruns; };

    // Twice the time a buffer plays: the load climbs as 2 x (1 - 0.9^n) after n buffers.
    renderTime = 250'000'000;
    TogglePlay(f.in(), PlayReason::PlayControl);
    EXPECT_EQ(f.platform.statusText[kLoadPane], "Load 104%, 0 xruns");  // n = 7
    f.Play(30);
    EXPECT_EQ(f.platform.statusText[kLoadPane], "Load 196%, 0 xruns");  // n = 37
    deviceUnderruns = 10;
    f.Play(1);
    EXPECT_EQ(f.platform.statusText[kLoadPane], "Load 197%, 3 xruns");

    // A new Play counts afresh from the device's count then.
    TogglePlay(f.in(), PlayReason::PlayControl);
    renderTime = 12'500'000;
    TogglePlay(f.in(), PlayReason::PlayControl);
    f.Play(40);
    EXPECT_EQ(f.platform.statusText[kLoadPane], "Load 10%, 0 xruns");
}

}  // namespace
}  // namespace morsello
