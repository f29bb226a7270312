// The MIDI input device over a fake: start-up with and without devices, opening, failures,
// closing at exit, and draining the waiting messages.
#include "midi/midi_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/midi_fixture.h"
#include "output/shutdown.h"

namespace morsello {
namespace {

using testing::FakeMidiIn;
using testing::PlayCycle;

// Unlike MidiRig, this rig does not run InitMIDIinput itself, so a test can set devices, failures
// and settings before start-up reads them. The fake takes part through the function table put into
// the instrument.
struct DeviceRig : PlayCycle {
    FakeMidiIn input;
    DeviceRig() { instrument->midiIn = input.Table(); }
    MidiSettings& settings() { return instrument->midi.settings; }
};

// Having no device is a normal start: the notice goes to the status pane and no message box opens.
// The response word and controller steps must still be set up, since messages can be applied
// without a port.
TEST(InitMIDIinput, WithoutADeviceSaysSoSelectsNoneAndStillDecodesTheWord) {
    DeviceRig f;
    f.input.devices = {};
    // The bend range sits above the low eight bits of the word, so 3 * 256 decodes to a range of
    // 3.
    f.settings().response[0] = kStopAtNewNote + 3 * 256;
    EXPECT_EQ(InitMIDIinput(f.in()), 0);
    EXPECT_EQ(f.platform.statusText[kMessagePane], "No MIDI input device found");
    EXPECT_TRUE(f.platform.messages.empty());
    EXPECT_EQ(f.settings().selectedDevice, kNoMidiDevice);
    EXPECT_EQ(f.settings().deviceCount, 0);
    EXPECT_TRUE(f.input.calls.empty());
    EXPECT_EQ(f.settings().stopMode, kStopAtNewNote);
    EXPECT_EQ(f.settings().bendRange, 3);
    // 128 coarse steps of 256 span 32768, and 128 fine steps of 2 span one coarse step.
    EXPECT_EQ(f.in().midi.coarseStep[Index(ParamId::GrainPitch)], 256.0f);
    EXPECT_EQ(f.in().midi.fineStep[Index(ParamId::GrainPitch)], 2.0f);
}

// An unreadable port is reported in a message box but does not stop start-up: the readable devices
// are still listed, and selection 1 opens by its index in that list.
TEST(InitMIDIinput, ListsTheDevicesReportsUnreadableOnesAndOpensTheSelection) {
    DeviceRig f;
    f.input.devices.errors = {"port vanished"};
    f.settings().selectedDevice = 1;
    EXPECT_EQ(InitMIDIinput(f.in()), 1);
    ASSERT_EQ(f.platform.messages.size(), 1u);
    EXPECT_EQ(f.platform.messages[0].title, "MIDI input device error");
    EXPECT_EQ(f.platform.messages[0].text, "port vanished");
    EXPECT_EQ(f.settings().deviceCount, 2);
    EXPECT_EQ(f.settings().deviceList, (std::vector<std::string>{"ALSA: Keys:0", "JACK: keys"}));
    EXPECT_EQ(f.input.calls, (std::vector<std::string>{"open 1", "start"}));
    EXPECT_TRUE(f.settings().deviceOpen);
    EXPECT_EQ(f.in().midi.currentNote, kNoNote);
    EXPECT_EQ(f.in().midi.velocity, -1);
}

// With two devices, selections -1 to 1 are kept and others become 0; channels 0 to 16 are kept and
// others become 1.
TEST(InitMIDIinput, PutsASelectionOrChannelOutOfRangeRight) {
    struct Case {
        int32_t selected, channel;
        int32_t selectedAfter, channelAfter;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {2, 0, 0, 0, {"open 0", "start"}},  // one past the last device
        {-2, 16, 0, 16, {"open 0", "start"}},
        {-1, 17, -1, 1, {}},                // "None" stays, nothing opens
        {1, -1, 1, 1, {"open 1", "start"}},
    };
    for (const Case& c : cases) {
        DeviceRig f;
        f.settings().selectedDevice = c.selected;
        f.settings().channel = c.channel;
        // The result is 1 for "None" as well, since choosing no device is not a failure.
        EXPECT_EQ(InitMIDIinput(f.in()), 1) << c.selected;
        EXPECT_EQ(f.settings().selectedDevice, c.selectedAfter) << c.selected;
        EXPECT_EQ(f.settings().channel, c.channelAfter) << c.channel;
        EXPECT_EQ(f.input.calls, c.calls) << c.selected;
    }
}

// When start fails, the port is closed without a stop, because it never ran. Both failures make
// InitMIDIinput return 0.
TEST(OpenMIDIinput, AFailedOpenOrStartShowsTheLibrarysTextAndLeavesTheInputClosed) {
    struct Case {
        std::string failing;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"open", {"open 0"}},
        {"start", {"open 0", "start", "close"}},  // the port that opened is closed again
    };
    for (const Case& c : cases) {
        DeviceRig f;
        // Failures are keyed by the name of the call that is to fail, and the value is the text it
        // reports.
        f.input.failures[c.failing] = "no such port";
        EXPECT_EQ(InitMIDIinput(f.in()), 0) << c.failing;
        ASSERT_EQ(f.platform.messages.size(), 1u);
        EXPECT_EQ(f.platform.messages[0].title, "Error opening MIDI input device");
        EXPECT_EQ(f.platform.messages[0].text, "no such port");
        EXPECT_FALSE(f.settings().deviceOpen);
        EXPECT_EQ(f.input.calls, c.calls) << c.failing;
    }
}

TEST(OpenMIDIinput, ClosesTheOpenDeviceFirstAndNoneJustCloses) {
    DeviceRig f;
    ASSERT_EQ(InitMIDIinput(f.in()), 1);
    // Dropping the start-up calls leaves only what the next OpenMIDIinput does.
    f.input.calls.clear();
    f.settings().selectedDevice = 1;
    EXPECT_EQ(OpenMIDIinput(f.in()), 1);
    // The old port is stopped and closed before the new one opens, so two are never open together.
    EXPECT_EQ(f.input.calls, (std::vector<std::string>{"stop", "close", "open 1", "start"}));
    f.input.calls.clear();
    f.settings().selectedDevice = kNoMidiDevice;
    EXPECT_EQ(OpenMIDIinput(f.in()), 1);
    EXPECT_EQ(f.input.calls, (std::vector<std::string>{"stop", "close"}));
    EXPECT_FALSE(f.settings().deviceOpen);
    EXPECT_TRUE(f.platform.messages.empty());
    CloseMIDIinput(f.in());
    // The two calls counted are the stop and close from choosing "None"; a repeated close must not
    // reach the library.
    EXPECT_EQ(f.input.calls.size(), 2u) << "closing a closed input does nothing";
}

// ShutdownEngine has to stop the input before closing it, and it empties the device list as well.
TEST(CloseMIDIinput, TheCleanUpAtExitClosesTheInputAndFreesTheList) {
    DeviceRig f;
    ASSERT_EQ(InitMIDIinput(f.in()), 1);
    ShutdownEngine(f.in());
    EXPECT_EQ(f.input.calls, (std::vector<std::string>{"open 0", "start", "stop", "close"}));
    EXPECT_FALSE(f.settings().deviceOpen);
    EXPECT_TRUE(f.settings().deviceList.empty());
}

TEST(DrainMIDIinput, AppliesEveryWaitingMessageInOrderAndStopsAtAFatalError) {
    DeviceRig f;
    ASSERT_EQ(InitMIDIinput(f.in()), 1);
    f.input.waiting = {ShortMessage(0xD0, 10), ShortMessage(0xD0, 20), ShortMessage(0xB0, 7, 3)};
    DrainMIDIinput(f.in());
    EXPECT_TRUE(f.input.waiting.empty());
    // Data 20 spreads to 19. Had the order been reversed, the pressure would be 9.
    EXPECT_EQ(f.in().midi.pressure, 19);
    EXPECT_EQ(f.in().midi.lastMonitored, ShortMessage(0xB0, 7, 3));

    // Row 0 has no parameter: the fatal error closes the input and what waits behind it stays.
    f.settings().response[1] = kVelocitySource + 0x10000000u + 0 * 0x10000u + 100;
    // The note on triggers the bad velocity entry. The pressure message behind it would set 91 if
    // it were applied.
    f.input.waiting = {ShortMessage(0x90, 60, 100), ShortMessage(0xD0, 90)};
    DrainMIDIinput(f.in());
    EXPECT_EQ(f.endResult, -1);
    // The note on was taken from the queue before it failed, so only the pressure message is left.
    EXPECT_EQ(f.input.waiting.size(), 1u);
    EXPECT_EQ(f.in().midi.pressure, 19);
}

}  // namespace
}  // namespace morsello
