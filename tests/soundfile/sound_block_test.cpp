// The loaded sound's block at the smallest sizes: every read of the renderer stays inside it, and
// it grows with the sound, not with how badly the sound's length divides the phase range.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/fixed_point.h"
#include "soundfile/wav_reader.h"
#include "support/engine_fixture.h"
#include "support/fake_platform.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

struct BlockCase {
    int32_t frames;
    uint16_t channels;
    int32_t channelSelect;
    bool stereoOutput;
};

// Up to eight frames: a one-channel sound of 6 or 7 frames is the first whose last phases land on
// frame F (H, a float, is rounded below 2^28 / F), so that the renderer reads frame F+1.
std::vector<BlockCase> SmallestSounds() {
    std::vector<BlockCase> cases;
    for (int32_t frames = 1; frames <= 8; ++frames) {
        for (uint16_t channels = 1; channels <= 8; ++channels) {
            for (const bool stereo : {false, true}) {
                // Only a two-channel sound can be read from its right channel or from both.
                for (int32_t select = 1; select <= (channels == 2 ? 3 : 1); ++select)
                    cases.push_back({frames, channels, select, stereo});
            }
        }
    }
    return cases;
}

// Renders one frame of a single grain at the given phase, with the attack over and no decay, and
// nothing else sounding or starting.
void RenderGrainAt(testing::EngineFixture& fx, int32_t position) {
    GrainEngine& engine = fx.engine();
    engine.controlCountdown = 1000;
    engine.triggerPhase = 0;
    engine.triggerIncrement = 0;
    Grain* grain = AcquireGrain(engine.pool);
    ASSERT_NE(grain, nullptr);
    *grain = Grain{.next = grain->next, .ampLeft = 32768, .ampRight = 32768, .position = position,
                   .remaining = 1, .attackPhase = kPhaseOne};
    ++engine.activeGrainCount;
    fx.Render(1);
    ASSERT_EQ(engine.activeGrainCount, 0);
}

// The sanitizer build sees any read past the block, which is exactly as long as it needs to be:
// each grain lands at the last phase of one frame (where the next frame counts most), and at the
// last phase of all.
TEST(SoundBlock, EveryReadOfTheSmallestSoundsStaysInsideTheBlock) {
    testing::TempDir dir;
    for (const BlockCase c : SmallestSounds()) {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames x " << c.channels << " channels, select "
                                        << c.channelSelect << (c.stereoOutput ? ", stereo out" : ", mono out"));
        testing::EngineFixture fx(22050, c.stereoOutput);
        testing::FakePlatform platform;
        std::vector<int16_t> samples(static_cast<std::size_t>(c.frames) * c.channels);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(1000 * (i + 1));
        const std::string path = dir.Write("small.wav", testing::PcmWav(samples, {.channels = c.channels}));
        ASSERT_EQ(LoadSoundfile(fx.engine(), fx.instrument->outputFormat, platform.Seam(), path), 1);
        SourceSound& source = fx.engine().source;
        // The data and two frames behind it, the guard samples among them; nothing more.
        EXPECT_EQ(source.loadedSamples.size(), samples.size() + 2u * c.channels);
        source.channelSelect = c.channelSelect;

        const int64_t h = T(source.unitsPerFrameF);
        for (int64_t frame = 0; frame * h < kPhaseOne; ++frame)
            RenderGrainAt(fx, static_cast<int32_t>(std::min<int64_t>(frame * h + h - 1, kPhaseMask)));
        RenderGrainAt(fx, kPhaseMask);
    }
}

// A 58-byte file of one frame of seven channels took a block of 3.67 GB, four stereo frames 268 MB.
TEST(SoundBlock, TheTailDoesNotGrowAsTheSoundShrinks) {
    testing::TempDir dir;
    struct Case {
        int32_t frames;
        uint16_t channels;
    };
    for (const Case c : {Case{1, 7}, Case{4, 2}, Case{3, 1}, Case{44100, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames x " << c.channels);
        auto engine = std::make_unique<GrainEngine>();
        InitGrainEngine(*engine);
        WaveFormat outputFormat;
        SelectTestTone(*engine, outputFormat, true);
        testing::FakePlatform platform;
        const std::vector<int16_t> samples(static_cast<std::size_t>(c.frames) * c.channels, 77);
        const std::string path = dir.Write("small.wav", testing::PcmWav(samples, {.channels = c.channels}));
        ASSERT_EQ(LoadSoundfile(*engine, outputFormat, platform.Seam(), path), 1);
        EXPECT_EQ(engine->source.loadedSamples.size(), samples.size() + 2u * c.channels);
    }
}

// The peak memory of the process, reset to what it holds now.
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

bool ResetPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

// A load holds the data once: read straight into the sample block, not copied there.
TEST(SoundBlock, ALoadHoldsTheDataOnce) {
    testing::TempDir dir;
    constexpr std::size_t kBytes = 32u << 20;
    const std::string path = dir.Write("big.wav", testing::PcmWav(std::vector<int16_t>(kBytes / 2, 5)));
    auto engine = std::make_unique<GrainEngine>();
    InitGrainEngine(*engine);
    WaveFormat outputFormat;
    SelectTestTone(*engine, outputFormat, true);
    testing::FakePlatform platform;
    if (!ResetPeak() || PeakKilobytes() < 0) GTEST_SKIP() << "no peak memory figures in /proc";
    const long before = PeakKilobytes();
    ASSERT_EQ(LoadSoundfile(*engine, outputFormat, platform.Seam(), path), 1);
    const long rise = PeakKilobytes() - before;
    EXPECT_GE(rise, static_cast<long>(kBytes >> 10));
    EXPECT_LT(rise, static_cast<long>((kBytes + kBytes / 2) >> 10));  // a second copy would double it
}

}  // namespace
}  // namespace morsello
