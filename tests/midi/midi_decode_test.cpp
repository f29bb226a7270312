// Decoding of short messages: the channel filter, spreading, the bend value, what is dropped and
// what reaches the monitor.
#include "midi/midi_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/window_messages.h"
#include "midi/midi_fixture.h"

namespace morsello {
namespace {

using testing::MidiRig;

// Data bytes below 64 lose one, 64 stays and those above gain one, so 1..127 covers the even range
// 0..128 with 64 in the middle: 63 gives 62, 65 gives 66.
TEST(MidiDecoding, VelocityAndPressureAreSpreadAroundTheCentre) {
    struct Case {
        uint32_t data;
        int32_t spread;
    };
    const std::vector<Case> cases = {{1, 0}, {2, 1}, {63, 62}, {64, 64}, {65, 66}, {100, 101}, {127, 128}};
    for (const Case& c : cases) {
        MidiRig f;
        f.NoteOn(60, c.data);
        EXPECT_EQ(f.midi().velocity, c.spread) << "velocity " << c.data;
        f.Send(0xD0, c.data);
        EXPECT_EQ(f.midi().pressure, c.spread) << "channel pressure " << c.data;
        // The byte is picked to differ from what channel pressure just left. After 127 the
        // pressure is already 128, so key pressure sends 1 and must bring it to 0; otherwise it
        // sends 127 and must reach 128.
        f.Send(0xA0, 60, c.data == 127 ? 1 : 127);  // key pressure on the current note
        EXPECT_EQ(f.midi().pressure, c.data == 127 ? 0 : 128) << "key pressure after " << c.data;
    }
    MidiRig f;
    // Data 0 is held at 0, where taking one off would give -1.
    f.Send(0xD0, 0);
    EXPECT_EQ(f.midi().pressure, 0);
}

// The bend is (high - 64) * 256 + low, with the high byte raised by one only above 64. High 96
// counts as 97, so 33 * 256 = 8448; high 63 with low 127 gives -256 + 127 = -129.
TEST(MidiDecoding, PitchBendKeepsTheLowBitsAndCountsTheHighByteOneMoreAboveTheCentre) {
    struct Case {
        uint32_t lsb, msb;
        int32_t bend;
    };
    const std::vector<Case> cases = {
        {0, 64, 0},     {0, 0, -16384}, {127, 127, 16511}, {0, 65, 512},
        {127, 63, -129}, {0, 127, 16384}, {5, 64, 5},       {0, 96, 8448},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BendFromBytes(static_cast<int32_t>(c.lsb), static_cast<int32_t>(c.msb)), c.bend) << c.lsb << "," << c.msb;
        MidiRig f;
        f.Bend(c.lsb, c.msb);
        EXPECT_EQ(f.midi().bend, c.bend) << c.lsb << "," << c.msb;
    }
}

// Setting 0 lets every channel through. Settings 1 to 16 match the status nibble plus one, so 16
// passes nibble 15 and drops nibble 0.
TEST(MidiDecoding, TheChannelSettingTakesOneChannelOrAll) {
    struct Case {
        int32_t setting;
        uint32_t nibble;
        bool passes;
    };
    const std::vector<Case> cases = {
        {0, 0, true},  {0, 9, true},   {0, 15, true}, {1, 0, true},  {1, 1, false},
        {16, 15, true}, {16, 0, false}, {5, 4, true},  {5, 5, false}, {2, 0, false},
    };
    for (const Case& c : cases) {
        MidiRig f;
        f.settings().channel = c.setting;
        f.Send(0xD0 | c.nibble, 100);
        // Pressure starts at 0, and data 100 spreads to 101, so the two outcomes cannot be
        // confused.
        EXPECT_EQ(f.midi().pressure, c.passes ? 101 : 0) << "setting " << c.setting << ", nibble " << c.nibble;
        EXPECT_EQ(f.Posted(kMidiMonitorMessage).size(), c.passes ? 1u : 0u) << "setting " << c.setting;
    }
}

TEST(MidiDecoding, DroppedMessagesNeverReachTheMonitor) {
    const std::vector<uint32_t> dropped = {
        ShortMessage(0xB0, 0, 5),   ShortMessage(0xB0, 3, 5),   ShortMessage(0xB0, 32, 5),
        ShortMessage(0xB0, 35, 5),  ShortMessage(0xB0, 64, 127), ShortMessage(0xB0, 120, 0),
        ShortMessage(0xB0, 123, 0), ShortMessage(0xB5, 127, 0), ShortMessage(0xF0, 1, 2),
        ShortMessage(0xF8),         ShortMessage(0xFF),         ShortMessage(0x40, 60, 100),
        ShortMessage(0x00),
    };
    // Each message gets its own rig, because one stray post or a changed lastMonitored would
    // otherwise hide which message caused it.
    for (const uint32_t message : dropped) {
        MidiRig f;
        ApplyMIDImessage(f.in(), message);
        EXPECT_TRUE(f.platform.postedMessages.empty()) << std::hex << message;
        EXPECT_EQ(f.midi().lastMonitored, 0u) << std::hex << message;
    }
    // These are the edges of the two accepted controller ranges, 4 to 31 and 36 to 63.
    for (const uint32_t controller : {4u, 31u, 36u, 63u}) {
        MidiRig f;
        f.Send(0xB0, controller, 1);
        EXPECT_EQ(f.Posted(kMidiMonitorMessage), std::vector<intptr_t>{ShortMessage(0xB0, controller, 1)})
            << controller;
    }
}

TEST(MidiDecoding, TheMonitorShowsARunOfTheSameMessageOnce) {
    MidiRig f;
    const uint32_t a = ShortMessage(0xD3, 40);
    const uint32_t b = ShortMessage(0xD3, 41);
    for (const uint32_t message : {a, a, b, a, a})
        ApplyMIDImessage(f.in(), message);
    // A message is compared only with the one right before it, so the a after b is shown again.
    EXPECT_EQ(f.Posted(kMidiMonitorMessage), (std::vector<intptr_t>{a, b, a}));

    // Monitor off: nothing is posted, and the last message still counts for when it comes on.
    f.settings().monitorInput = false;
    ApplyMIDImessage(f.in(), b);
    f.settings().monitorInput = true;
    // This b equals the one recorded while the monitor was off, so it is not posted. The a after
    // it differs and is, which puts two a entries side by side in the list.
    ApplyMIDImessage(f.in(), b);
    ApplyMIDImessage(f.in(), a);
    EXPECT_EQ(f.Posted(kMidiMonitorMessage), (std::vector<intptr_t>{a, b, a, a}));
}

TEST(MidiDecoding, KeyPressureForAnotherKeyChangesNothingButIsMonitored) {
    MidiRig f;
    f.NoteOn(60);
    f.Send(0xA0, 61, 90);
    EXPECT_EQ(f.midi().pressure, 0);
    // The note on was monitored too, so only the last post belongs to the key pressure.
    EXPECT_EQ(f.Posted(kMidiMonitorMessage).back(), ShortMessage(0xA0, 61, 90));
    f.Send(0xA0, 60, 90);
    EXPECT_EQ(f.midi().pressure, 91);
}

TEST(MidiDecoding, ANoteOnWithVelocityZeroIsANoteOff) {
    for (const uint32_t release : {ShortMessage(0x90, 60, 0), ShortMessage(0x80, 60, 0), ShortMessage(0x80, 60, 127)}) {
        MidiRig f;
        f.NoteOn(60, 100);
        // Stopping means something only if the note on really started play.
        ASSERT_TRUE(f.play().playing);
        ApplyMIDImessage(f.in(), release);
        EXPECT_TRUE(f.play().stopping) << std::hex << release;
        EXPECT_EQ(f.midi().currentNote, kNoNote);
        // With no note held the velocity is -1, which keeps it apart from 0, the spread value of
        // the softest note on.
        EXPECT_EQ(f.midi().velocity, -1);
    }
    // Velocity 0 never becomes the current note.
    MidiRig f;
    f.Send(0x90, 60, 0);
    EXPECT_EQ(f.midi().currentNote, kNoNote);
    EXPECT_FALSE(f.play().playing);
}

}  // namespace
}  // namespace morsello
