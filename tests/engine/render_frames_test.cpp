// The renderer, frame by frame: single grains worked out by hand, envelopes, channels, the tick
// schedule across buffers, saturation, loop wraps and the soft-stop shortening.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/control_tick.h"
#include "engine/fixed_point.h"
#include "support/engine_fixture.h"

namespace morsello {
namespace {

using testing::EngineFixture;
using testing::RandomAfter;

// One grain at frame 0 and no other for 19 s: freq at its minimum. At 22050 Hz the test tone is
// read one frame per output frame; "length" 324 gives 2207 frames.
struct SingleGrain : EngineFixture {
    explicit SingleGrain(bool stereo = false) : EngineFixture(22050, stereo) {
        Set(ParamId::GrainFreq, 25);
        Set(ParamId::OutputAmp, 512);
    }
    const int16_t* tone() { return engine().tables.testTone.data(); }
};

TEST(RenderFrames, SingleGrainWithoutEnvelopeIsTheToneTimesItsGain) {
    SingleGrain f;
    f.Set(ParamId::Attack, 0);
    f.Set(ParamId::Decay, 0);
    f.Start();
    const std::vector<int16_t> out = f.Render(4096);
    for (int n = 0; n < 2207; ++n) ASSERT_EQ(out[n], f.tone()[n] * 23169 / 32768) << n;
    for (int n = 2207; n < 4096; ++n) ASSERT_EQ(out[n], 0) << n;
    EXPECT_EQ(f.engine().activeGrainCount, 0);
    EXPECT_EQ(f.ActiveGrains(), 0);
    EXPECT_EQ(f.engine().sampleCounter, 4096);
}

TEST(RenderFrames, SingleGrainWithRaisedCosineAttackAndDecay) {
    SingleGrain f;
    f.Start();
    const std::vector<int16_t> out = f.Render(2207);
    const auto& env = f.engine().tables.envelope;
    // 2207 frames: attack over the first 1103 (step 2^28/1103), decay over the last 1103.
    const int32_t attackStep = 268435456 / 1103;
    const int32_t decayStep = 268435456 / 1103;
    for (int n = 0; n < 2207; ++n) {
        int32_t u = f.tone()[n];
        const int64_t attackPhase = int64_t{n} * attackStep;
        if (attackPhase < 268435456) u = (u * env[attackPhase >> 15]) >> 15;
        const int remaining = 2207 - n;
        if (remaining <= 1103) u = (u * env[(0x0FFFFFFF - (1103 - remaining) * decayStep) >> 15]) >> 15;
        ASSERT_EQ(out[n], u * 23169 / 32768) << n;
    }
}

TEST(RenderFrames, StereoOutputCarriesTheMonoSourceOnBothChannels) {
    SingleGrain f(true);
    f.Set(ParamId::Attack, 0);
    f.Set(ParamId::Decay, 0);
    f.Start();
    const std::vector<int16_t> out = f.Render(300);
    for (int n = 0; n < 300; ++n) {
        ASSERT_EQ(out[2 * n], f.tone()[n] * 23169 / 32768) << n;
        ASSERT_EQ(out[2 * n + 1], out[2 * n]) << n;
    }
}

// A two-channel source of 4096 frames whose left channel counts up and right channel counts down;
// read one frame per output frame, so the mix shows which channel each output takes.
struct TwoChannelSource : SingleGrain {
    explicit TwoChannelSource(bool stereo, int32_t select) : SingleGrain(stereo) {
        Set(ParamId::Attack, 0);
        Set(ParamId::Decay, 0);
        SourceSound& s = engine().source;
        s.loadedSamples.assign((4096 + 2) * 2 + 1, 0);
        for (int i = 0; i < 4096; ++i) {
            s.loadedSamples[2 * i] = static_cast<int16_t>(8 * i + 1);
            s.loadedSamples[2 * i + 1] = static_cast<int16_t>(-8 * i - 5);
        }
        s.samples = s.loadedSamples.data();
        s.frames = 4096;
        s.channels = 2;
        s.channelSelect = select;
        s.unitsPerFrame = 65536;
        s.unitsPerFrameF = 65537.0f;
    }
    static int32_t Left(int n) { return 8 * n + 1; }
    static int32_t Right(int n) { return -8 * n - 5; }
};

TEST(RenderFrames, ChannelSelection) {
    auto gain = [](int32_t x) { return x * 23169 / 32768; };
    struct Case { bool stereo; int32_t select; };
    for (const Case c : {Case{false, 1}, Case{false, 2}, Case{false, 3}, Case{true, 1}, Case{true, 2}, Case{true, 3}}) {
        TwoChannelSource f(c.stereo, c.select);
        f.Start();
        const std::vector<int16_t> out = f.Render(200);
        for (int n = 0; n < 200; ++n) {
            const int32_t l = TwoChannelSource::Left(n), r = TwoChannelSource::Right(n);
            if (!c.stereo) {
                // Both selected: the mean of the left and the raw right sample, shifted (floor).
                const int32_t mono = c.select == 1 ? l : c.select == 2 ? r : (l + r) >> 1;
                ASSERT_EQ(out[n], gain(mono)) << c.select << " " << n;
            } else {
                ASSERT_EQ(out[2 * n], gain(c.select == 2 ? r : l)) << c.select << " " << n;
                ASSERT_EQ(out[2 * n + 1], gain(c.select == 1 ? l : r)) << c.select << " " << n;
            }
        }
    }
}

TEST(RenderFrames, GrainWithOneFrameLeftIsMixedOnceAndTheNextStillMixed) {
    SingleGrain f;
    f.Start();
    f.engine().triggerPhase = 0;  // no grain of its own
    GrainPool& pool = f.engine().pool;
    Grain* older = AcquireGrain(pool);
    Grain* newer = AcquireGrain(pool);
    for (Grain* g : {older, newer}) {
        g->ampLeft = 16384;
        g->position = 100 * 32768;
        g->remaining = g == newer ? 1 : 10;
        g->attackPhase = 0x10000000;
        g->decayLength = 0;
        g->increment = 32768;
    }
    f.engine().activeGrainCount = 2;
    const std::vector<int16_t> out = f.Render(2);
    EXPECT_EQ(out[0], 2 * (f.tone()[100] * 16384 / 32768));
    EXPECT_EQ(out[1], f.tone()[101] * 16384 / 32768);
    EXPECT_EQ(f.engine().activeGrainCount, 1);
    EXPECT_EQ(pool.head.next, older);
    EXPECT_EQ(pool.head.nextFree, newer);
}

TEST(RenderFrames, LoudGrainsSaturateWithoutWrapping) {
    for (const bool peak : {true, false}) {
        EngineFixture f(22050);
        const int16_t* tone = f.engine().tables.testTone.data();
        // Grains that hold still on the tone's extreme: its frame 2k lies at "start" k.
        const auto extreme = peak ? std::max_element(tone, tone + 8192) : std::min_element(tone, tone + 8192);
        int32_t frame = static_cast<int32_t>(extreme - tone);
        frame -= frame % 2;
        f.Set(ParamId::LoopStart, frame / 2);
        f.Set(ParamId::GrainPitch, 0);
        f.Set(ParamId::SfRate, 0);
        f.Set(ParamId::GrainFreq, 16384);
        f.Set(ParamId::GrainLength, 4096);
        f.Set(ParamId::Attack, 0);
        f.Set(ParamId::OutputAmp, 1024);
        f.Start();
        const std::vector<int16_t> out = f.Render(22050);
        EXPECT_GT(f.engine().activeGrainCount, 1000);
        for (int n = 2000; n < 22050; ++n) ASSERT_EQ(out[n], peak ? 32767 : -32768) << n;
    }
}

TEST(RenderFrames, TickRunsEveryHundredFramesAcrossBuffers) {
    // Attack and decay off: a grain draws 4 times; a tick once.
    SingleGrain f;
    f.Set(ParamId::Attack, 0);
    f.Set(ParamId::Decay, 0);
    f.Start();
    f.Render(37);
    EXPECT_EQ(f.engine().random, RandomAfter(kRandomSeed, 1 + 4));
    f.Render(63);  // frames 37..99: no tick
    EXPECT_EQ(f.engine().random, RandomAfter(kRandomSeed, 1 + 4));
    f.Render(1);  // frame 100
    EXPECT_EQ(f.engine().random, RandomAfter(kRandomSeed, 2 + 4));
    f.Render(250);  // frames 101..350: ticks at 200 and 300
    EXPECT_EQ(f.engine().random, RandomAfter(kRandomSeed, 4 + 4));
    EXPECT_EQ(f.engine().controlCountdown, 49);
}

// A busy stereo session: random starts, durations, pitches, glissandi, pan, loop jumps.
void SetBusy(EngineFixture& f) {
    const std::pair<ParamId, int32_t> settings[] = {
        {ParamId::LoopLength, 700},    {ParamId::LoopStartRnd, 200}, {ParamId::LoopLengthRnd, 180},
        {ParamId::SfRate, -3000},      {ParamId::GrainFreq, 12000},  {ParamId::GrainFreqRnd, 100},
        {ParamId::GrainLengthRnd, 150}, {ParamId::GrainPitchRnd, 90}, {ParamId::Gliss, 700},
        {ParamId::GlissRnd, 120},      {ParamId::AttackRnd, 200},    {ParamId::DecayRnd, 200},
        {ParamId::PanRnd, 200},        {ParamId::PanRndAm, 40},      {ParamId::OutputAmp, 300},
    };
    for (const auto& [id, value] : settings) f.Set(id, value);
}

TEST(RenderFrames, AnySplitIntoBuffersGivesTheSameSamples) {
    EngineFixture whole(44100, true);
    SetBusy(whole);
    whole.Start();
    const std::vector<int16_t> expected = whole.Render(30000);
    for (const int32_t chunk : {1, 99, 256, 4096, 7777}) {
        EngineFixture split(44100, true);
        SetBusy(split);
        split.Start();
        std::vector<int16_t> got;
        for (int32_t done = 0; done < 30000; done += chunk) {
            const std::vector<int16_t> part = split.Render(std::min(chunk, 30000 - done));
            got.insert(got.end(), part.begin(), part.end());
        }
        ASSERT_EQ(got, expected) << chunk;
        EXPECT_EQ(split.engine().random, whole.engine().random);
    }
}

TEST(RenderFrames, SyncToLoopStartsAGrainOnTheFrameAfterEachWrap) {
    // Loop of 2 frames travelled at one frame per frame: wraps after frames 2, 4, 6, ...
    SingleGrain f;
    f.Set(ParamId::LoopLength, 1);
    f.engine().syncGrainToLoop = true;
    f.Start();
    std::vector<int> starts;
    for (int n = 0; n < 10; ++n) {
        const int32_t before = f.engine().activeGrainCount;
        f.Render(1);
        if (f.engine().activeGrainCount > before) starts.push_back(n);
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 3, 5, 7, 9}));
}

TEST(RenderFrames, LoopWrapsDrawANewJump) {
    // Forward wrap multiplies by the float value of "rnd"; backward by its truncated value.
    for (const int32_t rate : {4086, -4086}) {
        SingleGrain f;
        f.Set(ParamId::LoopLength, 1);
        f.Set(ParamId::LoopLengthRnd, 256);
        f.Set(ParamId::SfRate, rate);
        f.Set(ParamId::Attack, 0);
        f.Set(ParamId::Decay, 0);
        f.Start();
        f.Render(1);  // tick, grain (4 draws), first step
        const uint32_t state = f.engine().random;
        f.Render(2);  // forward: wraps after frame 2; backward wrapped on frame 0 and again on 2
        const auto r = static_cast<int32_t>(RandomAfter(state, 1));
        EXPECT_EQ(f.engine().random, RandomAfter(state, 1));
        EXPECT_EQ(f.engine().loopJump, (r >> 8) * 16) << rate;
    }
}

TEST(RenderFrames, NoGrainsStartWhileStopping) {
    SingleGrain f;
    f.Start();
    f.instrument->play.stopping = true;
    f.Render(100);
    EXPECT_EQ(f.engine().activeGrainCount, 0);
}

TEST(SoftStop, LongGrainsAreShortenedToHalfASecondShortOnesPlayOut) {
    EngineFixture f(44100);
    f.Start();
    Grain* longGrain = AcquireGrain(f.engine().pool);
    Grain* shortGrain = AcquireGrain(f.engine().pool);
    *longGrain = Grain{longGrain->next, nullptr, 0, 0, 0, 0, 3 * 44100, 1000, 0, 268435456 / 100, 0x0FFFFFFF, 5, 0, 0};
    *shortGrain = Grain{shortGrain->next, nullptr, 0, 0, 0, 0, 13230, 1000, 0, 7, 0x0FFFFFFF, 5, 0, 0};
    ShortenGrainsForSoftStop(f.engine(), 44100 / 2);
    EXPECT_EQ(longGrain->remaining, 22050);
    EXPECT_EQ(longGrain->decayLength, 22050);
    EXPECT_EQ(longGrain->decayStep, 268435456 / 22050);
    EXPECT_EQ(longGrain->attackStep, 268435456 / (3 * 44100)) << "attack no faster than the grain allows";
    EXPECT_EQ(shortGrain->remaining, 13230);
    EXPECT_EQ(shortGrain->decayLength, 1000);
    EXPECT_EQ(shortGrain->attackStep, 7);
}

TEST(SoftStop, AGrainInsideItsDecayEndsWithoutReadingBelowTheTable) {
    EngineFixture f(22050);
    f.Set(ParamId::GrainFreq, 25);
    f.Set(ParamId::GrainLength, 4096);  // 352800 frames, decaying over its second half
    f.Set(ParamId::Decay, 256);
    f.Set(ParamId::Attack, 0);
    f.Start();
    f.Render(200000);
    ASSERT_EQ(f.engine().activeGrainCount, 1);
    f.instrument->play.stopping = true;
    ShortenGrainsForSoftStop(f.engine(), 11025);
    const std::vector<int16_t> out = f.Render(11025);
    EXPECT_EQ(f.engine().activeGrainCount, 0);
    // Once the faster decay has run past the start of the table it stays on its first entry, 0.
    for (int n = 5000; n < 11025; ++n) ASSERT_EQ(out[n], 0) << n;
}

}  // namespace
}  // namespace morsello
