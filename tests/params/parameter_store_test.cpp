// The slider table's defaults and the glides of the parameter store.
#include <gtest/gtest.h>

#include "params/parameter_store.h"

namespace morsello {
namespace {

constexpr RampClock kAt44100{44100, 0};

// Runs control ticks at frames 0, 100, 200, ... up to and including lastFrame.
void TickThrough(ParameterStore& store, int32_t lastFrame) {
    for (int32_t n = 0; n <= lastFrame; n += 100) AdvanceRamps(store, n);
}

TEST(SliderTable, DefaultsFollowFromTheDefaultPositions) {
    ParameterStore store;
    InitParameterStore(store);
    struct Case { ParamId id; int32_t value; };
    const Case cases[] = {
        {ParamId::LoopStart, 0},    {ParamId::LoopLength, 4097}, {ParamId::SfRate, 4086},
        {ParamId::SfRateScale, 174}, {ParamId::GrainFreq, 6062}, {ParamId::GrainLength, 324},
        {ParamId::GrainPitch, 6144}, {ParamId::Attack, 128},     {ParamId::AttackRnd, 0},
        {ParamId::OutputAmp, 461},  {ParamId::PanRndAm, 0},     {ParamId::ChangeTime, 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Target(store, c.id), c.value) << ParamName(c.id);
        EXPECT_EQ(store.defaultValues[Index(c.id)], c.value) << ParamName(c.id);
        EXPECT_EQ(Current(store, c.id), static_cast<float>(c.value)) << "current starts on the target";
    }
    EXPECT_EQ(ValueFromPosition(ParamId::SfRate, ValueFromPosition(ParamId::SfRate, 100)), 100);
}

TEST(SliderTable, NamesRoundTrip) {
    for (int i = 0; i < kParamCount; ++i) {
        const auto id = static_cast<ParamId>(i);
        EXPECT_EQ(ParamFromName(ParamName(id)), id);
    }
    EXPECT_FALSE(ParamFromName("loopstart").has_value());
}

TEST(Glide, OneSecondGlideLandsExactlyOnItsTarget) {
    ParameterStore store;
    InitParameterStore(store);
    SettleAll(store);
    Glide(store, ParamId::OutputAmp, 512, 64.0f, kAt44100);
    const Ramp& ramp = store.ramps[Index(ParamId::OutputAmp)];
    EXPECT_EQ(ramp.endSample, 44100);
    EXPECT_FLOAT_EQ(ramp.step, 51.0f / 44100.0f * 100.0f);

    TickThrough(store, 44000);  // 100 frames left: still stepping
    EXPECT_LT(ramp.current, 512.0f);
    EXPECT_GT(ramp.current, 511.0f);
    AdvanceRamps(store, 44100);  // within the last 100 frames
    EXPECT_EQ(ramp.current, 512.0f);
    AdvanceRamps(store, 44200);  // over: left alone
    EXPECT_EQ(ramp.current, 512.0f);
}

TEST(Glide, ASecondGlideStartsFromWhereTheFirstHadGot) {
    ParameterStore store;
    InitParameterStore(store);
    SettleAll(store);
    Glide(store, ParamId::Gliss, 1000, 64.0f, kAt44100);
    TickThrough(store, 22000);
    const float halfway = Current(store, ParamId::Gliss);
    EXPECT_NEAR(halfway, 500.0f, 5.0f);

    Glide(store, ParamId::Gliss, 0, 64.0f, RampClock{44100, 22000});
    const Ramp& ramp = store.ramps[Index(ParamId::Gliss)];
    EXPECT_NEAR(ramp.step, -halfway / 441.0f, 1e-4f);
    EXPECT_EQ(ramp.endSample, 22000 + 44100);
    AdvanceRamps(store, 22100);
    EXPECT_LT(Current(store, ParamId::Gliss), halfway);
}

TEST(Glide, ToTheSameValueHasAZeroStep) {
    ParameterStore store;
    InitParameterStore(store);
    SettleAll(store);
    Glide(store, ParamId::GrainFreq, 6062, 64.0f, kAt44100);
    EXPECT_EQ(store.ramps[Index(ParamId::GrainFreq)].step, 0.0f);
    TickThrough(store, 44100);
    EXPECT_EQ(Current(store, ParamId::GrainFreq), 6062.0f);
}

TEST(Glide, AChangeTimeOfZeroOrBelowChangesAtOnce) {
    for (const float time64 : {0.0f, -2.0f}) {
        ParameterStore store;
        InitParameterStore(store);
        SettleAll(store);
        Glide(store, ParamId::Decay, 200, time64, RampClock{44100, 5000});
        EXPECT_EQ(Current(store, ParamId::Decay), 200.0f);
        AdvanceRamps(store, 5100);
        EXPECT_EQ(Current(store, ParamId::Decay), 200.0f);
    }
}

TEST(SetFromSlider, ChangeTimeTakesEffectAtOnceForTheNextMove) {
    ParameterStore store;
    InitParameterStore(store);
    SettleAll(store);
    const int32_t endBefore = store.ramps[Index(ParamId::ChangeTime)].endSample;
    SetFromSlider(store, ParamId::ChangeTime, 128, kAt44100);
    EXPECT_EQ(Target(store, ParamId::ChangeTime), 128);
    EXPECT_EQ(Current(store, ParamId::ChangeTime), 128.0f);
    EXPECT_EQ(store.ramps[Index(ParamId::ChangeTime)].endSample, endBefore);

    SetFromSlider(store, ParamId::Attack, 10, kAt44100);
    EXPECT_EQ(store.ramps[Index(ParamId::Attack)].endSample, 88200);
    EXPECT_EQ(Target(store, ParamId::Attack), 10);
}

TEST(SettleAll, JumpsEveryRampToItsTarget) {
    ParameterStore store;
    InitParameterStore(store);
    SettleAll(store);
    Glide(store, ParamId::LoopStart, 2000, 64.0f, kAt44100);
    Glide(store, ParamId::GrainPitch, -6144, 6.4f, kAt44100);
    EXPECT_EQ(store.ramps[Index(ParamId::GrainPitch)].endSample, 4410);
    SettleAll(store);
    AdvanceRamps(store, 0);
    for (const Ramp& ramp : store.ramps) {
        EXPECT_EQ(ramp.current, static_cast<float>(ramp.target));
        EXPECT_EQ(ramp.endSample, 0);
    }
}

// A glide shorter than a tick (a MIDI pitch glide of 0.01 s is 79 frames at 8000 Hz) lands at
// the next tick, whether that tick comes before its end or after it.
TEST(AdvanceRamps, AGlideShorterThanATickLandsAtTheNextTick) {
    for (const int32_t nextTick : {1050, 1089, 1090, 1109}) {
        ParameterStore store;
        InitParameterStore(store);
        Glide(store, ParamId::GrainPitch, 9000, 0.64f, RampClock{8000, 1010});
        ASSERT_EQ(store.ramps[Index(ParamId::GrainPitch)].endSample, 1089);
        AdvanceRamps(store, nextTick);
        EXPECT_EQ(Current(store, ParamId::GrainPitch), 9000.0f) << "tick at " << nextTick;
        AdvanceRamps(store, nextTick + 100);
        EXPECT_EQ(Current(store, ParamId::GrainPitch), 9000.0f) << "tick at " << nextTick + 100;
    }
}

// The frame counter is a wrapping 32-bit count: 2^31 frames are 12.4 hours at 48000 Hz.
// A glide's end is compared with it as 32-bit counts, so a glide that ends before the counter
// wraps stays on its target after it, and one that runs across the wrap moves and lands as any
// other. Counts here are true frame counts, passed on as their low 32 bits.
struct WrapCase {
    const char* name;
    int64_t glideAt;   // where the one-second glide of OutputAmp from 461 to 900 starts
    int64_t resumeAt;  // where ticking goes on once it has landed, for 200000 frames
};

TEST(AdvanceRamps, CountsWrapAt32Bits) {
    constexpr int64_t k2To31 = int64_t{1} << 31;
    constexpr int64_t k2To32 = int64_t{1} << 32;
    const WrapCase cases[] = {
        {"ended an hour before 2^31", 0, k2To31 - 1000},
        {"ended just before 2^31", k2To31 - 60000, k2To31 - 15800},
        {"runs across 2^31", k2To31 - 20000, k2To31 + 24200},
        {"ended an hour before 2^32", k2To31 + 1000, k2To32 - 1000},
        {"runs across 2^32", k2To32 - 20000, k2To32 + 24200},
    };
    for (const WrapCase& c : cases) {
        ParameterStore store;
        InitParameterStore(store);
        const auto counter = [](int64_t count) { return static_cast<int32_t>(static_cast<uint32_t>(count)); };
        Glide(store, ParamId::OutputAmp, 900, 64.0f, RampClock{44100, counter(c.glideAt)});
        float before = 461.0f;
        for (int64_t n = c.glideAt; n < c.glideAt + 44100; n += 100) {
            AdvanceRamps(store, counter(n));
            const float now = Current(store, ParamId::OutputAmp);
            ASSERT_GT(now, before) << c.name << ": still gliding at " << n - c.glideAt;
            before = now;
        }
        AdvanceRamps(store, counter(c.glideAt + 44100));
        ASSERT_EQ(Current(store, ParamId::OutputAmp), 900.0f) << c.name << ": lands at its end";
        for (int64_t n = c.resumeAt; n < c.resumeAt + 200000; n += 100) {
            AdvanceRamps(store, counter(n));
            ASSERT_EQ(Current(store, ParamId::OutputAmp), 900.0f) << c.name << ": moved at " << n;
        }
    }
}

}  // namespace
}  // namespace morsello
