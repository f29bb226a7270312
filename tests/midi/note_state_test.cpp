// Notes on the play cycle: what starts, keeps and stops the sound, tied notes, the two stop modes,
// the loop reset, notes during a soft stop and messages that arrive together.
#include <gtest/gtest.h>

#include <vector>

#include "app/window_messages.h"
#include "midi/midi_fixture.h"

namespace morsello {
namespace {

using testing::FakeMidiIn;
using testing::MidiRig;

constexpr uint32_t kStopMode2Word = kStopAtNewNote + kResetOnNewNote + kProgramChange + 7 * 256;
constexpr uint32_t kNoteOffWithoutPitch = kStopAtNoteOff + kResetOnNewNote + kProgramChange + 7 * 256;

bool Sounding(const MidiRig& f) { return f.play().playing && !f.play().stopping; }

TEST(MidiNotes, AKeyStartsTheSoundResetsTheLoopStartsAGrainAndItsReleaseStops) {
    MidiRig f;
    f.in().engine.sampleCounter = 777;
    f.in().engine.loopPosition = 12345;
    f.in().params.ramps[Index(ParamId::OutputAmp)].current = 3.0f;
    EXPECT_EQ(f.Handle(0x90, 60, 100), MidiOutcome::Toggle);
    EXPECT_EQ(f.in().engine.sampleCounter, 0);
    EXPECT_EQ(f.in().engine.loopPosition, 0);
    EXPECT_EQ(f.in().engine.triggerPhase, 0x10000000);
    EXPECT_EQ(Current(f.in().params, ParamId::OutputAmp), 461.0f);  // settled by the reset
    EXPECT_EQ(f.Target(ParamId::GrainPitch), 6144);

    // The toggle starts with the MIDI reason: the engine is not reset again.
    f.in().engine.sampleCounter = 5;
    TogglePlay(f.in(), PlayReason::Midi);
    EXPECT_TRUE(Sounding(f));
    EXPECT_EQ(f.Control(kPlayControl), testing::kShowsStop);
    EXPECT_EQ(f.in().engine.sampleCounter, 5 + 8 * 1000) << "the ring was rendered on from where it stood";

    f.NoteOff(61);
    EXPECT_TRUE(Sounding(f)) << "another key";
    f.NoteOff(60);
    EXPECT_TRUE(f.play().stopping);
    EXPECT_EQ(f.midi().currentNote, kNoNote);
    EXPECT_EQ(f.midi().velocity, -1);
}

TEST(MidiNotes, ATiedNoteKeepsTheSoundAndOnlyTheLastKeyStopsIt) {
    MidiRig f;
    f.NoteOn(60);
    f.in().engine.loopPosition = 12345;
    const int32_t counter = f.in().engine.sampleCounter;
    const size_t opens = f.device.calls.size();
    f.NoteOn(64);
    EXPECT_TRUE(Sounding(f));
    EXPECT_FALSE(f.play().continuePlay);  // the start that kept the sound cleared it
    EXPECT_EQ(f.Target(ParamId::GrainPitch), 7562);
    EXPECT_EQ(f.in().engine.loopPosition, 12345) << "no reset on a tied note";
    EXPECT_EQ(f.in().engine.sampleCounter, counter);
    EXPECT_EQ(f.device.calls.size(), opens + 2) << "only pause and restart: the device stays open";

    f.NoteOff(60);
    EXPECT_TRUE(Sounding(f));
    f.NoteOff(64);
    EXPECT_TRUE(f.play().stopping);
}

TEST(MidiNotes, ResetOnTiedNoteResetsTheLoopOfATiedNote) {
    MidiRig f;
    f.NoteResponse(kDefaultNoteResponse + kResetOnTiedNote);
    f.NoteOn(60);
    f.in().engine.loopPosition = 12345;
    f.Handle(0x90, 64, 100);
    EXPECT_EQ(f.in().engine.loopPosition, 0);
    EXPECT_EQ(f.in().engine.sampleCounter, 0);

    // Without reset on a new note, a new note does not reset either.
    MidiRig g;
    g.NoteResponse(kNoteToPitch + kStopAtNoteOff);
    g.in().engine.loopPosition = 12345;
    g.Handle(0x90, 60, 100);
    EXPECT_EQ(g.in().engine.loopPosition, 12345);
}

TEST(MidiNotes, StopModeNewNoteStopsAtTheSecondKeyAndReleasesDoNothing) {
    MidiRig f;
    f.NoteResponse(kStopMode2Word);
    f.NoteOn(60);
    EXPECT_TRUE(Sounding(f));
    f.NoteOff(60);
    EXPECT_TRUE(Sounding(f));
    f.NoteOn(62);
    EXPECT_TRUE(f.play().stopping);
    EXPECT_EQ(f.midi().currentNote, 62);  // the key is noted even though it only stopped the sound
    f.NoteOff(62);
    EXPECT_TRUE(f.play().stopping);
    // Once the output has closed, the next key starts again.
    CloseOutput(f.in());
    f.NoteOn(64);
    EXPECT_TRUE(Sounding(f));
}

TEST(MidiNotes, StopModeNewNoteDuringASoftStopCallsTheStopOff) {
    // The stop rule raises the toggle, and a toggle during a soft stop continues the sound.
    MidiRig f;
    f.NoteResponse(kStopMode2Word);
    f.NoteOn(60);
    f.NoteOn(62);
    ASSERT_TRUE(f.play().stopping);
    f.NoteOn(64);
    EXPECT_TRUE(Sounding(f));
}

TEST(MidiNotes, StopAtNoteOffWithoutNoteToPitchStopsAtTheRelease) {
    MidiRig f;
    f.NoteResponse(kNoteOffWithoutPitch);
    const int32_t pitch = f.Target(ParamId::GrainPitch);
    f.NoteOn(72);
    EXPECT_TRUE(Sounding(f));
    EXPECT_EQ(f.Target(ParamId::GrainPitch), pitch) << "the key does not set the pitch";
    f.NoteOff(72);
    EXPECT_TRUE(f.play().stopping);
}

TEST(MidiNotes, AKeyDuringASoftStopSetsTheContinueFlagAndKeepsTheDevice) {
    MidiRig f;
    f.NoteOn(60);
    f.NoteOff(60);
    ASSERT_TRUE(f.play().stopping);
    f.Handle(0x90, 62, 100);
    EXPECT_TRUE(f.play().continuePlay);
    f.device.calls.clear();
    TogglePlay(f.in(), PlayReason::Midi);
    EXPECT_TRUE(Sounding(f));
    EXPECT_FALSE(f.play().continuePlay);
    EXPECT_EQ(f.device.calls, (std::vector<std::string>{"pause", "restart"})) << "not opened again";
}

TEST(MidiNotes, WithAHardStopTheReleaseClosesTheOutput) {
    OutputConfig config = testing::MidiRing();
    config.softStop = false;
    MidiRig f(config);
    f.NoteOn(60);
    f.NoteOff(60);
    EXPECT_FALSE(f.play().playing);
    EXPECT_EQ(f.Control(kPlayControl), testing::kShowsPlay);
}

TEST(MidiNotes, AllNotesOffStopsAPlayingOutputAndKeepsTheNote) {
    for (const uint32_t controller : {120u, 123u}) {
        MidiRig f;
        f.Send(0xB0, controller, 0);
        EXPECT_FALSE(f.play().playing) << "nothing to stop";
        f.NoteOn(60);
        f.Send(0xB0, controller, 0);
        EXPECT_TRUE(f.play().stopping) << controller;
        EXPECT_EQ(f.midi().currentNote, 60);
    }
}

TEST(MidiNotes, WithoutMoveSlidersTheNoteOffPostsEverySliderItsTarget) {
    MidiRig f;
    f.settings().moveSliders = false;
    f.NoteOn(72);
    EXPECT_TRUE(f.Posted(kFirstMidiSliderMessage + 13).empty());
    f.NoteOff(72);
    for (int k = 0; k < kParamCount; ++k) {
        const auto id = static_cast<ParamId>(k);
        const SliderSpec& row = SliderTable[k];
        EXPECT_EQ(f.Posted(kFirstMidiSliderMessage + k), std::vector<intptr_t>{row.min + row.max - f.Target(id)}) << k;
    }
}

TEST(MidiNotes, TwoKeysArrivingTogetherStartTheSoundAndKeepIt) {
    // Each message's toggle is run before the next message is applied; otherwise both keys would
    // see a stopped output and the second toggle would stop what the first started.
    MidiRig f;
    FakeMidiIn input;
    f.in().midiIn = input.Table();
    f.settings().selectedDevice = 0;
    ASSERT_EQ(InitMIDIinput(f.in()), 1);
    input.waiting = {ShortMessage(0x90, 60, 100), ShortMessage(0x90, 64, 100), ShortMessage(0x90, 67, 100)};
    DrainMIDIinput(f.in());
    EXPECT_TRUE(input.waiting.empty());
    EXPECT_TRUE(Sounding(f));
    EXPECT_EQ(f.midi().currentNote, 67);
    input.waiting = {ShortMessage(0x80, 60, 0), ShortMessage(0x80, 64, 0), ShortMessage(0x80, 67, 0)};
    DrainMIDIinput(f.in());
    EXPECT_TRUE(f.play().stopping);
}

}  // namespace
}  // namespace morsello
