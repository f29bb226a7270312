// The control tick: loop length and speed, grain rate, loudness and random terms.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/control_tick.h"
#include "support/engine_fixture.h"

namespace morsello {
namespace {

using testing::EngineFixture;
using testing::RandomAfter;

// Checks what one control tick derives from the sliders: loop length and increment, trigger
// increment and random draws. Tick() starts the engine and then runs a single tick, so a test sets
// its sliders before calling it. Tests that change engine state after the start, or need further
// ticks, call ControlTick() directly. Loop lengths are 16.16 fixed point, and a trigger increment
// of 2^28 would mean one grain per output frame.
struct TickFixture : EngineFixture {
    explicit TickFixture(int32_t rate = 22050) : EngineFixture(rate) {}
    void Tick() {
        Start();
        ControlTick(engine(), params());
    }
};

TEST(ControlTick, DefaultsMoveTheLoopAtTheSourceSpeedAndStartTwentyGrainsASecond) {
    // In int arithmetic 12173 * 6062 * 35 = 2582745410 would overflow, while 6086 * 6062 * 35 =
    // 1291266620 still fits and divides to 121725.
    struct Case { int32_t rate; int32_t loopIncrement; int32_t triggerIncrement; };
    // 2^28/22050 = 12173; 12173 * 6062 * 35 / 10608 = 243471.
    const Case cases[] = {{22050, 32768, 243471}, {44100, 16384, 6086 * 6062 * 35 / 10608}};
    for (const Case& c : cases) {
        TickFixture f(c.rate);
        f.Tick();
        EXPECT_EQ(f.engine().loopLength, 4097 << 16);
        EXPECT_EQ(f.engine().loopIncrement, c.loopIncrement) << c.rate;
        EXPECT_EQ(f.engine().triggerIncrement, c.triggerIncrement) << c.rate;
        EXPECT_NEAR(double(f.engine().triggerIncrement) * c.rate / 268435456.0, 20.0, 0.01);
    }
}

TEST(ControlTick, GrainRateFollowsTheFreqSlider) {
    struct Case { int32_t freq; double grainsPerSecond; };
    const Case cases[] = {{25, 0.0526}, {1000, 2.23}, {10000, 52.5}, {13000, 124.0}, {16384, 2005.0}};
    for (const Case& c : cases) {
        TickFixture f(48000);
        f.Set(ParamId::GrainFreq, c.freq);
        f.Tick();
        const double perSecond = double(f.engine().triggerIncrement) * 48000 / 268435456.0;
        // At freq 25 the increment is only about 294, so one unit is already 0.34 % of the rate; a
        // much tighter bound would fail on rounding alone.
        EXPECT_NEAR(perSecond, c.grainsPerSecond, c.grainsPerSecond * 0.005) << c.freq;
    }
}

TEST(ControlTick, LoudnessModulationAtHalfLoudness) {
    // The test tone reads as loudness 16384 everywhere: +/-512 changes a rate by +/-50 %.
    TickFixture f;
    f.Set(ParamId::SfRateAm, 512);
    f.Set(ParamId::GrainFreqAm, -512);
    f.Tick();
    EXPECT_EQ(f.engine().loopIncrement, 32768 + 16384);
    // 243471 >> 4 is 15216, times 8 is 121728, leaving 121743. The shift drops the low bits first,
    // so plain halving gives a different number.
    EXPECT_EQ(f.engine().triggerIncrement, 243471 - (243471 >> 4) * 8);
}

TEST(ControlTick, RateZeroStopsTheLoopAndNegativeRunsItBackwards) {
    TickFixture f;
    f.Set(ParamId::SfRate, 0);
    f.Tick();
    EXPECT_EQ(f.engine().loopIncrement, 0);
    TickFixture g;
    g.Set(ParamId::SfRate, -4086);
    g.Tick();
    EXPECT_EQ(g.engine().loopIncrement, -32768);
}

TEST(ControlTick, DrawsOneRandomNumberWhateverTheSettings) {
    TickFixture f;
    f.Tick();
    EXPECT_EQ(f.engine().random, RandomAfter(kRandomSeed, 1));
    ControlTick(f.engine(), f.params());
    EXPECT_EQ(f.engine().random, RandomAfter(kRandomSeed, 2));
}

TEST(ControlTick, RandomGrainRateScalesTheDraw) {
    TickFixture f;
    f.Set(ParamId::GrainFreqRnd, 256);
    f.Tick();
    const auto r = static_cast<int32_t>(RandomAfter(kRandomSeed, 1));  // -932564585
    // 256 scales the draw so that -2^29 would cancel the increment exactly. This draw is about
    // -1.74 * 2^29, so dev is near -422918 and the sum near -179447.
    const int32_t dev = static_cast<int32_t>(r / (536870912.0 / 243471));
    EXPECT_EQ(f.engine().triggerIncrement, 243471 + dev);
    EXPECT_LT(f.engine().triggerIncrement, 0) << "a large negative draw gives a negative increment";
}

TEST(ControlTick, ShortLoopWithNegativeJumpGoesNegative) {
    TickFixture f;
    f.Set(ParamId::LoopLength, 1);
    f.Start();
    f.engine().loopJump = -100000;
    ControlTick(f.engine(), f.params());
    // One frame is 65536, and the jump is added without a clamp: -34464.
    EXPECT_EQ(f.engine().loopLength, 65536 - 100000);
}

TEST(ControlTick, RampsLandBeforeTheIncrementsAreComputed) {
    TickFixture f;
    f.Start();
    SetFromSlider(f.params(), ParamId::ChangeTime, 1, Clock(*f.instrument));  // 1/64 s = 344 frames
    SetFromSlider(f.params(), ParamId::SfRate, 0, Clock(*f.instrument));
    // Nothing renders here, so the test advances the frame counter itself.
    for (int32_t n = 0; n <= 300; n += 100) {
        f.engine().sampleCounter = n;
        ControlTick(f.engine(), f.params());
    }
    EXPECT_EQ(Current(f.params(), ParamId::SfRate), 0.0f);
    // Zero in the same tick that ends the glide shows the order; increments computed first would
    // still use the previous glide value.
    EXPECT_EQ(f.engine().loopIncrement, 0);
}

}  // namespace
}  // namespace morsello
