// The response rules one by one: the NoteResponse word, the pitch of a key with the bend, the
// source values and spans of the expression entries, controllers, program changes and the fatal
// error of an entry without a parameter.
#include "midi/midi_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/window_messages.h"
#include "midi/midi_fixture.h"
#include "midi/response_tables.h"

namespace morsello {
namespace {

using testing::MidiRig;

// An expression entry: source row, parameter row, From and To percent.
uint32_t Expression(uint32_t sourceRow, uint32_t paramRow, uint32_t from, uint32_t to) {
    return ResponseSources[sourceRow].bits + sourceRow * 0x10000000u + paramRow * 0x10000u + from * 256u + to;
}

constexpr uint32_t kVelocityRow = 1;
constexpr uint32_t kAftertouchRow = 3;
constexpr uint32_t kPitchbendRow = 4;
constexpr uint32_t kNotePbendRow = 5;
constexpr uint32_t kSfRateRow = 1;
constexpr uint32_t kGrainFreqRow = 3;
constexpr uint32_t kGlissRow = 7;
constexpr uint32_t kOutputAmpRow = 12;

TEST(NoteResponse, DecodesIntoTheFieldsAndEncodesBack) {
    struct Case {
        uint32_t word;
        int32_t noteToPitch, stopMode, resetNew, resetTied, program, bendRange;
        uint32_t encoded;
    };
    const std::vector<Case> cases = {
        {1837, 1, 4, 8, 0, 32, 7, 1837},
        {0, 0, 4, 0, 0, 0, 0, 4},        // neither stop bit: note off
        {2, 0, 2, 0, 0, 0, 0, 2},
        {3, 1, 4, 0, 0, 0, 0, 5},        // note to pitch always stops at the note off
        {6, 0, 2, 0, 0, 0, 0, 2},        // both stop bits: bit 1 decides
        {0x1F00 + 24, 0, 4, 8, 16, 0, 24, 24 * 256 + 4 + 8 + 16},  // bend 31 is limited to 24
        {0x1800, 0, 4, 0, 0, 0, 24, 24 * 256 + 4},
        {0xFFFFFFFF, 1, 4, 8, 16, 32, 24, 24 * 256 + 32 + 1 + 4 + 16 + 8},  // unused bits are dropped
    };
    for (const Case& c : cases) {
        MidiSettings settings;
        settings.response[0] = c.word;
        DecodeNoteResponse(settings);
        EXPECT_EQ(settings.noteToPitch, c.noteToPitch) << c.word;
        EXPECT_EQ(settings.stopMode, c.stopMode) << c.word;
        EXPECT_EQ(settings.resetOnNewNote, c.resetNew) << c.word;
        EXPECT_EQ(settings.resetOnTiedNote, c.resetTied) << c.word;
        EXPECT_EQ(settings.programChange, c.program) << c.word;
        EXPECT_EQ(settings.bendRange, c.bendRange) << c.word;
        EXPECT_EQ(EncodeNoteResponse(settings), c.encoded) << c.word;
    }
}

TEST(MIDInotePitch, KeysFollowTheOctavesAndTheEndsAreHeld) {
    EXPECT_EQ(MIDInotePitch[60], 6144);
    EXPECT_EQ(MIDInotePitch[72], 9830);
    EXPECT_EQ(MIDInotePitch[48], 3511);
    EXPECT_EQ(MIDInotePitch[0], 1293);
    EXPECT_EQ(MIDInotePitch[119], 16307);
    for (int key = 1; key < kMidiKeys; ++key) EXPECT_GE(MIDInotePitch[key], MIDInotePitch[key - 1]) << key;
    for (int key = 120; key < kMidiKeys; ++key) EXPECT_EQ(MIDInotePitch[key], 16384) << key;
    EXPECT_EQ(NotePitch(-1), 1293);
    EXPECT_EQ(NotePitch(200), 16384);
}

TEST(MapMIDIpitch, TheBendMovesThePitchByItsShareOfTheRange) {
    struct Case {
        int32_t range, key;
        uint32_t lsb, msb;
        int32_t pitch;
    };
    const std::vector<Case> cases = {
        {7, 60, 0, 64, 6144},     // centre
        {7, 60, 0, 127, 8490},    // full up: key 67
        {7, 60, 0, 0, 4274},      // full down: key 53
        {7, 60, 0, 95, 7317},     // bend 8192: half way up
        {7, 60, 127, 63, 6130},   // bend -129: -14.7 truncates toward zero
        {7, 60, 1, 64, 6144},     // bend 1: less than a unit
        {24, 60, 0, 127, 12288},  // two octaves up
        {1, 60, 127, 127, 6522},  // the top goes a little past key 61 (6520)
        {12, 118, 0, 127, 16384}, // above the keyboard the last key is the upper end
        {7, 3, 0, 0, 1293},       // below it the first key is the lower end
        {7, 3, 0, 32, 1347 - 27}, // half way down from key 3
        {0, 60, 0, 127, 6144},    // no bend range: the bend does nothing
    };
    for (const Case& c : cases) {
        MidiRig f;
        f.NoteResponse(kNoteToPitch + kStopAtNoteOff + static_cast<uint32_t>(c.range) * 256);
        f.NoteOn(static_cast<uint32_t>(c.key));
        f.Bend(c.lsb, c.msb);
        EXPECT_EQ(f.Target(ParamId::GrainPitch), c.pitch) << "range " << c.range << ", key " << c.key << ", bend "
                                                          << c.lsb << "," << c.msb;
    }
}

TEST(MapMIDIpitch, GlidesInTheFixedPitchTimeKeepsTheDirectionAndMovesItsSlider) {
    // Without the Play toggle, so the ramp is seen before the start renders.
    MidiRig f;
    f.Handle(0x90, 72, 100);
    EXPECT_EQ(f.Target(ParamId::GrainPitch), 9830);
    EXPECT_EQ(f.RampFrames(ParamId::GrainPitch), 220);  // 0.64 in single precision at 22050 Hz
    EXPECT_EQ(f.Posted(kFirstMidiSliderMessage + 13), std::vector<intptr_t>{-9830});

    MidiRig backwards;
    SetFromSlider(backwards.in().params, ParamId::GrainPitch, -100, Clock(backwards.in()));
    backwards.Handle(0x90, 60, 100);
    EXPECT_EQ(backwards.Target(ParamId::GrainPitch), -6144);
    EXPECT_EQ(backwards.Posted(kFirstMidiSliderMessage + 13), std::vector<intptr_t>{6144});

    for (const int32_t rate : {44100, 48000}) {
        OutputConfig config = testing::MidiRing();
        config.rate = rate;
        MidiRig r(config);
        r.Handle(0x90, 60, 100);
        EXPECT_EQ(r.RampFrames(ParamId::GrainPitch), rate == 44100 ? 440 : 479) << rate;
    }
}

TEST(MapMIDIpitch, ABendWithNoNoteStartsFromThePresentPitch) {
    MidiRig f;
    f.NoteResponse(kNoteToPitch + kStopAtNoteOff + 7 * 256);
    // The present value is the current one, its sign dropped; the interval is keys 0 to 6.
    f.in().params.ramps[Index(ParamId::GrainPitch)].current = -5000.7f;
    f.Bend(0, 127);
    EXPECT_EQ(f.Target(ParamId::GrainPitch), 5000 + (1404 - 1293));
    f.Bend(0, 0);
    EXPECT_EQ(f.Target(ParamId::GrainPitch), 5000 - 0);  // down from entry 0 to entry 0
}

TEST(ResponseSourceValue, EachSourceGivesItsValueLimitedTo128) {
    struct Case {
        uint32_t mask;
        int32_t note, velocity, pressure, bend;
        int32_t v;
    };
    const std::vector<Case> cases = {
        {kVelocitySource, 60, 128, 0, 0, 128},
        {kVelocitySource, 60, -1, 0, 0, 0},
        {kPressureSource, 60, 100, 66, 0, 66},
        {kVelocitySource | kPressureSource, 60, 128, 128, 0, 128},
        {kBendSource, 60, 0, 0, 0, 64},
        {kBendSource, 60, 0, 0, -16384, 0},
        {kBendSource, 60, 0, 0, 16511, 128},
        {kBendSource, 60, 0, 0, -129, 63},  // arithmetic shift: one step below the centre
        {kBendSource, kNoNote, 0, 0, 8192, 96},
        {kNoteValueSource | kBendSource, 60, 0, 0, 0, 60},
        {kNoteValueSource | kBendSource, 60, 0, 0, 16384, 127},
        {kNoteValueSource | kBendSource, 60, 0, 0, 16511, 127},
        {kNoteValueSource | kBendSource, 60, 0, 0, -16384, 0},
        {kNoteValueSource | kBendSource, 60, 0, 0, 8192, 93},
        {kNoteValueSource | kBendSource, 60, 0, 0, -8192, 30},
        {kNoteValueSource | kBendSource, kNoNote, 0, 0, 0, 64},
        {kNoteValueSource, 60, 100, 0, 0, 60},
        {kNoteValueSource, 0, 100, 0, 0, 0},
        {kNoteValueSource, kNoNote, 100, 0, 0, 0},
        {kNoteValueSource | kVelocitySource, 100, 100, 0, 0, 100},  // velocity alone: not exactly the note mask
    };
    for (const Case& c : cases) {
        MidiState midi;
        midi.currentNote = c.note;
        midi.velocity = c.velocity;
        midi.pressure = c.pressure;
        midi.bend = c.bend;
        EXPECT_EQ(ResponseSourceValue(midi, c.mask), c.v)
            << std::hex << c.mask << std::dec << " note " << c.note << " bend " << c.bend;
    }
}

TEST(MapMIDIresponse, SpansFromFromToToPercentWithTruncatingDivisions) {
    struct Case {
        uint32_t paramRow, from, to;
        uint32_t velocity;     // the data byte; the spread value drives the entry
        bool targetNegative;   // of the driven parameter before the note
        ParamId param;
        int32_t value;
    };
    const std::vector<Case> cases = {
        {kGrainFreqRow, 0, 100, 127, false, ParamId::GrainFreq, 16384},
        {kGrainFreqRow, 0, 100, 64, false, ParamId::GrainFreq, 8204},
        {kSfRateRow, 0, 50, 127, true, ParamId::SfRate, -4096},
        {kSfRateRow, 0, 50, 127, false, ParamId::SfRate, 4096},
        {kSfRateRow, 0, 33, 65, true, ParamId::SfRate, -1393},  // -1393.92 toward zero
        {kSfRateRow, 0, 127, 127, true, ParamId::SfRate, -8192},  // below the minimum: the minimum
        {kSfRateRow, 0, 127, 127, false, ParamId::SfRate, 10403}, // nothing limits the top
        {kOutputAmpRow, 100, 0, 127, false, ParamId::OutputAmp, 0},
        {kOutputAmpRow, 100, 0, 1, false, ParamId::OutputAmp, 1024},  // velocity 1 spreads to 0
        {kGlissRow, 10, 90, 65, false, ParamId::Gliss, -2048 + 2099},
        {kGlissRow, 90, 10, 65, false, ParamId::Gliss, -2048 + 1996},
    };
    for (const Case& c : cases) {
        MidiRig f;
        if (c.targetNegative) SetFromSlider(f.in().params, c.param, -1, Clock(f.in()));
        f.settings().response[1] = Expression(kVelocityRow, c.paramRow, c.from, c.to);
        f.Handle(0x90, 60, c.velocity);
        EXPECT_EQ(f.Target(c.param), c.value) << "row " << c.paramRow << " " << c.from << ".." << c.to << " velocity "
                                              << c.velocity;
        EXPECT_EQ(f.RampFrames(c.param), 4410);
        const SliderSpec& row = SliderTable[Index(c.param)];
        EXPECT_EQ(f.Posted(kFirstMidiSliderMessage + Index(c.param)),
                  std::vector<intptr_t>{row.min + row.max - c.value});
    }
}

TEST(MapMIDIresponse, EachEventDrivesTheEntriesOfItsSources) {
    // Entry per source, each on its own parameter; which of them an event moves.
    MidiRig f;
    f.settings().response = {1837,
                             Expression(kVelocityRow, kGrainFreqRow, 0, 100),
                             Expression(2, 4, 0, 100),               // Veloc/Aftouch on Grain length
                             Expression(kAftertouchRow, kGlissRow, 0, 100),
                             Expression(kPitchbendRow, 10, 0, 100),  // Attack
                             Expression(kNotePbendRow, 11, 0, 100),  // Decay
                             Expression(6, kOutputAmpRow, 0, 100)};  // Note value
    const auto targets = [&f] {
        std::vector<int32_t> t;
        for (const ParamId id : {ParamId::GrainFreq, ParamId::GrainLength, ParamId::Gliss, ParamId::Attack,
                                 ParamId::Decay, ParamId::OutputAmp})
            t.push_back(f.Target(id));
        return t;
    };
    const std::vector<int32_t> before = targets();
    f.NoteOn(64, 127);  // velocity 128, note 64
    std::vector<int32_t> expected = before;
    expected[0] = 16384;
    expected[1] = 13 + 4083;
    expected[4] = 25600 * 64 / 128 / 100;
    expected[5] = 102400 * 64 / 128 / 100;
    EXPECT_EQ(targets(), expected) << "note on";

    f.Send(0xD0, 63);  // pressure 62
    expected[1] = 13 + 408300 * 62 / 128 / 100;
    expected[2] = -2048 + 409600 * 62 / 128 / 100;
    EXPECT_EQ(targets(), expected) << "pressure";

    f.Bend(0, 127);  // bend 16384: v 128 for Pitchbend, 127 for Note/Pbend
    expected[3] = 256;
    expected[4] = 25600 * 127 / 128 / 100;
    EXPECT_EQ(targets(), expected) << "bend";
}

TEST(MapMIDIresponse, PressureWithoutAKeyAboveZeroDrivesNothing) {
    for (const int32_t key : {-1, 0}) {
        MidiRig f;
        f.settings().response[1] = Expression(kAftertouchRow, kGrainFreqRow, 0, 100);
        if (key >= 0) f.NoteOn(static_cast<uint32_t>(key));
        const int32_t before = f.Target(ParamId::GrainFreq);
        f.Send(0xD0, 127);
        EXPECT_EQ(f.midi().pressure, 128);
        EXPECT_EQ(f.Target(ParamId::GrainFreq), before) << key;
    }
}

TEST(MapMIDIresponse, AnEntryWithoutAParameterIsAFatalErrorAndChangesNothing) {
    for (const uint32_t paramRow : {0u, 13u, 15u}) {
        MidiRig f;
        f.settings().response[1] = Expression(kVelocityRow, kGrainFreqRow, 0, 100);
        f.settings().response[2] = Expression(kVelocityRow, paramRow, 0, 100);
        f.settings().response[3] = Expression(kVelocityRow, kOutputAmpRow, 0, 100);
        const int32_t amp = f.Target(ParamId::OutputAmp);
        f.NoteOn(60, 127);
        ASSERT_EQ(f.platform.messages.size(), 1u) << paramRow;
        EXPECT_EQ(f.platform.messages[0].title, "Fatal error");
        EXPECT_EQ(f.platform.messages[0].text, "Error in MapMIDIresponse(): Illegal response flag.");
        EXPECT_EQ(f.endResult, -1);
        EXPECT_EQ(f.Target(ParamId::GrainFreq), 16384);  // the entry before it had its effect
        EXPECT_EQ(f.Target(ParamId::OutputAmp), amp);    // nothing after it runs
        EXPECT_FALSE(f.play().playing);                  // nor the toggle
        EXPECT_TRUE(f.Posted(kMidiMonitorMessage).empty());
    }
}

TEST(MapMIDIcontroller, CoarseAndFineControllersSetTheTargetFromTheirOwnValue) {
    struct Case {
        uint32_t controller, value;
        ParamId param;
        int32_t target;
        int32_t position;
    };
    const std::vector<Case> cases = {
        {17, 64, ParamId::GrainPitch, 0, 0},
        {17, 127, ParamId::GrainPitch, 16128, -16128},
        {49, 127, ParamId::GrainPitch, -16130, 16130},
        {4, 0, ParamId::LoopStart, 0, 4096},
        {11, 100, ParamId::GrainFreq, 12805, 3603},  // the coarse position is not the target's
        {43, 1, ParamId::GrainFreq, 25, 16384},     // 25.998 truncates
        {62, 1, ParamId::PanRndAm, -255, 255},      // -255.97 truncates toward zero
        {31, 127, ParamId::ChangeTime, 4064, 32},
        {63, 127, ParamId::ChangeTime, 32, 4065},
        {8, 127, ParamId::SfRate, 8064, -8064},
    };
    for (const Case& c : cases) {
        MidiRig f;
        f.Send(0xB0, c.controller, c.value);
        EXPECT_EQ(f.Target(c.param), c.target) << "controller " << c.controller << " value " << c.value;
        EXPECT_EQ(f.RampFrames(c.param), 4410) << c.controller;
        EXPECT_EQ(f.Posted(kFirstMidiSliderMessage + Index(c.param)), std::vector<intptr_t>{c.position})
            << "controller " << c.controller;
    }
    // Without move sliders nothing is posted but the monitor.
    MidiRig f;
    f.settings().moveSliders = false;
    f.Send(0xB0, 17, 64);
    EXPECT_EQ(f.platform.postedMessages.size(), 1u);
}

TEST(MapMIDIcontroller, OtherControllersLeaveEveryTarget) {
    for (const uint32_t controller : {0u, 3u, 32u, 35u, 64u, 119u, 120u, 123u, 127u}) {
        MidiRig f;
        std::vector<int32_t> before;
        for (const Ramp& ramp : f.in().params.ramps) before.push_back(ramp.target);
        f.Send(0xB0, controller, 100);
        std::vector<int32_t> after;
        for (const Ramp& ramp : f.in().params.ramps) after.push_back(ramp.target);
        EXPECT_EQ(after, before) << controller;
        EXPECT_FALSE(f.play().playing) << controller;
    }
}

TEST(MapMIDIprogram, ProgramsClickTheDefaultPatchSlotsAndBanks) {
    struct Case {
        uint32_t program;
        std::vector<intptr_t> clicked;
    };
    const std::vector<Case> cases = {
        {0, {1400}}, {1, {1401}}, {5, {1405}}, {20, {1420}}, {21, {}}, {29, {}},
        {30, {1600}}, {32, {1602}}, {37, {1607}}, {38, {}}, {127, {}},
    };
    for (const Case& c : cases) {
        MidiRig f;
        f.Send(0xC0, c.program);
        EXPECT_EQ(f.Posted(kClickControlMessage), c.clicked) << c.program;
        f.settings().programChange = 0;
        f.Send(0xC1, c.program);
        EXPECT_EQ(f.Posted(kClickControlMessage), c.clicked) << c.program << " with program change off";
    }
}

}  // namespace
}  // namespace morsello
