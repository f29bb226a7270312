// The sound view's snapshot: the loop as the engine holds it, grain marks with their envelope,
// the cap on marks, and one snapshot per rendered buffer.
#include <gtest/gtest.h>

#include "engine/sound_snapshot.h"
#include "support/engine_fixture.h"

namespace morsello {
namespace {

using testing::EngineFixture;

// One grain of 2207 frames from frame 0, reading the test tone one frame per output frame;
// attack over its first 1103 frames, decay over its last 1103 (as in the renderer's tests).
struct OneGrain : EngineFixture {
    OneGrain() : EngineFixture(22050) {
        Set(ParamId::GrainFreq, 25);
        Start();
    }
    SoundSnapshot After(int32_t frames) {
        Render(frames);
        SoundSnapshot snapshot;
        TakeSoundSnapshot(engine(), params(), snapshot);
        return snapshot;
    }
};

TEST(SoundSnapshot, MarksTheGrainAtItsSourcePositionWithItsEnvelope) {
    constexpr int32_t kStep = 268435456 / 1103;
    struct Case {
        int32_t frames;
        int expectedMarks;
        int32_t envelopeIndex;  // -1: sustain, no envelope
        int32_t decayIndex;     // -1: no decay yet
    };
    const Case cases[] = {
        {0, 0, -1, -1},  // nothing rendered: no grain yet
        {1, 1, (1 * kStep) >> 15, -1},
        {500, 1, (500 * kStep) >> 15, -1},
        {1500, 1, -1, (0x0FFFFFFF - (1103 - 707) * kStep) >> 15},
        {2207, 0, -1, -1},  // released on its last frame
    };
    for (const Case& c : cases) {
        OneGrain f;
        const SoundSnapshot s = f.After(c.frames);
        const auto& env = f.engine().tables.envelope;
        ASSERT_EQ(s.markCount, c.expectedMarks) << c.frames;
        EXPECT_EQ(s.activeGrains, c.expectedMarks) << c.frames;
        if (c.expectedMarks == 0) continue;
        EXPECT_EQ(s.grains[0].position, c.frames * 32768) << c.frames;
        int32_t level = c.envelopeIndex < 0 ? 32767 : env[c.envelopeIndex];
        if (c.decayIndex >= 0) level = (level * env[c.decayIndex]) >> 15;
        EXPECT_EQ(s.grains[0].level, level) << c.frames;
    }
}

TEST(SoundSnapshot, LoopIsTheRampedStartAndTheEngineLength) {
    OneGrain f;
    f.Set(ParamId::LoopStart, 1000);
    f.Set(ParamId::LoopLength, 2048);
    f.Start();
    const SoundSnapshot s = f.After(300);
    EXPECT_EQ(s.loopStart, 1000 << 16);
    EXPECT_EQ(s.loopLength, f.engine().loopLength);
    EXPECT_EQ(s.loopLength, 2048 << 16);
    EXPECT_EQ(s.loopPosition, f.engine().loopPosition);

    // A glide moves the start the view shows with the ramp, not the target.
    f.Set(ParamId::LoopStart, 3000);
    const SoundSnapshot gliding = f.After(1000);
    const int32_t current = static_cast<int32_t>(Current(f.params(), ParamId::LoopStart));
    EXPECT_GT(current, 1000);
    EXPECT_LT(current, 3000);
    EXPECT_EQ(gliding.loopStart, current << 16);
}

TEST(SoundSnapshot, DenseCloudKeepsTheNewestGrainsUpToTheCap) {
    EngineFixture f(48000);
    f.Set(ParamId::GrainFreq, 16384);  // about 2000 grains a second
    f.Set(ParamId::GrainLength, 724);  // half a second each
    f.Start();
    f.Render(24000);
    SoundSnapshot s;
    TakeSoundSnapshot(f.engine(), f.params(), s);
    ASSERT_GT(s.activeGrains, kSnapshotGrains);
    EXPECT_EQ(s.activeGrains, f.ActiveGrains());
    ASSERT_EQ(s.markCount, kSnapshotGrains);
    const Grain* g = f.engine().pool.head.next;
    for (int i = 0; i < kSnapshotGrains; ++i, g = g->next) ASSERT_EQ(s.grains[i].position, g->position) << i;
}

TEST(SoundSnapshot, EveryRenderedBufferPublishesOne) {
    EngineFixture f(22050);
    f.instrument->output.bufferFrames = 512;
    f.Start();
    std::vector<int16_t> out(512);
    for (uint32_t n = 1; n <= 3; ++n) {
        RenderOutputBuffer(*f.instrument, out.data());
        EXPECT_EQ(f.instrument->soundSnapshot.buffers, n);
    }
    EXPECT_EQ(f.instrument->soundSnapshot.loopPosition, f.engine().loopPosition);
    EXPECT_EQ(f.instrument->soundSnapshot.markCount, f.ActiveGrains());
}

}  // namespace
}  // namespace morsello
