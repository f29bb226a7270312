// The play cycle on a fake device: start and pre-fill, refills, hard and soft stops, resuming,
// the Q key, what a start keeps of the engine, and buffer returns that arrive after a reset.
#include "output/play_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/playback.h"
#include "output/shutdown.h"
#include "patches/bank_controls.h"
#include "patches/banks.h"
#include "patches/patch_slots.h"
#include "play_cycle_fixture.h"
#include "soundfile/recording.h"
#include "support/engine_fixture.h"

namespace morsello {
namespace {

using testing::kShowsPlay;
using testing::kShowsStop;
using testing::PlayCycle;
using testing::SmallRing;
using testing::Writes;

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

OutputConfig WithBuffers(int32_t count) {
    OutputConfig config = SmallRing();
    config.bufferCount = count;
    return config;
}

OutputConfig HardStop() {
    OutputConfig config = SmallRing();
    config.softStop = false;
    return config;
}

TEST(StartPlayback, PausesFillsTheRingInOrderAndRestartsAfterTheThird) {
    for (const int32_t count : {3, 4, 8, 16}) {
        PlayCycle f(WithBuffers(count));
        TogglePlay(f.in(), PlayReason::PlayControl);
        std::vector<std::string> expected = Concat({"open", "pause"}, Writes({1, 2, 3}));
        expected.push_back("restart");
        for (int k = 4; k <= count; ++k) expected.push_back("write " + std::to_string(k));
        EXPECT_EQ(f.device.TakeCalls(), expected) << count << " buffers";
        EXPECT_TRUE(f.play().playing);
        EXPECT_FALSE(f.play().stopping);
        EXPECT_EQ(f.Control(kPlayControl), kShowsStop);
        for (int32_t k = 1; k <= count; ++k) EXPECT_TRUE(InUse(f.in().ring, k)) << k;
    }
}

TEST(StartPlayback, OpensTheConfiguredDeviceInTheFormatDerivedFromTheConfiguration) {
    OutputConfig config = SmallRing();
    config.device = 1;
    config.rate = 44100;
    config.stereo = true;
    config.bufferFrames = 512;
    PlayCycle f(config);
    ASSERT_EQ(f.in().outputFormat, kTestToneFormat);  // as the test tone left it
    ASSERT_TRUE(StartPlayback(f.in(), PlayReason::PlayControl));
    EXPECT_EQ(f.device.device, 1);
    EXPECT_EQ(f.device.format, (WaveFormat{1, 2, 44100, 176400, 4, 16, 0}));
    EXPECT_EQ(f.device.bufferFrames, 512);
    ASSERT_EQ(f.device.written.size(), 8u);
    for (const auto& buffer : f.device.written) EXPECT_EQ(buffer.size(), 512u * 2);
}

// Buffers come back in the order they were queued and each is refilled at once, so the device
// receives exactly the sound rendered straight through, buffer after buffer.
TEST(OnBufferDone, RefillsEachReturnedBufferSoTheDeviceGetsTheUnbrokenSound) {
    for (const bool stereo : {false, true}) {
        OutputConfig config = SmallRing();
        config.stereo = stereo;
        PlayCycle f(config);
        TogglePlay(f.in(), PlayReason::PlayControl);
        f.device.TakeCalls();
        f.Play(12);
        EXPECT_EQ(f.device.TakeCalls(), Writes({1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4}));

        testing::EngineFixture reference(config.rate, stereo);
        reference.Start();
        std::vector<int16_t> played;
        for (const auto& buffer : f.device.written) played.insert(played.end(), buffer.begin(), buffer.end());
        EXPECT_EQ(played, reference.Render(20 * config.bufferFrames)) << (stereo ? "stereo" : "mono");
    }
}

TEST(StopPlayback, WithoutSoftStopResetsAndClosesAtOnce) {
    PlayCycle f(HardStop());
    TogglePlay(f.in(), PlayReason::PlayControl);
    f.Play(3);
    const int32_t grains = f.in().engine.activeGrainCount;
    ASSERT_GT(grains, 0);
    f.device.TakeCalls();

    TogglePlay(f.in(), PlayReason::PlayControl);
    EXPECT_EQ(f.device.TakeCalls(), (std::vector<std::string>{"reset", "close"}));
    EXPECT_FALSE(f.play().playing);
    EXPECT_FALSE(f.play().stopping);
    EXPECT_EQ(f.Control(kPlayControl), kShowsPlay);
    EXPECT_EQ(f.in().engine.activeGrainCount, grains) << "grains carry on at the next start";

    // The reset's own reports change nothing.
    for (const auto& report : f.device.resetReports) f.Deliver(report);
    EXPECT_TRUE(f.device.TakeCalls().empty());
}

struct SoftStopCase {
    const char* name;
    int32_t grainLength;       // GrainLength slider value
    int32_t maxRendersAfter;   // buffers rendered after the stop, at most
    int32_t minRendersAfter;
};

// The stop shortens long grains to half a second (4000 frames here) and lets short ones play out.
// Returned buffers are refilled while a grain sounds; then the ring drains without refills and
// the last buffer back closes the device.
TEST(StopPlayback, SoftStopClosesAfterTheLastGrainAndTheLastReturnedBuffer) {
    const SoftStopCase cases[] = {
        {"16 s grains", 4096, 5, 4},  // cut to 4000 frames: four or five more buffers
        {"0.1 s grains", 324, 1, 1},  // 800 frames: done within the next buffer
    };
    for (const SoftStopCase& c : cases) {
        PlayCycle f;
        SetFromSlider(f.in().params, ParamId::GrainLength, c.grainLength, Clock(f.in()));
        TogglePlay(f.in(), PlayReason::PlayControl);
        f.Play(4);
        ASSERT_GT(f.in().engine.activeGrainCount, 0) << c.name;
        f.device.TakeCalls();

        TogglePlay(f.in(), PlayReason::PlayControl);
        EXPECT_TRUE(f.device.TakeCalls().empty()) << c.name;
        EXPECT_TRUE(f.play().playing && f.play().stopping) << c.name;
        EXPECT_EQ(f.Control(kPlayControl), kShowsPlay) << c.name;

        int renders = 0;
        int drained = 0;
        while (f.device.open && !f.device.queued.empty()) {
            const bool grainsLeft = f.in().engine.activeGrainCount > 0;
            f.Play(1);
            const std::vector<std::string> calls = f.device.TakeCalls();
            if (grainsLeft) {
                ++renders;
                EXPECT_EQ(calls.size(), 1u) << c.name << ": a grain sounds, so the buffer is refilled";
            } else if (!f.device.queued.empty()) {
                ++drained;
                EXPECT_TRUE(calls.empty()) << c.name << ": no grain left and buffers still out";
            } else {
                EXPECT_EQ(calls, (std::vector<std::string>{"reset", "close"})) << c.name;
            }
        }
        EXPECT_FALSE(f.device.open) << c.name;
        EXPECT_FALSE(f.play().playing || f.play().stopping) << c.name;
        EXPECT_EQ(f.in().engine.activeGrainCount, 0) << c.name;
        EXPECT_EQ(drained, 7) << c.name << ": the whole ring came back before the close";
        EXPECT_LE(renders, c.maxRendersAfter) << c.name;
        EXPECT_GE(renders, c.minRendersAfter) << c.name;
    }
}

// Soft stop, then returns until no grain is left, then three more that are not refilled.
void DrainThree(PlayCycle& f) {
    TogglePlay(f.in(), PlayReason::PlayControl);
    for (int i = 0; i < 8 && f.in().engine.activeGrainCount > 0; ++i) f.Play(1);
    ASSERT_EQ(f.in().engine.activeGrainCount, 0) << "short grains end within a buffer or two";
    f.device.TakeCalls();
    f.Play(3);
    ASSERT_TRUE(f.device.TakeCalls().empty());
    ASSERT_TRUE(f.play().stopping && f.device.open);
}

TEST(TogglePlay, DuringASoftStopKeepsTheDeviceAndRefillsTheReturnedBuffers) {
    PlayCycle f;
    TogglePlay(f.in(), PlayReason::PlayControl);
    f.Play(2);
    DrainThree(f);
    if (HasFatalFailure()) return;
    std::vector<int> free;
    for (int k = 1; k <= 8; ++k)
        if (!InUse(f.in().ring, k)) free.push_back(k);
    ASSERT_EQ(free.size(), 3u);

    TogglePlay(f.in(), PlayReason::PlayControl);
    const std::vector<std::string> calls = f.device.TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "open"), 0) << "no second open";
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "pause");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "restart"), 1);
    for (int k : free) EXPECT_EQ(std::count(calls.begin(), calls.end(), "write " + std::to_string(k)), 1) << k;
    EXPECT_EQ(calls.size(), 2 + free.size());
    EXPECT_TRUE(f.play().playing);
    EXPECT_FALSE(f.play().stopping || f.play().continuePlay);
    EXPECT_EQ(f.Control(kPlayControl), kShowsStop);
    EXPECT_EQ(f.in().engine.sampleCounter, 3 * 1000) << "a Play start resets the engine";

    // The cycle runs on: buffers held over from the stop come back and are refilled.
    f.Play(8);
    EXPECT_EQ(f.device.TakeCalls().size(), 8u);
    EXPECT_TRUE(f.device.open);
}

// A recording open in the temporary directory, as the Record switch starts it.
std::filesystem::path StartRecording(Instrument& instrument, const char* name) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    instrument.recording.recording =
        OpenRecording(instrument.recording, instrument.platform, path.string(), instrument.outputFormat) == 1;
    return path;
}

uint32_t DataSizeOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(44);
    uint8_t bytes[4] = {};
    file.read(reinterpret_cast<char*>(bytes), 4);
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

struct KeepStateCase {
    const char* name;
    PlayReason reason;
    bool recording;
    bool keeps;
};

// A MIDI note (reason 4) or a running recording keeps the engine where it is; a plain Play
// resets the frame counter and the loop and settles the ramps. The open device is kept either way.
TEST(StartPlayback, KeepsTheEngineStateForMidiStartsAndWhileRecording) {
    const KeepStateCase cases[] = {
        {"MIDI note", PlayReason::Midi, false, true},
        {"Play while recording", PlayReason::PlayControl, true, true},
        {"Play", PlayReason::PlayControl, false, false},
    };
    for (const KeepStateCase& c : cases) {
        PlayCycle f;
        const std::filesystem::path path = c.recording ? StartRecording(f.in(), "morsello_keep.wav") : "";
        ASSERT_EQ(f.in().recording.recording, c.recording);
        TogglePlay(f.in(), PlayReason::PlayControl);
        f.Play(3);
        SetFromSlider(f.in().params, ParamId::GrainPitch, 2000, Clock(f.in()));
        f.Play(1);
        const GrainEngine& engine = f.in().engine;
        const int32_t counter = engine.sampleCounter;
        const int32_t loop = engine.loopPosition;
        const float pitch = Current(f.in().params, ParamId::GrainPitch);
        ASSERT_NE(loop, 0);
        ASSERT_NE(pitch, 2.0e3f);
        f.device.TakeCalls();

        f.in().play.continuePlay = true;  // as the MIDI note response sets it while playing
        TogglePlay(f.in(), c.reason);
        EXPECT_EQ(f.device.TakeCalls(), (std::vector<std::string>{"pause", "restart"})) << c.name;
        EXPECT_TRUE(f.play().playing) << c.name;
        EXPECT_FALSE(f.play().continuePlay) << c.name;
        EXPECT_EQ(f.Control(kPlayControl), kShowsStop) << c.name;
        EXPECT_EQ(engine.sampleCounter, c.keeps ? counter : 0) << c.name;
        EXPECT_EQ(engine.loopPosition, c.keeps ? loop : 0) << c.name;
        EXPECT_EQ(Current(f.in().params, ParamId::GrainPitch), c.keeps ? pitch : 2.0e3f) << c.name;
        CloseRecording(f.in().recording, f.in().output.bufferFrames);
        if (c.recording) std::filesystem::remove(path);
    }
}

// The very first start of a run that keeps the engine state (Record then Play, or a MIDI note)
// glides the moved and recalled parameters from the values they had, and leaves the others on
// theirs: nothing rises from 0.
TEST(StartPlayback, AFirstStartThatKeepsTheStateGlidesFromTheValuesNotFromZero) {
    for (const PlayReason reason : {PlayReason::PlayControl, PlayReason::Midi}) {
        PlayCycle f;
        Instrument& in = f.in();
        SetFromSlider(in.params, ParamId::ChangeTime, 4096, Clock(in));  // 64 s: the glides barely move
        PatchRecord& patch = SlotPatch(in.banks, 0, 1);
        patch.values = in.params.defaultValues;
        patch.values[Index(ParamId::OutputAmp)] = 900;
        patch.flags = kPatchStored;
        ASSERT_EQ(RecallPatch(in, 0, 1), kTextRecalledPatch);
        SetFromSlider(in.params, ParamId::GrainPitch, 2000, Clock(in));
        const bool recording = reason == PlayReason::PlayControl;
        const std::filesystem::path path = recording ? StartRecording(in, "morsello_first_take.wav") : "";
        ASSERT_EQ(in.recording.recording, recording);

        TogglePlay(in, reason);  // the pre-fill: 8000 frames, one second of the 64
        const ParameterStore& store = in.params;
        EXPECT_EQ(Current(store, ParamId::GrainFreq), 6062.0f) << "untouched parameters sit on their values";
        EXPECT_EQ(Current(store, ParamId::LoopLength), 4097.0f);
        EXPECT_NEAR(Current(store, ParamId::OutputAmp), 461.0f + 439.0f / 64.0f, 1.0f) << "glides from 461";
        EXPECT_NEAR(Current(store, ParamId::GrainPitch), 6144.0f - 4144.0f / 64.0f, 1.0f) << "glides from 6144";
        CloseRecording(in.recording, in.output.bufferFrames);
        if (recording) std::filesystem::remove(path);
    }
}

struct QKeyCase {
    bool gesture;
    int stoppedControl;
};

// Q held at a buffer return stops at once, soft stop or not, and releases the Play control of the
// window that started playback.
TEST(OnBufferDone, TheQKeyStopsAtOnceAndReleasesThePlayControlOfTheStartingWindow) {
    for (const QKeyCase c : {QKeyCase{false, kPlayControl}, QKeyCase{true, kGesturePlayControl}}) {
        PlayCycle f;
        ASSERT_TRUE(f.in().output.softStop);
        if (c.gesture) {
            f.in().play.gesturePlayback = true;
            ASSERT_TRUE(StartPlayback(f.in(), PlayReason::Gesture));
        } else {
            TogglePlay(f.in(), PlayReason::PlayControl);
        }
        f.Play(2);
        f.device.TakeCalls();
        f.platform.keys[Key::Q] = true;
        f.Play(1);
        EXPECT_EQ(f.device.TakeCalls(), (std::vector<std::string>{"reset", "close"})) << c.stoppedControl;
        EXPECT_FALSE(f.play().playing || f.play().stopping || f.play().gesturePlayback);
        EXPECT_EQ(f.Control(c.stoppedControl), kShowsPlay);
        if (c.gesture) {
            EXPECT_EQ(f.platform.controlText.count(kPlayControl), 0u) << "main window's control untouched";
        }
    }
}

// After a reset the device has every buffer back, but the reports come later. A quick new start
// fills the whole ring for the new open; the old reports then arrive and must change nothing.
TEST(OnBufferDone, ReportsOfAnEarlierOpenAfterAResetAreDropped) {
    PlayCycle f(HardStop());
    TogglePlay(f.in(), PlayReason::PlayControl);
    f.Play(5);
    TogglePlay(f.in(), PlayReason::PlayControl);
    const std::vector<testing::BufferReport> stale = f.device.resetReports;
    ASSERT_EQ(stale.size(), 8u);
    f.device.TakeCalls();

    TogglePlay(f.in(), PlayReason::PlayControl);
    const int32_t second = f.device.generation;
    ASSERT_NE(second, stale.front().generation);
    EXPECT_EQ(f.device.TakeCalls(), Concat(Concat({"open", "pause"}, Writes({1, 2, 3})),
                                           Concat({"restart"}, Writes({4, 5, 6, 7, 8}))));
    f.platform.keys[Key::Q] = true;  // not even the Q key acts on a report of the closed device
    for (const auto& report : stale) f.Deliver(report);
    f.platform.keys[Key::Q] = false;
    f.Deliver({0, second});  // nor do reports that name no buffer of the ring
    f.Deliver({kMaxOutputBuffers + 1, second});
    EXPECT_TRUE(f.device.TakeCalls().empty());
    EXPECT_TRUE(f.play().playing);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_TRUE(InUse(f.in().ring, k)) << k;

    // The new open's own reports drive the cycle as usual.
    f.Play(2);
    EXPECT_EQ(f.device.TakeCalls(), Writes({1, 2}));

    // A soft stop of the new open ends by its own buffers, not by the earlier ones.
    f.in().output.softStop = true;
    TogglePlay(f.in(), PlayReason::PlayControl);
    for (int i = 0; i < 20 && f.device.open; ++i) f.Play(1);
    EXPECT_FALSE(f.device.open);
}

// A reset that fails leaves the buffers with the old open. They are not rendered again until that
// open reports them; then they go back into the ring of the open that plays now.
TEST(OnBufferDone, BuffersAFailedResetLeftWithTheDeviceWaitForTheirOwnReports) {
    PlayCycle f(HardStop());
    TogglePlay(f.in(), PlayReason::PlayControl);
    f.device.failures["reset"] = "The device is busy";
    TogglePlay(f.in(), PlayReason::PlayControl);
    EXPECT_EQ(f.device.TakeCalls(), Concat(Concat({"open", "pause"}, Writes({1, 2, 3})),
                                           Concat({"restart"}, Concat(Writes({4, 5, 6, 7, 8}), {"reset"}))));
    EXPECT_FALSE(f.play().playing);
    EXPECT_TRUE(f.platform.messages.empty()) << "a failed reset is not reported";
    f.device.failures.clear();

    TogglePlay(f.in(), PlayReason::PlayControl);
    EXPECT_EQ(f.device.TakeCalls(), (std::vector<std::string>{"open", "pause", "restart"}));
    EXPECT_EQ(f.Control(kPlayControl), kShowsStop);

    f.Play(2);  // the old open's first two buffers come back: the new open gets them
    EXPECT_EQ(f.device.TakeCalls(), Writes({1, 2}));
    EXPECT_EQ(f.device.queued.back().report.generation, f.in().deviceGeneration);
}

TEST(ShutdownEngine, StopsTheOutputAndFinishesTheRecording) {
    for (const bool softStop : {true, false}) {
        OutputConfig config = SmallRing();
        config.softStop = softStop;
        PlayCycle f(config);
        const std::filesystem::path path = StartRecording(f.in(), "morsello_shutdown.wav");
        ASSERT_TRUE(f.in().recording.recording);
        TogglePlay(f.in(), PlayReason::PlayControl);
        f.Play(2);
        f.device.TakeCalls();

        ShutdownEngine(f.in());
        const std::vector<std::string> closes = {"reset", "close"};
        EXPECT_EQ(f.device.TakeCalls(), softStop ? std::vector<std::string>() : closes);
        EXPECT_EQ(f.play().stopping, softStop);
        EXPECT_TRUE(f.in().devices.names.empty());
        EXPECT_FALSE(f.in().recording.recording);
        EXPECT_EQ(std::filesystem::file_size(path), 48u + 10 * 1000 * 2) << "ten buffers";
        EXPECT_EQ(DataSizeOf(path), 10u * 1000 * 2) << "the sizes are written";
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace morsello
