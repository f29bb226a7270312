// Grain start: the default grain, pitch ratios, gains, durations, envelopes and the order of draws.
#include <gtest/gtest.h>

#include "engine/spawn_grain.h"
#include "support/engine_fixture.h"

namespace morsello {
namespace {

using testing::EngineFixture;
using testing::RandomAfter;

// Test tone (22050 Hz source) played at 44100: rateRatio 4096, so x1 speed is 16384 units a frame.
struct SpawnFixture : EngineFixture {
    explicit SpawnFixture(int32_t rate = 44100, bool stereo = false) : EngineFixture(rate, stereo) {}
    Grain& Spawn() {
        Start();
        EXPECT_TRUE(SpawnGrain(engine(), params(), Shape(instrument->output)));
        return *engine().pool.head.next;
    }
};

TEST(SpawnGrain, DefaultGrainAt44100) {
    SpawnFixture f;
    const Grain& g = f.Spawn();
    EXPECT_EQ(f.engine().rateRatio, 4096);
    EXPECT_EQ(g.remaining, 4414);
    EXPECT_EQ(g.position, 0);
    EXPECT_EQ(g.increment, 16384);
    EXPECT_EQ(g.glissStep, 0.0f);
    EXPECT_EQ(g.age, 0);
    EXPECT_EQ(g.ampLeft, 23169);
    EXPECT_EQ(g.attackPhase, 0);
    EXPECT_EQ(g.attackStep, 268435456 / 2207);
    EXPECT_EQ(g.decayLength, 2207);
    EXPECT_EQ(g.decayPhase, 0x0FFFFFFF);
    EXPECT_EQ(g.decayStep, 268435456 / 2207);
}

TEST(SpawnGrain, RandomDrawsInOrderAndOnlyWhenNeeded) {
    struct Case { bool stereo; int32_t attack; int32_t decay; int draws; };
    const Case cases[] = {
        {false, 128, 128, 6},  // start, duration, pitch, gliss, attack, decay
        {true, 128, 128, 7},   // plus the pan angle
        {false, 0, 128, 5},    // no attack: no draw for it
        {false, 128, 0, 5},    // no decay: no draw for it
        {true, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SpawnFixture f(44100, c.stereo);
        f.Set(ParamId::Attack, c.attack);
        f.Set(ParamId::Decay, c.decay);
        const Grain& g = f.Spawn();
        EXPECT_EQ(f.engine().random, RandomAfter(kRandomSeed, c.draws)) << c.stereo << c.attack << c.decay;
        if (c.attack == 0) {
            EXPECT_EQ(g.attackPhase, 0x10000000);
        }
        if (c.decay == 0) {
            EXPECT_LE(g.decayLength, 0);
        }
    }
}

TEST(SpawnGrain, PitchGivesTheAdvancePerFrame) {
    struct Case { int32_t pitch; int32_t increment; };
    const Case cases[] = {
        {6144, 16384},      {12288, 65536},      {16384, 524288},   {8192, 23170}, {4096, 10321},
        {2048, 2580},       {1024, 161},
        {-6144, 0x10000000 - 16383},  // T(-16383.5): the added half moves toward zero
        {-8192, 0x10000000 - 23169},
        {0, 0},                       // holds still
    };
    for (const Case& c : cases) {
        SpawnFixture f;
        f.Set(ParamId::GrainPitch, c.pitch);
        EXPECT_EQ(f.Spawn().increment, c.increment) << c.pitch;
    }
}

TEST(SpawnGrain, StereoGainsAreCentredWithoutPan) {
    SpawnFixture f(44100, true);
    const Grain& g = f.Spawn();
    EXPECT_EQ(g.ampLeft, 23169);
    EXPECT_EQ(g.ampRight, 23169);
}

TEST(SpawnGrain, FullPanPutsTheGrainOnTheConstantPowerCircle) {
    SpawnFixture f(44100, true);
    f.Set(ParamId::PanRnd, 256);
    const Grain& g = f.Spawn();
    // The angle is the top 13 bits of the third draw, after the start offset and the duration.
    const uint32_t angle = RandomAfter(kRandomSeed, 3) >> 19;
    const EngineTables& t = f.engine().tables;
    EXPECT_EQ(g.ampLeft, t.pan[angle] * (256 << 7) / 32768);
    EXPECT_EQ(g.ampRight, t.pan[8192 - angle] * (256 << 7) / 32768);
}

TEST(SpawnGrain, LoudnessScalesTheMonoGain) {
    // The test tone's flat loudness is 16384; a negative amount follows its complement 16383.
    struct Case { int32_t amount; int32_t gain; };
    const Case cases[] = {{0, 23169}, {512, 16384}, {-512, 16383}, {256, 8192 + 11584}};
    for (const Case& c : cases) {
        SpawnFixture f;
        f.Set(ParamId::OutputAmpAm, c.amount);
        EXPECT_EQ(f.Spawn().ampLeft, c.gain) << c.amount;
    }
}

TEST(SpawnGrain, Durations) {
    struct Case { int32_t rate; int32_t length; int32_t lengthAm; int32_t remaining; };
    const Case cases[] = {
        {44100, 324, 0, 4414},
        {44100, 324, 512, 4414 + 134217728 / (268435456 / 4414)},  // about +50 % at loudness 16384
        {44100, 324, -512, 4414 - 134217728 / (268435456 / 4414)},
        {8000, 13, 0, 2},   // nominal 1 frame: no deviation, lengthened by its own length
        {8000, 15, 0, 2},   // nominal 1 frame too
        {8000, 10, 0, 1},   // nominal 0 frames (below the slider): one frame
        {8000, 100, 0, 152},  // nominal 76 frames, under 100: doubled
    };
    for (const Case& c : cases) {
        SpawnFixture f(c.rate);
        f.Set(ParamId::GrainLength, c.length);
        f.Set(ParamId::GrainLengthAm, c.lengthAm);
        EXPECT_EQ(f.Spawn().remaining, c.remaining) << c.rate << " " << c.length << " " << c.lengthAm;
    }
}

TEST(SpawnGrain, GlissandoReachesTheTargetAdvanceAtTheEnd) {
    SpawnFixture f;
    f.Set(ParamId::Gliss, 2048);  // +4 octaves
    const Grain& g = f.Spawn();
    EXPECT_FLOAT_EQ(g.glissStep, static_cast<float>(16384.0 * 15.0 / 4414.0));
}

}  // namespace
}  // namespace morsello
