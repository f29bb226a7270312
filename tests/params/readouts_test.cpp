// Readout texts of every parameter kind, at the defaults and at the edges of the sliders.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/instrument.h"
#include "params/readouts.h"
#include "support/fake_platform.h"

namespace morsello {
namespace {

// 8192 frames at 22050 Hz last about 0.3715 s, which is where the 0.372 in the expected texts
// comes from. The true flag marks the test tone, for which the rate sliders give no figure.
constexpr SourceFacts kTestTone{8192, 22050, true};
// A loaded sound of exactly 2 s, so loop figures can be checked by hand: a loop length of 1024 out
// of 4096 is 0.500 s.
constexpr SourceFacts kTwoSeconds{88200, 44100, false};
constexpr const char* kOneSecond = "  \u2022  parm chng time: 1.00 s";

struct ReadoutCase {
    ParamId id;
    // These go straight into the ramps' targets, without a glide, so the current values stay at
    // the defaults and a readout taken from them would fail the case.
    std::vector<std::pair<ParamId, int32_t>> targets;  // set before the readout; the rest default
    SourceFacts source;
    std::string value;
    // nullopt means the readout has no figure at all, which differs from an empty text: pane three
    // then keeps what it shows.
    std::optional<std::string> figure;
};

// Each case gets a fresh store, so targets set by one cannot leak into the next. A mismatch is
// reported with the parameter and its changed targets, since the failing line is the same for all
// cases.
void ExpectReadouts(const std::vector<ReadoutCase>& cases) {
    for (const ReadoutCase& c : cases) {
        ParameterStore store;
        InitParameterStore(store);
        std::string label = std::string(ParamName(c.id));
        for (const auto& [id, value] : c.targets) {
            store.ramps[Index(id)].target = value;
            label += " " + std::string(ParamName(id)) + "=" + std::to_string(value);
        }
        const ReadoutTexts texts = ComputeReadout(store, c.source, c.id);
        EXPECT_EQ(texts.value, c.value) << label;
        EXPECT_EQ(texts.figure, c.figure) << label;
        // Holds for each parameter passed here; ChangeTime itself fills this text and so needs its
        // own test.
        EXPECT_EQ(texts.changeTime, std::nullopt) << label;
    }
}

TEST(Readouts, DefaultsWithTheTestTone) {
    // The default length of 4097 is one step over the full 4096: 0.3715 s x 4097 / 4096 still
    // rounds to 0.372.
    const std::string loop = "Start: 0.000 s; Len: 0.372 s";
    // The default amplitude of 461 is 461 / 512 = 90.039 %. Attack and decay of 128 each add up to
    // 256, which is not yet an overlap, so nothing is taken off.
    const std::string amp = "A/D adj. amp: 90.039 %";
    ExpectReadouts({
        {ParamId::LoopStart, {}, kTestTone, loop, "Length/rate: 0.372 sec"},
        {ParamId::LoopLength, {}, kTestTone, loop, "Length/rate: 0.372 sec"},
        {ParamId::SfRate, {}, kTestTone, "1:1.0000", std::nullopt},
        {ParamId::SfRateScale, {}, kTestTone, "1:1.0000", std::nullopt},
        {ParamId::GrainFreq, {}, kTestTone, "20.001 per sec", "Density: 2.002"},
        {ParamId::GrainLength, {}, kTestTone, "0.1001 secs", "Density: 2.002"},
        {ParamId::GrainPitch, {}, kTestTone, "+0.000 semitones", std::nullopt},
        {ParamId::Gliss, {}, kTestTone, "+0.000 semitones", std::nullopt},
        {ParamId::Attack, {}, kTestTone, "50.00 %", amp},
        {ParamId::Decay, {}, kTestTone, "50.00 %", amp},
        {ParamId::OutputAmp, {}, kTestTone, "90.04 %", amp},
    });
    // These default to zero and have no figure, so one expected text serves them all.
    const ParamId percentKind[] = {
        ParamId::LoopStartRnd, ParamId::LoopLengthRnd, ParamId::SfRateAm,      ParamId::GrainFreqRnd,
        ParamId::GrainFreqAm,  ParamId::GrainLengthRnd, ParamId::GrainLengthAm, ParamId::GrainPitchRnd,
        ParamId::GrainPitchAm, ParamId::GlissRnd,      ParamId::GlissAm,       ParamId::AttackRnd,
        ParamId::DecayRnd,     ParamId::OutputAmpAm,   ParamId::PanRnd,        ParamId::PanRndAm,
    };
    for (ParamId id : percentKind) ExpectReadouts({{id, {}, kTestTone, "0.00 %", std::nullopt}});
}

// The rate is the slider value over 6000 - 11 x scale: the default scale of 174 gives 4086, hence
// 1:1.0000, and a scale of 0 gives 6000. The figure divides the loop's seconds by the size of the
// rate, so a reversed loop still reads positive. At rate 1 / 6000 the extra step in the default
// length shows: 2 s x 4097 / 4096 x 6000 = 12002.930. A rate of zero has no quotient and reads as
// locked.
TEST(Readouts, LoopAndRate) {
    ExpectReadouts({
        // A stopped loop read point; the rate slider says so only for a loaded sound.
        {ParamId::SfRate, {{ParamId::SfRate, 0}}, kTwoSeconds, "1:0.0000", "Loop locked"},
        {ParamId::SfRate, {{ParamId::SfRate, 0}}, kTestTone, "1:0.0000", std::nullopt},
        {ParamId::LoopStart, {{ParamId::SfRate, 0}}, kTestTone, "Start: 0.000 s; Len: 0.372 s", "Loop locked"},
        {ParamId::SfRate, {{ParamId::SfRate, -4086}}, kTwoSeconds, "1:-1.0000", "Length/rate: 2.000 sec"},
        {ParamId::SfRateScale, {{ParamId::SfRate, -4086}}, kTwoSeconds, "1:-1.0000", "Length/rate: 2.000 sec"},
        // The widest scale divides by 368.
        {ParamId::SfRate, {{ParamId::SfRate, 8192}, {ParamId::SfRateScale, 512}}, kTwoSeconds, "1:22.2609",
         "Length/rate: 0.090 sec"},
        {ParamId::SfRate, {{ParamId::SfRate, 1}, {ParamId::SfRateScale, 0}}, kTwoSeconds, "1:0.0002",
         "Length/rate: 12002.930 sec"},
        {ParamId::LoopLength, {{ParamId::LoopStart, 2048}, {ParamId::LoopLength, 1024}, {ParamId::SfRate, 2043}},
         kTwoSeconds, "Start: 1.000 s; Len: 0.500 s", "Length/rate: 1.000 sec"},
    });
}

// Density is grains per second times grain length in seconds, so at the defaults 20.001 x 0.1001 =
// 2.002. The length is 16 x (value / 4096) squared: 4096 gives 16 s and 13 gives about 0.00016 s.
TEST(Readouts, GrainRateAndLength) {
    const std::string density = "Density: ";
    auto freq = [](int32_t value, std::string text, std::string figure) {
        return ReadoutCase{ParamId::GrainFreq, {{ParamId::GrainFreq, value}}, kTestTone, std::move(text),
                           std::move(figure)};
    };
    // Below one grain per second the text turns into a period. The value 463 falls just under, so
    // it reads as a period of 1.000 sec although its tempo rounds to 59.99 bpm; 464 reads as a
    // rate. The tempo is 60 times the unrounded rate.
    ExpectReadouts({
        freq(901, "2.000 per sec (119.99 bpm)", "Density: 0.200"),
        freq(300, "1 per 1.559 sec (38.49 bpm)", "Density: 0.064"),
        freq(100, "1 per 4.734 sec", "Density: 0.021"),
        freq(2000, "4.772 per sec (286.30 bpm)", "Density: 0.478"),
        freq(16384, "2005.035 per sec", "Density: 200.730"),
        // Around one grain per second, and the two ends of the tempo span (0.332 < gps <= 5).
        freq(463, "1 per 1.000 sec (59.99 bpm)", "Density: 0.100"),
        freq(464, "1.002 per sec (60.13 bpm)", "Density: 0.100"),
        freq(156, "1 per 3.025 sec", "Density: 0.033"),
        freq(157, "1 per 3.005 sec (19.97 bpm)", "Density: 0.033"),
        freq(2083, "4.998 per sec (299.88 bpm)", "Density: 0.500"),
        freq(2084, "5.001 per sec", "Density: 0.501"),
        {ParamId::GrainLength, {{ParamId::GrainLength, 13}}, kTestTone, "0.0002 secs", "Density: 0.003"},
        {ParamId::GrainLength, {{ParamId::GrainLength, 4096}}, kTestTone, "16.0000 secs", "Density: 320.015"},
    });
}

// The sign of a pitch value gives the direction and its size the interval, so 6144 and -6144
// differ just in the word reverse. The low value 1000 reads as a plain rate instead of semitones,
// and zero reads as +0.000 semitones. Glissando is linear and signed, 2048 steps to 48 semitones,
// so -2051 gives -48.070.
TEST(Readouts, PitchAndGlissando) {
    auto pitch = [](int32_t value, std::string text) {
        return ReadoutCase{ParamId::GrainPitch, {{ParamId::GrainPitch, value}}, kTestTone, std::move(text),
                           std::nullopt};
    };
    ExpectReadouts({
        pitch(16384, "+60.000 semitones"),
        pitch(12288, "+24.000 semitones"),
        pitch(3000, "-16.768 semitones"),
        pitch(1000, "0.146 rate"),
        pitch(-1000, "0.146 rate, reverse"),
        pitch(-6144, "+0.000 semitones, reverse"),
        pitch(-16384, "+60.000 semitones, reverse"),
        pitch(0, "+0.000 semitones"),
        {ParamId::Gliss, {{ParamId::Gliss, 2048}}, kTestTone, "+48.000 semitones", std::nullopt},
        {ParamId::Gliss, {{ParamId::Gliss, -2051}}, kTestTone, "-48.070 semitones", std::nullopt},
    });
}

TEST(Readouts, EnvelopeAdjustsTheAmplitudeWhenAttackAndDecayOverlap) {
    ExpectReadouts({
        {ParamId::Attack, {{ParamId::Attack, 256}, {ParamId::Decay, 256}}, kTestTone, "100.00 %",
         "A/D adj. amp: 22.510 %"},
        {ParamId::Decay, {{ParamId::Attack, 200}, {ParamId::Decay, 200}}, kTestTone, "78.12 %",
         "A/D adj. amp: 52.054 %"},
        {ParamId::Attack, {{ParamId::Attack, 256}, {ParamId::Decay, 0}}, kTestTone, "100.00 %",
         "A/D adj. amp: 90.039 %"},
        {ParamId::OutputAmp, {{ParamId::OutputAmp, 1024}, {ParamId::Attack, 256}, {ParamId::Decay, 256}},
         kTestTone, "200.00 %", "A/D adj. amp: 50.000 %"},
    });
}

// The full scale differs by parameter: -512 is -100 % for SfRateAm, while 256 is already 100 % for
// PanRndAm. 255 of 256 stops short at 99.61 %.
TEST(Readouts, PercentSlidersAtTheirEnds) {
    ExpectReadouts({
        {ParamId::AttackRnd, {{ParamId::AttackRnd, 255}}, kTestTone, "99.61 %", std::nullopt},
        {ParamId::LoopStartRnd, {{ParamId::LoopStartRnd, -3}}, kTestTone, "-1.17 %", std::nullopt},
        {ParamId::SfRateAm, {{ParamId::SfRateAm, -512}}, kTestTone, "-100.00 %", std::nullopt},
        {ParamId::PanRndAm, {{ParamId::PanRndAm, 256}}, kTestTone, "100.00 %", std::nullopt},
    });
}

TEST(Readouts, ChangeTimeGoesBesideItsSliderAndEmptiesPaneTwo) {
    // Seconds are value / 64, rounded to two places: 1 is 0.015625 s and reads 0.02, and -2 keeps
    // its sign.
    const std::pair<int32_t, std::string> cases[] = {
        {64, kOneSecond},
        {4096, "  \u2022  parm chng time: 64.00 s"},
        {1, "  \u2022  parm chng time: 0.02 s"},
        {-2, "  \u2022  parm chng time: -0.03 s"},
    };
    for (const auto& [time, text] : cases) {
        ParameterStore store;
        InitParameterStore(store);
        store.ramps[Index(ParamId::ChangeTime)].target = time;
        const ReadoutTexts texts = ComputeReadout(store, kTestTone, ParamId::ChangeTime);
        EXPECT_EQ(texts.changeTime, text) << time;
        EXPECT_EQ(texts.value, "") << time;
        EXPECT_EQ(texts.figure, std::nullopt) << time;
        EXPECT_EQ(ChangeTimeText(time), text);
    }
}

TEST(Readouts, ReadTargetsNotCurrentValues) {
    ParameterStore store;
    InitParameterStore(store);
    // This starts a one-second glide, and no tick follows, so the current value is still 461,
    // which would read 90.04 %.
    SetFromSlider(store, ParamId::OutputAmp, 512, RampClock{44100, 0});
    EXPECT_EQ(ComputeReadout(store, kTestTone, ParamId::OutputAmp).value, "100.00 %");
}

struct ShownReadouts : ::testing::Test {
    // Declared before the instrument so that it is destroyed after it, as the instrument holds the
    // seam made from this fake.
    testing::FakePlatform fake;
    std::unique_ptr<Instrument> instrument = std::make_unique<Instrument>();

    ShownReadouts() {
        InitInstrument(*instrument);
        instrument->platform = fake.Seam();
    }
};

// The first call puts the density in pane three; the second has no figure and so replaces just the
// value pane.
TEST_F(ShownReadouts, APercentReadoutLeavesTheDensityInPaneThree) {
    ShowReadout(*instrument, ParamId::GrainFreq);
    ShowReadout(*instrument, ParamId::GrainLengthRnd);
    EXPECT_EQ(fake.statusText[kValuePane], "0.00 %");
    EXPECT_EQ(fake.statusText[kFigurePane], "Density: 2.002");
    EXPECT_FALSE(fake.controlText.contains(kChangeTimeControl));
}

TEST_F(ShownReadouts, TheInstrumentsSourceDecidesTheRateFigure) {
    // A marker text tells a pane that was left alone from one that was written with an empty text.
    fake.statusText[kFigurePane] = "before";
    ShowReadout(*instrument, ParamId::SfRate);
    EXPECT_EQ(fake.statusText[kValuePane], "1:1.0000");
    EXPECT_EQ(fake.statusText[kFigurePane], "before") << "the test tone leaves pane 3 alone";

    instrument->engine.source.samples = nullptr;  // any other sound than the test tone
    // 88200 frames at 44100 Hz are 2 s, and at the default rate of 1 the figure equals the loop
    // length.
    instrument->engine.source.frames = 88200;
    instrument->engine.source.format.samplesPerSecond = 44100;
    ShowReadout(*instrument, ParamId::SfRate);
    EXPECT_EQ(fake.statusText[kFigurePane], "Length/rate: 2.000 sec");
}

TEST_F(ShownReadouts, ChangeTime) {
    // Both panes start filled, to show that the value pane is actively emptied while the figure
    // pane is not touched.
    fake.statusText[kValuePane] = "1:1.0000";
    fake.statusText[kFigurePane] = "Density: 2.002";
    ShowReadout(*instrument, ParamId::ChangeTime);
    EXPECT_EQ(fake.controlText[kChangeTimeControl], kOneSecond);
    EXPECT_EQ(fake.statusText[kValuePane], "");
    EXPECT_EQ(fake.statusText[kFigurePane], "Density: 2.002");
}

}  // namespace
}  // namespace morsello
