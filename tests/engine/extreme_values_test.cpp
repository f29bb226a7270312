// Every parameter at the ends of what a slider or a limited bank value can hold (min-3 .. max+1),
// alone and with every other at its extremes, and at random values in that span, recalled as a
// patch and rendered through the whole engine with mono and stereo output, on the test tone and on
// small loaded sounds. Under the sanitizer build any overflow, division by zero or read outside a
// table ends the test; the checks below catch what a build without it would get wrong.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "output/playback.h"
#include "params/readouts.h"
#include "patches/bank_controls.h"
#include "patches/banks.h"
#include "patches/patch_slots.h"
#include "soundfile/wav_reader.h"
#include "support/engine_fixture.h"
#include "support/wav_files.h"

namespace morsello {
namespace {

using testing::EngineFixture;
using testing::TempDir;
using Values = std::array<int32_t, kParamCount>;

// The span a stored value is limited to: a page step reaches three below the minimum, and the
// LoopLength default lies one above the maximum.
int32_t Lowest(int i) { return SliderTable[i].min - 3; }
int32_t Highest(int i) { return SliderTable[i].max + 1; }

struct Output {
    int32_t rate;
    bool stereo;
};

// Half a loud square wave, half silence: the loudness table runs from 0 to 32767.
std::vector<int16_t> LoudThenSilent(int frames) {
    std::vector<int16_t> samples(frames, 0);
    for (int i = 0; i < frames / 2; ++i) samples[i] = (i / 20) % 2 ? 30000 : -30000;
    return samples;
}

// Two channels that differ, long enough for a measured loudness table.
std::vector<int16_t> StereoRamp(int frames) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<int16_t>((i * 97) % 65536 - 32768));
        samples.push_back(static_cast<int16_t>(i % 200 < 100 ? 32767 : -32768));
    }
    return samples;
}

struct Source {
    const char* name;
    std::vector<int16_t> samples;  // empty: the test tone
    testing::FormatFields format;
};

const std::vector<Source>& Sources() {
    static const std::vector<Source> sources = {
        {"test tone", {}, {}},
        {"loud then silent, mono 8000", LoudThenSilent(3000), {.channels = 1, .rate = 8000}},
        {"stereo 44100", StereoRamp(2500), {.channels = 2, .rate = 44100}},
        {"60 frames, no loudness table", LoudThenSilent(60), {.channels = 1, .rate = 48000}},
    };
    return sources;
}

struct Case {
    int source;
    Output output;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* const kSourceNames[] = {"TestTone", "LoudThenSilent", "Stereo", "Tiny"};
    return std::string(kSourceNames[info.param.source]) + "_" + std::to_string(info.param.output.rate) +
           (info.param.output.stereo ? "_Stereo" : "_Mono");
}

class ExtremeValues : public ::testing::TestWithParam<Case> {
protected:
    // A fresh instrument with the case's source and output, not yet playing.
    EngineFixture Fresh() {
        EngineFixture f(GetParam().output.rate, GetParam().output.stereo);
        f.instrument->output.bufferFrames = kBufferFrames;
        const Source& source = Sources()[GetParam().source];
        if (!source.samples.empty()) {
            const std::string path = dir.Write("source.wav", testing::PcmWav(source.samples, source.format));
            Instrument& in = *f.instrument;
            EXPECT_EQ(LoadSoundfile(in.engine, in.outputFormat, in.platform, path), 1) << source.name;
        }
        return f;
    }

    // Recalls the values as a stored patch, as a bank slot click does, and sets the change time
    // from its slider.
    static void Recall(EngineFixture& f, const Values& values) {
        Instrument& in = *f.instrument;
        SetFromSlider(in.params, ParamId::ChangeTime, values[Index(ParamId::ChangeTime)], Clock(in));
        PatchRecord& patch = SlotPatch(in.banks, 0, 1);
        patch.values = values;
        patch.flags = kPatchStored;
        ASSERT_EQ(RecallPatch(in, 0, 1), kTextRecalledPatch);
    }

    // A few buffers; the active list must agree with the count after each.
    static void Play(EngineFixture& f, int buffers, const char* what) {
        std::vector<int16_t> out(static_cast<size_t>(kBufferFrames) * (f.instrument->output.stereo ? 2 : 1));
        for (int k = 0; k < buffers; ++k) {
            RenderOutputBuffer(*f.instrument, out.data());
            ASSERT_EQ(f.ActiveGrains(), f.engine().activeGrainCount) << what;
        }
    }

    // Every readout has a text, and the slider position of each value maps back to it.
    static void CheckReadoutsAndPositions(EngineFixture& f, const char* what) {
        const GrainEngine& engine = f.engine();
        const SourceFacts facts = FactsOf(engine.source, engine.tables);
        for (int i = 0; i < kParamCount; ++i) {
            const auto id = static_cast<ParamId>(i);
            const ReadoutTexts texts = ComputeReadout(f.params(), facts, id);
            ASSERT_EQ(texts.value.empty(), id == ParamId::ChangeTime) << what << ", " << ParamName(id);
            const int32_t value = Target(f.params(), id);
            ASSERT_EQ(ValueFromPosition(id, ValueFromPosition(id, value)), value) << what << ", " << ParamName(id);
        }
    }

    static constexpr int32_t kBufferFrames = 512;
    TempDir dir;
};

// Each parameter at min-3, min, max and max+1 while all others sit at their default, all at
// min-3, or all at max+1.
TEST_P(ExtremeValues, EveryParameterAtEachEndOfItsSpan) {
    Values defaults{};
    Values lows{};
    Values highs{};
    for (int i = 0; i < kParamCount; ++i) {
        defaults[i] = DefaultValue(static_cast<ParamId>(i));
        lows[i] = Lowest(i);
        highs[i] = Highest(i);
    }
    struct Others {
        const char* name;
        const Values& values;
    };
    for (const Others others : {Others{"others at default", defaults}, Others{"others at min-3", lows},
                                Others{"others at max+1", highs}}) {
        for (int i = 0; i < kParamCount; ++i) {
            const SliderSpec& row = SliderTable[i];
            for (const int32_t value : {Lowest(i), row.min, row.max, Highest(i)}) {
                const std::string what = std::string(ParamName(static_cast<ParamId>(i))) + "=" +
                                         std::to_string(value) + ", " + others.name;
                EngineFixture f = Fresh();
                Values values = others.values;
                values[i] = value;
                Recall(f, values);
                f.Start();
                Play(f, 3, what.c_str());
                CheckReadoutsAndPositions(f, what.c_str());
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Random values anywhere in the span, then glides to other random values over random change
// times (0 and below included) while playing, and a soft stop: the engine reads every value a
// glide passes through.
TEST_P(ExtremeValues, RandomValuesAndGlidesBetweenThem) {
    std::mt19937 generator(20261224u + static_cast<uint32_t>(GetParam().source));
    const auto randomValues = [&generator] {
        Values values{};
        for (int i = 0; i < kParamCount; ++i)
            values[i] = std::uniform_int_distribution<int32_t>(Lowest(i), Highest(i))(generator);
        return values;
    };
    for (int round = 0; round < 40; ++round) {
        const std::string what = "round " + std::to_string(round);
        EngineFixture f = Fresh();
        Recall(f, randomValues());
        f.Start();
        Play(f, 2, what.c_str());
        Values next = randomValues();
        next[Index(ParamId::ChangeTime)] = std::uniform_int_distribution<int32_t>(-2, 8)(generator);
        Recall(f, next);
        Play(f, 3, what.c_str());
        RequestStop(*f.instrument);
        Play(f, 2, what.c_str());
        CheckReadoutsAndPositions(f, what.c_str());
        if (HasFatalFailure()) return;
    }
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (int source = 0; source < static_cast<int>(Sources().size()); ++source)
        for (const Output output : {Output{8000, false}, Output{8000, true}, Output{48000, false}, Output{48000, true}})
            cases.push_back({source, output});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SourcesAndOutputs, ExtremeValues, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace morsello
