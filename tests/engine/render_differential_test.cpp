// The renderer against the frame-by-frame model it replaced: random sessions (random sliders and
// glides between buffers, every channel mode, loaded sounds with long and short phase steps, soft
// and hard stops, rates 8000 to 48000, random buffer sizes, one thread and several) must give the
// same bytes and leave the engine in the same state.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/fixed_point.h"
#include "engine/grain_vectors.h"
#include "output/playback.h"
#include "soundfile/wav_reader.h"
#include "support/engine_fixture.h"
#include "support/reference_renderer.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

using testing::EngineFixture;
using Renderer = void (*)(GrainEngine&, ParameterStore&, const RenderRequest&);

constexpr int kShards = 8;
constexpr int kSessionsPerShard = 40;

// What a session leaves behind: every sample rendered, then the engine's state and each active
// grain's fields that can still be read, in list order.
struct SessionResult {
    std::vector<int16_t> samples;
    std::vector<int64_t> state;
    std::string script;  // what the session did, for the failure message
};

std::vector<int16_t> RandomSamples(std::mt19937& random, int frames, int channels) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    // A few loud steps and a random walk, so loudness tables vary and differences reach 65535.
    int32_t walk = 0;
    for (auto& s : samples) {
        walk = std::clamp<int32_t>(walk + std::uniform_int_distribution<int32_t>(-4000, 4000)(random), -32768, 32767);
        s = static_cast<int16_t>(random() % 50 == 0 ? (random() % 2 ? 32767 : -32768) : walk);
    }
    return samples;
}

// Loads a random sound: mono long (h below 32768), mono short (h above), or two channels.
void LoadRandomSound(Instrument& in, std::mt19937& random, std::string& script) {
    const int kind = static_cast<int>(random() % 4);
    if (kind == 0) return;  // the test tone
    const int channels = kind == 3 ? 2 : 1;
    const int frames = kind == 1 ? 9000 + static_cast<int>(random() % 20000) : 200 + static_cast<int>(random() % 7900);
    const uint32_t rate = 8000 + random() % 40001;
    testing::TempDir dir;
    const std::string path = dir.Write("s.wav", testing::PcmWav(RandomSamples(random, frames, channels),
                                                                {.channels = static_cast<uint16_t>(channels), .rate = rate}));
    ASSERT_EQ(LoadSoundfile(in.engine, in.outputFormat, in.platform, path), 1);
    script += "sound " + std::to_string(frames) + "x" + std::to_string(channels) + " at " + std::to_string(rate) + "; ";
}

// A slider value anywhere in its span, with grain rates and lengths kept where a session has tens
// to a few hundred grains.
int32_t RandomValue(std::mt19937& random, ParamId id) {
    const SliderSpec& row = SliderTable[Index(id)];
    int32_t high = row.max;
    if (id == ParamId::GrainFreq) high = 14500;
    if (id == ParamId::GrainLength) high = 1400;
    return std::uniform_int_distribution<int32_t>(row.min, high)(random);
}

void SetRandom(EngineFixture& f, std::mt19937& random, ParamId id, std::string& script) {
    const int32_t value = RandomValue(random, id);
    f.Set(id, value);
    script += std::string(ParamName(id)) + "=" + std::to_string(value) + " ";
}

SessionResult PlaySession(uint32_t seed, Renderer render, int32_t workers) {
    std::mt19937 random(seed);
    SessionResult result;
    std::string& script = result.script;
    const int32_t rate = 8000 + static_cast<int32_t>(random() % 40001);
    const bool stereo = random() % 2;
    EngineFixture f(rate, stereo);
    Instrument& in = *f.instrument;
    in.output.softStop = random() % 4 != 0;
    in.engine.render.threading = {workers, 0};
    script += "rate " + std::to_string(rate) + (stereo ? " stereo; " : " mono; ");
    LoadRandomSound(in, random, script);
    // Any selection on the test tone and on a two-channel sound; a one-channel sound is read from
    // its left channel (the channel menu is off for it, and a load sets the selection to 1).
    const SourceSound& source = in.engine.source;
    const bool oneChannelLoaded = source.channels == 1 && !IsTestTone(source, in.engine.tables);
    in.engine.source.channelSelect = static_cast<int32_t>(random() % (oneChannelLoaded ? 2 : 4));
    in.engine.syncGrainToLoop = random() % 5 == 0;
    script += "select " + std::to_string(in.engine.source.channelSelect) + "; ";
    for (int i = 0; i < kParamCount - 1; ++i)
        if (random() % 2) SetRandom(f, random, static_cast<ParamId>(i), script);
    f.Start();

    for (int step = 0; step < 7; ++step) {
        const auto frames = static_cast<int32_t>(1 + random() % 1200);
        std::vector<int16_t> out(static_cast<size_t>(frames) * (stereo ? 2 : 1));
        render(in.engine, in.params, RenderRequest{out.data(), frames, Shape(in.output), in.play.stopping});
        result.samples.insert(result.samples.end(), out.begin(), out.end());
        script += "| " + std::to_string(frames) + " ";

        const uint32_t action = random() % 8;
        if (action < 3) {
            // Glides over a random change time to new values.
            f.Set(ParamId::ChangeTime, static_cast<int32_t>(random() % 40));
            for (int k = 0; k <= static_cast<int>(action); ++k)
                SetRandom(f, random, static_cast<ParamId>(random() % (kParamCount - 1)), script);
        } else if (action == 3) {
            RequestStop(in);
            script += "stop ";
        } else if (action == 4 && in.play.stopping) {
            f.Start();
            script += "start ";
        }
    }

    const GrainEngine& e = in.engine;
    result.state = {e.loopPosition, e.loopIncrement, e.loopLength, e.loopJump, e.triggerPhase, e.triggerIncrement,
                    e.activeGrainCount, e.sampleCounter, e.controlCountdown, e.random};
    // A reused record keeps the steps and the right gain of its last grain where the new grain
    // has no use for them; renderers that reuse different records differ only there.
    for (const Grain* g = e.pool.head.next; g; g = g->next) {
        const bool attacking = g->attackPhase < kPhaseOne;
        result.state.insert(result.state.end(), {g->ampLeft, stereo ? g->ampRight : 0, g->increment, g->position,
                                                 g->remaining, g->decayLength, g->attackPhase,
                                                 attacking ? g->attackStep : 0, g->decayPhase,
                                                 g->decayLength > 0 ? g->decayStep : 0, g->age});
        result.state.push_back(static_cast<int64_t>(std::bit_cast<uint32_t>(g->glissStep)));
    }
    return result;
}

class RenderDifferential : public ::testing::TestWithParam<int> {};

TEST_P(RenderDifferential, RandomSessionsGiveTheModelsBytes) {
    for (int session = 0; session < kSessionsPerShard; ++session) {
        const auto seed = static_cast<uint32_t>(GetParam() * kSessionsPerShard + session);
        const SessionResult expected = PlaySession(seed, testing::ReferenceRenderFrames, 0);
        // Even seeds on the main thread only, odd ones cut into shares for three workers.
        const SessionResult got = PlaySession(seed, RenderFrames, seed % 2 ? 3 : 0);
        ASSERT_EQ(got.script, expected.script);
        ASSERT_EQ(got.samples, expected.samples) << "seed " << seed << ": " << expected.script;
        ASSERT_EQ(got.state, expected.state) << "seed " << seed << ": " << expected.script;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, RenderDifferential, ::testing::Range(0, kShards));

// Every instruction set the vector mix was built for and this processor runs gives the same
// bytes (the sessions above use the best one).
TEST(RenderDifferential, EveryVectorInstructionSetGivesTheModelsBytes) {
    const std::vector<int64_t> targets = VectorTargets();
    std::set<std::string> names;
    for (const int64_t target : targets) {
        UseVectorTarget(target);
        names.insert(VectorTargetName());
        for (uint32_t seed = 1000; seed < 1024; ++seed) {
            const SessionResult expected = PlaySession(seed, testing::ReferenceRenderFrames, 0);
            const SessionResult got = PlaySession(seed, RenderFrames, 0);
            ASSERT_EQ(got.samples, expected.samples) << VectorTargetName() << ", seed " << seed << ": " << expected.script;
            ASSERT_EQ(got.state, expected.state) << VectorTargetName() << ", seed " << seed << ": " << expected.script;
        }
    }
    UseVectorTarget(0);
    EXPECT_EQ(names.size(), targets.size()) << "a choice of instruction set did not take";
}

// Sounds at the ends of the interpolation's range: differences of 65535 on every frame, a
// sound of one frame (the longest phase step a sound can have, 2^28), lengths whose step
// divides the phase evenly or not at all, and neighbours that differ by exactly the phase step
// (2^28 / frames + channels / 2), so that every interpolation divides without remainder; each
// channel mode, with long grains and short ones, steady and gliding (on the shortest sounds the
// steepest glissandi carry the advance past the int32 range).
TEST(RenderDifferential, SoundsAtTheEndsOfTheInterpolationGiveTheModelsBytes) {
    struct Case {
        int frames;
        int channels;
        int select;
        bool stereo;
        int difference;  // between neighbouring frames; 0: the loudest steps, of both signs
    };
    const Case cases[] = {{1, 1, 1, true, 0},      {2, 1, 1, false, 0},     {3, 2, 3, true, 0},
                          {5, 2, 2, false, 0},     {7, 2, 3, false, 0},     {4096, 1, 0, true, 0},
                          {4000, 2, 1, true, 0},   {65536, 1, 1, true, 0},  {4102, 1, 1, true, 65440},
                          {4097, 2, 3, true, 65521}, {4097, 2, 2, false, 65521}};
    for (const Case& c : cases) {
        std::vector<int16_t> samples(static_cast<size_t>(c.frames) * c.channels);
        for (size_t k = 0; k < samples.size(); ++k) {
            const bool odd = (k / c.channels) % 2;
            if (c.difference == 0)
                samples[k] = (k / c.channels + k) % 2 ? 32767 : -32768;
            else
                samples[k] = static_cast<int16_t>(odd ? -32768 + c.difference : -32768);
        }
        for (const int gliss : {0, 2048, -1400}) {
        std::vector<int16_t> rendered[2];
        for (int which = 0; which < 2; ++which) {
            EngineFixture f(44100, c.stereo);
            Instrument& in = *f.instrument;
            testing::TempDir dir;
            const std::string path =
                dir.Write("s.wav", testing::PcmWav(samples, {.channels = static_cast<uint16_t>(c.channels), .rate = 44100}));
            ASSERT_EQ(LoadSoundfile(in.engine, in.outputFormat, in.platform, path), 1);
            in.engine.source.channelSelect = c.select;
            f.Set(ParamId::GrainFreq, 14000);
            f.Set(ParamId::GrainPitchRnd, 0);
            f.Set(ParamId::Gliss, gliss);
            const Renderer render = which == 0 ? testing::ReferenceRenderFrames : RenderFrames;
            f.Start();
            for (int buffer = 0; buffer < 12; ++buffer) {
                f.Set(ParamId::GrainLength, buffer % 2 ? 300 : 900);
                std::vector<int16_t> out(static_cast<size_t>(1500) * (c.stereo ? 2 : 1));
                render(in.engine, in.params, RenderRequest{out.data(), 1500, Shape(in.output), false});
                rendered[which].insert(rendered[which].end(), out.begin(), out.end());
            }
        }
        EXPECT_EQ(rendered[1], rendered[0])
            << c.frames << " frames of " << c.channels << " channels, select " << c.select << ", Gliss " << gliss;
        EXPECT_TRUE(std::any_of(rendered[1].begin(), rendered[1].end(), [](int16_t s) { return s != 0; }));
        }
    }
}

// The sessions above must reach what they claim: grains in every channel mode, long and short
// phase steps, soft stops. A shard whose sessions are all silent would compare nothing.
TEST(RenderDifferential, SessionsAreNotSilent) {
    int sounding = 0;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        const SessionResult r = PlaySession(seed, RenderFrames, 0);
        sounding += std::any_of(r.samples.begin(), r.samples.end(), [](int16_t s) { return s != 0; });
    }
    EXPECT_GT(sounding, 30);
}

}  // namespace
}  // namespace morsello
