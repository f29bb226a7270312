// What the sound output does when the device or the memory fails, and the device list checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output_setup.h"
#include "output/play_cycle.h"
#include "output/shutdown.h"
#include "play_cycle_fixture.h"

namespace morsello {
namespace {

using testing::kShowsPlay;
using testing::PlayCycle;
using testing::ShownMessage;
using testing::Writes;

// The assert keeps an empty message list from being indexed. It leaves only this helper, so the
// calling test runs on after a failure.
void ExpectOnlyMessage(const PlayCycle& f, const std::string& title, const std::string& text) {
    ASSERT_EQ(f.platform.messages.size(), 1u);
    EXPECT_EQ(f.platform.messages[0].title, title);
    EXPECT_EQ(f.platform.messages[0].text, text);
    EXPECT_EQ(f.platform.messages[0].buttons, MessageButtons::Ok);
}

TEST(StartPlayback, ADeviceThatWillNotOpenShowsItsErrorAndPlayStaysOff) {
    PlayCycle f;
    f.device.failures["open"] = "Device or resource busy";
    // Noted before the attempt, to show that a failed open neither resets the engine nor renders
    // any sound.
    const int32_t counter = f.in().engine.sampleCounter;
    TogglePlay(f.in(), PlayReason::PlayControl);
    ExpectOnlyMessage(f, "Waveout Error", "Device or resource busy");
    // A device that never opened gets no reset and no close.
    EXPECT_EQ(f.device.TakeCalls(), (std::vector<std::string>{"open"}));
    EXPECT_FALSE(f.play().playing);
    EXPECT_EQ(f.Control(kPlayControl), kShowsPlay);
    EXPECT_EQ(f.in().engine.sampleCounter, counter);
    EXPECT_EQ(f.in().deviceGeneration, 0);
    EXPECT_FALSE(f.endResult);

    // The next Play tries again.
    f.device.failures.clear();
    TogglePlay(f.in(), PlayReason::PlayControl);
    EXPECT_TRUE(f.play().playing);
    EXPECT_EQ(f.device.written.size(), 8u);
}

TEST(StartPlayback, ADeviceThatWillNotRunIsReportedAndClosed) {
    PlayCycle f;
    f.device.failures["restart"] = "Stream would not start";
    TogglePlay(f.in(), PlayReason::PlayControl);
    ExpectOnlyMessage(f, "Waveout Error", "Stream would not start");
    // The restart comes after the third write, so its failure ends the pre-fill and buffers 4 to 8
    // are never written. The reset takes back the three queued ones before the close.
    const std::vector<std::string> expected = {"open", "pause", "write 1", "write 2", "write 3", "restart", "reset", "close"};
    EXPECT_EQ(f.device.TakeCalls(), expected);
    EXPECT_FALSE(f.play().playing);
    EXPECT_EQ(f.Control(kPlayControl), kShowsPlay);
    // Buffers 1 to 3 had been handed to the device. If they stayed marked as in use, the next
    // start would pass over them.
    for (int32_t k = 1; k <= 8; ++k) EXPECT_FALSE(InUse(f.in().ring, k)) << k;
}

// A write error ends the program: one "Fatal error" box with the device's text, then the end
// with -1, and no buffer written after the one that failed.
TEST(QueueBuffer, AWriteErrorIsFatal) {
    {
        // First the failure during the pre-fill, then, in the second block, one during a refill.
        PlayCycle f;
        f.device.failures["write 2"] = "Broken pipe";
        TogglePlay(f.in(), PlayReason::PlayControl);
        ExpectOnlyMessage(f, "Fatal error", "Broken pipe");
        EXPECT_EQ(f.endResult, -1);
        const std::vector<std::string> calls = f.device.TakeCalls();
        EXPECT_EQ(calls.back(), "write 2");
        EXPECT_EQ(f.Control(kPlayControl), kShowsPlay);
        EXPECT_FALSE(InUse(f.in().ring, 2)) << "the device never took it";
    }
    {
        PlayCycle f;
        TogglePlay(f.in(), PlayReason::PlayControl);
        // Set only after the start has written the whole ring, so it strikes when buffer 1 comes
        // back and is written a second time.
        f.device.failures["write 1"] = "No such device";
        f.Play(1);
        ExpectOnlyMessage(f, "Fatal error", "No such device");
        EXPECT_EQ(f.endResult, -1);
    }
}

// A device that went away (its server shut down) stops playback with the device's text; the
// program goes on and the next Play opens a device again.
TEST(QueueBuffer, ADeviceThatIsGoneStopsPlaybackOnly) {
    PlayCycle f;
    TogglePlay(f.in(), PlayReason::PlayControl);
    f.device.failures["write 1"] = "The sound output device stopped playing";
    // This mark is what separates a lost device from a plain write error: the same failure without
    // it ends the program.
    f.device.lostOn.insert("write 1");
    // Drops the calls of the start, so that the list checked below holds just the refill and what
    // follows from it.
    f.device.TakeCalls();
    f.Play(1);
    ExpectOnlyMessage(f, "Waveout Error", "The sound output device stopped playing");
    EXPECT_FALSE(f.endResult);
    EXPECT_FALSE(f.play().playing);
    EXPECT_EQ(f.Control(kPlayControl), kShowsPlay);
    EXPECT_EQ(f.device.TakeCalls(), (std::vector<std::string>{"write 1", "reset", "close"}));

    // The lost mark for "write 1" stays set, but it has no effect once the write itself succeeds.
    f.device.failures.clear();
    TogglePlay(f.in(), PlayReason::PlayControl);
    EXPECT_TRUE(f.play().playing);
}

// A message box runs its own message loop, so buffer reports keep arriving while it is open. When
// the server goes, every buffer comes back at once and every write fails: still one box, and
// nothing is rendered for the lost device once it has failed.
TEST(QueueBuffer, ADeviceThatIsGoneShowsOneBoxThoughItsBuffersReturnWhileTheBoxIsOpen) {
    PlayCycle f;
    TogglePlay(f.in(), PlayReason::PlayControl);
    // Each buffer is set to fail, because any of them may be the next one written when the reports
    // come in.
    for (int k = 1; k <= 8; ++k) {
        f.device.failures["write " + std::to_string(k)] = "The sound output device stopped playing";
        f.device.lostOn.insert("write " + std::to_string(k));
    }
    // The fixture's own box is kept and called first, so the message is still recorded; the
    // wrapper then plays the part of the nested message loop.
    const auto recordBox = f.in().platform.messageBox;
    f.in().platform.messageBox = [&](std::string_view title, std::string_view text, MessageButtons buttons) {
        const Answer answer = recordBox(title, text, buttons);
        while (!f.device.queued.empty()) f.Deliver(f.device.PlayNext());
        while (!f.device.resetReports.empty()) {
            // The report is copied and taken off the list before delivery, so a further box opened
            // from inside it would not deliver the same report again.
            const testing::BufferReport report = f.device.resetReports.front();
            f.device.resetReports.erase(f.device.resetReports.begin());
            f.Deliver(report);
        }
        return answer;
    };
    f.device.TakeCalls();
    f.Play(1);
    ExpectOnlyMessage(f, "Waveout Error", "The sound output device stopped playing");
    // Of the eight buffers that come back, just the first leads to a write; the others find
    // playback already stopped, and there is no second reset or close.
    EXPECT_EQ(f.device.TakeCalls(), (std::vector<std::string>{"write 1", "reset", "close"}));
    EXPECT_FALSE(f.play().playing);
    EXPECT_EQ(f.Control(kPlayControl), kShowsPlay);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_FALSE(InUse(f.in().ring, k)) << k;
}

TEST(FatalError, ShowsTheTextStopsTheOutputAndEndsTheProgram) {
    OutputConfig config = testing::SmallRing();
    // With soft stop off, the stop reaches the device at once as a reset and a close, without
    // waiting for grains to end.
    config.softStop = false;
    PlayCycle f(config);
    TogglePlay(f.in(), PlayReason::PlayControl);
    f.device.TakeCalls();
    FatalError(f.in(), "Error in MapMIDIresponse(): Illegal response flag.");
    ExpectOnlyMessage(f, "Fatal error", "Error in MapMIDIresponse(): Illegal response flag.");
    EXPECT_EQ(f.device.TakeCalls(), (std::vector<std::string>{"reset", "close"}));
    EXPECT_EQ(f.endResult, -1);
}

TEST(AllocateOutputBuffers, MoreBuffersThanTheRingHoldsIsFatal) {
    PlayCycle f;
    // One more than the ring can hold, the smallest count that must be refused.
    f.in().output.bufferCount = kMaxOutputBuffers + 1;
    AllocateOutputBuffers(f.in(), 8);
    ExpectOnlyMessage(f, "Fatal error", "Could not allocate output buffer memory");
    EXPECT_EQ(f.endResult, -1);
}

TEST(AllocateOutputBuffers, BuffersFollowTheConfiguredSize) {
    PlayCycle f;
    f.in().output.stereo = true;
    f.in().output.bufferFrames = 256;
    f.in().output.bufferCount = 3;
    // The second argument is the number of buffers held until now. The fixture allocated 8, so
    // going down to 3 has to empty numbers 4 to 8.
    AllocateOutputBuffers(f.in(), 8);
    // Buffers are numbered from 1 but stored from index 0. In stereo, 256 frames make 512 samples,
    // all starting as silence.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(f.in().ring.samples[k - 1], std::vector<int16_t>(512, 0)) << k;
    for (int k = 4; k <= 8; ++k) EXPECT_TRUE(f.in().ring.samples[k - 1].empty()) << k << " freed";
}

TEST(InitOutput, NoDeviceAtAllIsFatal) {
    PlayCycle f;
    f.device.devices = WaveOutDevices{};
    // A configured number other than the default, so that the fall back to it can be seen.
    f.in().output.device = 3;
    InitOutput(f.in());
    ExpectOnlyMessage(f, "Fatal error", "No wave output device available!");
    EXPECT_EQ(f.endResult, -1);
    EXPECT_EQ(f.in().output.device, kDefaultDevice);
}

TEST(InitOutput, DevicesThatCannotBeReadAreReportedAndStartUpGoesOn) {
    PlayCycle f;
    // The fake's device list stays as it was: each error gets a box of its own, in order, and the
    // devices that could be read are still taken over.
    f.device.devices.errors = {"ALSA: hw:1,0: Permission denied", "JACK: server not running"};
    InitOutput(f.in());
    ASSERT_EQ(f.platform.messages.size(), 2u);
    EXPECT_EQ(f.MessageTitles(), (std::vector<std::string>{"Wave out device error", "Wave out device error"}));
    EXPECT_EQ(f.platform.messages[0].text, "ALSA: hw:1,0: Permission denied");
    EXPECT_EQ(f.platform.messages[1].text, "JACK: server not running");
    EXPECT_FALSE(f.endResult);
    EXPECT_EQ(f.in().devices.names, f.device.devices.names);
}

// Here configured is the setting before the check and checked the one expected after it; -1 is the
// default device, and listed devices count from 0.
struct DeviceCheckCase {
    bool hasDefault;
    int32_t devices;
    int32_t configured;
    int32_t checked;
};

TEST(InitOutput, BringsTheConfiguredDeviceIntoRange) {
    // A number in range is kept. Otherwise the first listed device is taken, or the default if
    // none is listed: with two devices the last index is 1, so both 2 and -2 become 0, while 5
    // with no devices becomes -1.
    const DeviceCheckCase cases[] = {
        {true, 0, 0, -1},   {true, 0, 5, -1},  {true, 2, -1, -1}, {true, 2, -2, 0},
        {true, 2, 0, 0},    {true, 2, 1, 1},   {true, 2, 2, 0},   {false, 3, 2, 2},
    };
    for (const DeviceCheckCase& c : cases) {
        PlayCycle f;
        f.device.devices.hasDefault = c.hasDefault;
        f.device.devices.names.assign(static_cast<std::size_t>(c.devices), "Fake: device");
        f.in().output.device = c.configured;
        InitOutput(f.in());
        EXPECT_EQ(f.in().output.device, c.checked) << c.devices << " devices, configured " << c.configured;
        // Correcting the number is silent, and a default device alone is enough to avoid the fatal
        // box.
        EXPECT_TRUE(f.platform.messages.empty());
    }
}

}  // namespace
}  // namespace morsello
