// Slider geometry, scroll steps, the Shift reset, help texts and slider moves made for others.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/instrument.h"
#include "params/readouts.h"
#include "params/slider_logic.h"
#include "support/fake_platform.h"

namespace morsello {
namespace {

// Position and value run in opposite directions: value = minimum + row maximum - position, so the
// top of a slider gives its largest value. ChangeTime starts at position 4033, which is 1 + 4096 -
// 4033 = 64. The scroll maximum is the row maximum plus three, and with a page of five the thumb
// stops at maximum - page + 1, for LoopStart at 4099 - 5 + 1 = 4095.
TEST(SliderGeometry, RangeIsTheRowWithThreeMorePositionsAndAPageOfFive) {
    struct Case { ParamId id; SliderGeometry geometry; int32_t lowestThumb; };
    const Case cases[] = {
        {ParamId::LoopStart, {0, 4099, 5, 4096}, 4095},
        {ParamId::LoopLength, {1, 4099, 5, 0}, 4095},
        {ParamId::SfRate, {-8192, 8195, 5, -4086}, 8191},
        {ParamId::AttackRnd, {0, 258, 5, 255}, 254},
        {ParamId::ChangeTime, {1, 4099, 5, 4033}, 4095},
    };
    for (const Case& c : cases) {
        const SliderGeometry g = InitialSliderGeometry(c.id);
        EXPECT_EQ(g.minimum, c.geometry.minimum) << ParamName(c.id);
        EXPECT_EQ(g.maximum, c.geometry.maximum) << ParamName(c.id);
        EXPECT_EQ(g.page, c.geometry.page) << ParamName(c.id);
        EXPECT_EQ(g.position, c.geometry.position) << ParamName(c.id);
        // Limiting a position for drawing works at both ends: the scroll maximum lands on the
        // lowest thumb point, that point stays where it is, and one less than the minimum comes
        // back to the minimum.
        EXPECT_EQ(DrawnPosition(g, g.maximum), c.lowestThumb) << ParamName(c.id);
        EXPECT_EQ(DrawnPosition(g, c.lowestThumb), c.lowestThumb) << ParamName(c.id);
        EXPECT_EQ(DrawnPosition(g, g.minimum - 1), g.minimum) << ParamName(c.id);
    }
    // The default loop length lies above the top of its slider and is drawn there.
    const SliderGeometry length = InitialSliderGeometry(ParamId::LoopLength);
    // The default 4097 is one above the row maximum, so its position is 1 + 4096 - 4097 = 0, one
    // less than this slider's minimum of 1.
    EXPECT_EQ(DrawnPosition(length, length.position), 1);
}

// An id is 1500 plus the parameter's index, which gives 1500 to 1527 for the 28 parameters. The
// ids just outside that range map to no parameter.
TEST(SliderGeometry, ControlIds) {
    EXPECT_EQ(SliderControlId(ParamId::LoopStart), 1500);
    EXPECT_EQ(SliderControlId(ParamId::ChangeTime), 1527);
    EXPECT_EQ(SliderParam(1513), ParamId::GrainPitch);
    EXPECT_EQ(SliderParam(1499), std::nullopt);
    EXPECT_EQ(SliderParam(1528), std::nullopt);
}

// Sends scroll messages to an instrument wired to a fake platform that records what is drawn and
// shown. The fake is declared first, so it is destroyed last and outlives the instrument that uses
// it.
struct Sliders : ::testing::Test {
    testing::FakePlatform fake;
    std::unique_ptr<Instrument> instrument = std::make_unique<Instrument>();

    Sliders() {
        InitInstrument(*instrument);
        instrument->platform = fake.Seam();
        // The rate converts the change time into frames when a move starts a glide.
        instrument->output.rate = 44100;
    }

    int Scroll(ParamId id, ScrollCode code, int32_t position, int16_t thumb = 0) {
        return OnSliderScroll(*instrument, SliderControlId(id), code, position, thumb);
    }
    int32_t TargetOf(ParamId id) const { return Target(instrument->params, id); }
    // Looks the id up without adding it, so asking about an untouched slider does not create its
    // entry. Drawn uses the index operator, which adds an entry of 0 for a slider that was not
    // written.
    bool SliderWritten(ParamId id) const { return fake.sliderPosition.contains(SliderControlId(id)); }
    int32_t Drawn(ParamId id) { return fake.sliderPosition[SliderControlId(id)]; }
};

// The value comes from the new position limited to 0 to 259, the drawing from that position
// limited again to 0 to 255. PageDown from 252 shows the difference: position 257 gives the value
// 256 - 257 = -1, while the thumb is drawn at 255.
TEST_F(Sliders, MovingCodesAndTheEndsOfTheRange) {
    // LoopStartRnd: min 0, max 256, scroll maximum 259, thumb 0..255.
    struct Case { ScrollCode code; int32_t from; int16_t thumb; int32_t value; int32_t drawn; };
    const Case cases[] = {
        {ScrollCode::LineUp, 0, 0, 256, 0},       // min - 1 clamped to min: the top gives max
        {ScrollCode::LineUp, 100, 0, 157, 99},
        {ScrollCode::LineDown, 100, 0, 155, 101},
        {ScrollCode::LineDown, 255, 0, 0, 255},   // one past the lowest thumb point: min
        {ScrollCode::PageUp, 100, 0, 161, 95},
        {ScrollCode::PageUp, 3, 0, 256, 0},
        {ScrollCode::PageDown, 100, 0, 151, 105},
        {ScrollCode::PageDown, 252, 0, -1, 255},  // past the bottom, thumb stays at its lowest point
        {ScrollCode::PageDown, 254, 0, -3, 255},
        {ScrollCode::PageDown, 255, 0, -3, 255},  // clamped to the scroll maximum
        {ScrollCode::ThumbTrack, 0, 255, 1, 255},  // dragging reaches min + 1 at most
        {ScrollCode::ThumbTrack, 200, 0, 256, 0},
        {ScrollCode::ThumbTrack, 0, -20, 256, 0},
    };
    for (const Case& c : cases) {
        const int result = Scroll(ParamId::LoopStartRnd, c.code, c.from, c.thumb);
        const std::string label = "code " + std::to_string(static_cast<int>(c.code)) + " from " +
                                  std::to_string(c.from);
        EXPECT_EQ(result, 0) << label;
        EXPECT_EQ(TargetOf(ParamId::LoopStartRnd), c.value) << label;
        EXPECT_EQ(Drawn(ParamId::LoopStartRnd), c.drawn) << label;
    }
}

// Both ranges are symmetrical around 0, so the value is the negated position. Read as unsigned,
// the 16 bits of -8192 would be 57344 and put the slider at its bottom instead of its top.
TEST_F(Sliders, ThumbTrackReadsASigned16BitPosition) {
    EXPECT_EQ(Scroll(ParamId::SfRate, ScrollCode::ThumbTrack, 0, -8192), 0);
    EXPECT_EQ(TargetOf(ParamId::SfRate), 8192);
    EXPECT_EQ(Drawn(ParamId::SfRate), -8192);
    EXPECT_EQ(Scroll(ParamId::GrainPitch, ScrollCode::ThumbTrack, 0, 16383), 0);
    EXPECT_EQ(TargetOf(ParamId::GrainPitch), -16383);
}

TEST_F(Sliders, CodesThatDoNotMoveChangeNothing) {
    const ScrollCode ignored[] = {ScrollCode::ThumbPosition, ScrollCode::Top, ScrollCode::Bottom,
                                  ScrollCode::Count, static_cast<ScrollCode>(12)};
    // Shift is tried as well because its reset belongs to the moving codes. The codes listed here
    // have to return 1 and keep the default of 6062 in both states.
    for (bool shift : {false, true}) {
        fake.keys[Key::Shift] = shift;
        for (ScrollCode code : ignored) {
            EXPECT_EQ(Scroll(ParamId::GrainFreq, code, 100, 100), 1);
            EXPECT_EQ(TargetOf(ParamId::GrainFreq), 6062);
        }
    }
    EXPECT_FALSE(SliderWritten(ParamId::GrainFreq));
    EXPECT_TRUE(fake.statusText.empty());
}

TEST_F(Sliders, ShiftPutsTheSliderOnItsDefaultWhateverTheCode) {
    fake.keys[Key::Shift] = true;
    const ScrollCode moving[] = {ScrollCode::LineUp, ScrollCode::LineDown, ScrollCode::PageUp,
                                 ScrollCode::PageDown, ScrollCode::ThumbTrack};
    for (ScrollCode code : moving) {
        // Both parameters are moved off their defaults first, so the reset has something to
        // change. Neither position 2000 nor thumb 17 may influence the result.
        SetFromSlider(instrument->params, ParamId::LoopStart, 1000, Clock(*instrument));
        SetFromSlider(instrument->params, ParamId::LoopLength, 1000, Clock(*instrument));
        EXPECT_EQ(Scroll(ParamId::LoopStart, code, 2000, 17), 0);
        EXPECT_EQ(Scroll(ParamId::LoopLength, code, 2000, 17), 0);
        EXPECT_EQ(TargetOf(ParamId::LoopStart), 0);
        EXPECT_EQ(Drawn(ParamId::LoopStart), 4095);
        EXPECT_EQ(TargetOf(ParamId::LoopLength), 4097);  // position 0, drawn at the top
        EXPECT_EQ(Drawn(ParamId::LoopLength), 1);
    }
}

TEST_F(Sliders, AShiftClickOnTheChangeTimeSliderSetsOneSecondAtOnce) {
    EXPECT_EQ(Scroll(ParamId::ChangeTime, ScrollCode::ThumbTrack, 0, 4001), 0);
    // Position 4001 gives 1 + 4096 - 4001 = 96, counted in 1/64 second, hence 1.50 s in the label.
    EXPECT_EQ(TargetOf(ParamId::ChangeTime), 96);
    EXPECT_EQ(fake.controlText[kChangeTimeControl], "  \u2022  parm chng time: 1.50 s");

    // Stands for the readout of an earlier move. The change time is shown in its own label, so its
    // move has to empty this pane.
    fake.statusText[kValuePane] = "90.04 %";
    fake.keys[Key::Shift] = true;
    EXPECT_EQ(Scroll(ParamId::ChangeTime, ScrollCode::PageUp, 100), 0);
    const Ramp& time = instrument->params.ramps[Index(ParamId::ChangeTime)];
    EXPECT_EQ(time.target, 64);
    EXPECT_EQ(time.current, 64.0f) << "no glide for the change time";
    EXPECT_EQ(Drawn(ParamId::ChangeTime), 4033);
    EXPECT_EQ(fake.controlText[kChangeTimeControl], "  \u2022  parm chng time: 1.00 s");
    EXPECT_EQ(fake.statusText[kValuePane], "");
}

TEST_F(Sliders, AMoveGlidesOverTheChangeTimeFromTheEnginesFrameCount) {
    Scroll(ParamId::ChangeTime, ScrollCode::ThumbTrack, 0, 4001);  // 96/64 s
    // The end of a glide is counted from this frame, and a value other than 0 shows that it enters
    // the sum.
    instrument->engine.sampleCounter = 1000;
    Scroll(ParamId::OutputAmp, ScrollCode::LineUp, 563);
    const Ramp& amp = instrument->params.ramps[Index(ParamId::OutputAmp)];
    EXPECT_EQ(amp.target, 462);
    // 44100 * 96 / 64 is 66150 frames, so the glide ends at frame 67150. The multiplication has to
    // come first, because 96 / 64 is 1 in integer arithmetic.
    EXPECT_EQ(amp.endSample, 1000 + 44100 * 96 / 64);
}

TEST_F(Sliders, AMoveShowsItsReadout) {
    // The position is written as minimum + maximum - value, here for the value 901.
    EXPECT_EQ(Scroll(ParamId::GrainFreq, ScrollCode::ThumbTrack, 0, 25 + 16384 - 901), 0);
    EXPECT_EQ(fake.statusText[kValuePane], "2.000 per sec (119.99 bpm)");
    EXPECT_EQ(fake.statusText[kFigurePane], "Density: 0.200");
    // A page down from 254 reaches position 259 and the value -3. The readout keeps the sign, -3 /
    // 256 = -1.17 %, instead of stopping at zero.
    Scroll(ParamId::GrainFreqRnd, ScrollCode::PageDown, 254);
    EXPECT_EQ(fake.statusText[kValuePane], "-1.17 %");
    EXPECT_EQ(fake.statusText[kFigurePane], "Density: 0.200");
    EXPECT_FALSE(fake.statusText.contains(kMessagePane));
}

TEST_F(Sliders, TheEndOfAGestureShowsTheHelpTextOnly) {
    // Shift is held to show that the end of a gesture does not reset the slider. LoopStart already
    // has its default, so the proof is that no slider position gets written.
    fake.keys[Key::Shift] = true;
    EXPECT_EQ(Scroll(ParamId::LoopStart, ScrollCode::EndScroll, 100), 1);
    EXPECT_EQ(fake.statusText[kMessagePane], "Set starting position for the currently used part of sound file");
    EXPECT_EQ(OnSliderScroll(*instrument, 1527, ScrollCode::EndScroll, 100), 1);
    EXPECT_EQ(fake.statusText[kMessagePane],
              "Sets the time it will take for scroll value changes to take full effect");
    EXPECT_EQ(OnSliderScroll(*instrument, 1510, ScrollCode::EndScroll, 100), 1);
    EXPECT_EQ(fake.statusText[kMessagePane], "Grain length");

    EXPECT_EQ(TargetOf(ParamId::LoopStart), 0);
    EXPECT_TRUE(fake.sliderPosition.empty());
    EXPECT_FALSE(fake.statusText.contains(kValuePane));
    EXPECT_FALSE(fake.controlText.contains(kChangeTimeControl));
}

TEST_F(Sliders, ScrollsFromOtherControlsAreIgnored) {
    EXPECT_EQ(OnSliderScroll(*instrument, 1528, ScrollCode::LineDown, 10), 1);
    EXPECT_EQ(OnSliderScroll(*instrument, 1499, ScrollCode::EndScroll, 10), 1);
    EXPECT_TRUE(fake.sliderPosition.empty());
    EXPECT_TRUE(fake.statusText.empty());
}

TEST_F(Sliders, MIDIMovesTheSliderOnlyOnScreen) {
    // Message numbers start at 2524 in parameter order, so 2524 + 13 draws control 1513. The
    // target keeps its default of 6144, as this path has no access to the instrument's parameters.
    OnMidiSliderMessage(instrument->platform, 2524 + 13, 100);
    EXPECT_EQ(fake.sliderPosition[1513], 100);
    EXPECT_EQ(TargetOf(ParamId::GrainPitch), 6144);
    OnMidiSliderMessage(instrument->platform, 2524 + 2, 4099);  // drawn at the lowest thumb point
    EXPECT_EQ(fake.sliderPosition[1502], 4095);
    // 2552 is 2524 + 28, one past the last parameter, and 2523 is one before the first. Neither
    // may add a third entry to the drawn positions.
    OnMidiSliderMessage(instrument->platform, 2552, 7);  // names no slider
    OnMidiSliderMessage(instrument->platform, 2523, 7);
    EXPECT_EQ(fake.sliderPosition.size(), 2u);
    EXPECT_TRUE(fake.statusText.empty());
    EXPECT_TRUE(fake.controlText.empty());

    MoveSlider(instrument->platform, ParamId::LoopLength, 0);  // patch recall of the default 4097
    EXPECT_EQ(fake.sliderPosition[1502], 1);
}

}  // namespace
}  // namespace morsello
