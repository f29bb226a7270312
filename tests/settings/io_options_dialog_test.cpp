// The "I/O Options" dialog's handlers on a started instrument with a fake sound device.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "output/output_setup.h"
#include "output/play_cycle.h"
#include "midi/midi_device.h"
#include "settings/io_options_dialog.h"
#include "support/fake_midi_in.h"

namespace morsello {
namespace {

// Drives the dialog's handlers directly, as a user's choices would, and checks the view, the
// instrument's settings and the calls that reach the fake MIDI input. Choices in the output lists,
// the count and the switches change the instrument at once. The buffers and the MIDI device follow
// only on OK, and Cancel puts the earlier settings back. Each test starts with the dialog open on
// 22050 Hz, 8 buffers of 4096 frames and MIDI device 0.
class IOOptionsTest : public testing::AppTest {
protected:
    IOOptionsTest() {
        instrument->output.rate = 22050;
        instrument->output.bufferFrames = 4096;
        instrument->output.bufferCount = 8;
        AllocateOutputBuffers(*instrument, instrument->output.bufferCount);
        // The fake has to be in place before InitMIDIinput, which opens the input through it.
        instrument->midiIn = keyboard.Table();
        instrument->midi.settings.selectedDevice = 0;  // start-up found no device
        InitMIDIinput(*instrument);
        // Drops the calls made at start-up, so tests see only what the dialog causes.
        keyboard.calls.clear();
        // Comes last because the view is filled from the settings as they are now. A test that
        // changes a setting behind the dialog's back has to open it again.
        OpenIOOptions(*instrument, dialog);
    }
    // Read-only, so tests can change the view only through the handlers.
    const IOOptionsView& view() const { return dialog.view; }
    // Records the calls made to it by name, such as "stop" and "close". An entry in failures makes
    // the named call fail with that text.
    testing::FakeMidiIn keyboard;
    IOOptionsDialog dialog;
};

TEST_F(IOOptionsTest, OpeningFillsEveryListWithItsSelection) {
    EXPECT_EQ(view().outputDevices, (std::vector<std::string>{"Fake: default", "Fake: first", "Fake: second"}));
    EXPECT_EQ(view().outputDevice, 1);  // device 0, after the default output
    EXPECT_EQ(view().sampleRates,
              (std::vector<std::string>{"48000", "44100", "32000", "22050", "16000", "11025", "8000"}));
    EXPECT_EQ(view().sampleRate, 3);
    EXPECT_EQ(view().bufferSizes,
              (std::vector<std::string>{"256", "512", "1024", "2048", "4096", "8192", "16384"}));
    EXPECT_EQ(view().bufferSize, 4);
    EXPECT_EQ(view().bufferCount, "8");
    // 8 * 4096 / 22050 = 1.486 s.
    EXPECT_EQ(view().latency, "Latency: 1.49 s");
    EXPECT_FALSE(view().closed);
}

TEST_F(IOOptionsTest, TheLatencyFollowsRateSizeAndTheArrowsButNotTyping) {
    IOOptionsListChosen(*instrument, dialog, kSampleRateList, 1);
    EXPECT_EQ(instrument->output.rate, 44100);
    // The same 32768 frames at 44100 Hz last 0.743 s.
    EXPECT_EQ(view().latency, "Latency: 0.74 s");
    IOOptionsEditLeft(*instrument, dialog, kBufferCountEdit, "16");
    EXPECT_EQ(instrument->output.bufferCount, 16);
    // The typed count is already in force, but the text still shows the time for 8 buffers. It
    // catches up at the next list choice.
    EXPECT_EQ(view().latency, "Latency: 0.74 s");
    IOOptionsListChosen(*instrument, dialog, kBufferSizeList, 0);
    EXPECT_EQ(instrument->output.bufferFrames, 256);
    // Now with the typed 16: 16 * 256 / 44100 = 0.093 s.
    EXPECT_EQ(view().latency, "Latency: 0.09 s");
    IOOptionsCountStepped(*instrument, dialog, 3);
    EXPECT_EQ(instrument->output.bufferCount, 3);
    EXPECT_EQ(view().bufferCount, "3");
    EXPECT_EQ(view().latency, "Latency: 0.02 s");
}

// A count that is out of range, empty, not a number or too big for 32 bits is refused, not moved
// to the nearest limit: 17 gives 8 again, not 16. The arrows keep to the same range.
TEST_F(IOOptionsTest, ABufferCountOutsideThreeToSixteenShowsTheCountAgain) {
    for (const char* typed : {"2", "17", "", "abc", "-5", "99999999999"}) {
        IOOptionsEditLeft(*instrument, dialog, kBufferCountEdit, typed);
        EXPECT_EQ(instrument->output.bufferCount, 8) << typed;
        EXPECT_EQ(view().bufferCount, "8") << typed;
    }
    IOOptionsCountStepped(*instrument, dialog, 17);
    EXPECT_EQ(instrument->output.bufferCount, 8);
}

// List entry 0 is the default output, so device n stands at entry n + 1 and entry 2 selects device
// 1.
TEST_F(IOOptionsTest, TheDefaultOutputStandsBeforeDeviceZero) {
    IOOptionsListChosen(*instrument, dialog, kOutputDeviceList, 0);
    EXPECT_EQ(instrument->output.device, kDefaultDevice);
    IOOptionsListChosen(*instrument, dialog, kOutputDeviceList, 2);
    EXPECT_EQ(instrument->output.device, 1);
}

TEST_F(IOOptionsTest, ARateNotInTheListIsKeptWithNothingSelected) {
    instrument->output.rate = 96000;
    OpenIOOptions(*instrument, dialog);
    // -1 means no entry is selected. OK must not take that for a choice and overwrite the rate.
    EXPECT_EQ(view().sampleRate, -1);
    IOOptionsOk(*instrument, dialog, view().midiChannel);
    EXPECT_EQ(instrument->output.rate, 96000);
    EXPECT_TRUE(view().closed);
}

// Entry 6 is 8000 Hz and entry 1 is 512 frames. With 12 buffers, slots 0 to 11 are filled and slot
// 12 stays empty.
TEST_F(IOOptionsTest, OkDerivesTheFormatAndReallocatesTheBuffers) {
    IOOptionsListChosen(*instrument, dialog, kSampleRateList, 6);
    IOOptionsListChosen(*instrument, dialog, kBufferSizeList, 1);
    IOOptionsCountStepped(*instrument, dialog, 12);
    IOOptionsOk(*instrument, dialog, view().midiChannel);
    EXPECT_TRUE(view().closed);
    EXPECT_EQ(instrument->outputFormat.samplesPerSecond, 8000u);
    EXPECT_EQ(instrument->ring.samples[11].size(), 512u);
    EXPECT_TRUE(instrument->ring.samples[12].empty());
}

TEST_F(IOOptionsTest, OkStopsAnOutputThatStartedWhileTheDialogWasOpen) {
    // Starts the output on the old 4096-frame buffers. OK has to stop it before it replaces them
    // with buffers of 1024.
    TogglePlay(*instrument, PlayReason::Midi);
    ASSERT_TRUE(instrument->play.playing);
    IOOptionsListChosen(*instrument, dialog, kBufferSizeList, 2);
    IOOptionsOk(*instrument, dialog, view().midiChannel);
    EXPECT_FALSE(instrument->play.playing);
    EXPECT_FALSE(platform.controlCheck[kPlayControl]);
    EXPECT_EQ(platform.controlText[kPlayControl], "&Play") << "the switch offers Play again";
    EXPECT_EQ(instrument->ring.samples[0].size(), 1024u);
    // Playing again shows that the device is opened with the new size and that OK left the play
    // state ready for a fresh start.
    TogglePlay(*instrument, PlayReason::PlayControl);
    EXPECT_TRUE(instrument->play.playing);
    EXPECT_EQ(device.bufferFrames, 1024);
}

TEST_F(IOOptionsTest, CancelPutsTheOutputBackAsItWas) {
    // A copy, since the choices below change instrument->output itself.
    const OutputConfig before = instrument->output;
    IOOptionsListChosen(*instrument, dialog, kOutputDeviceList, 0);
    IOOptionsListChosen(*instrument, dialog, kSampleRateList, 0);
    IOOptionsListChosen(*instrument, dialog, kBufferSizeList, 6);
    IOOptionsCountStepped(*instrument, dialog, 16);
    IOOptionsCancel(*instrument, dialog);
    EXPECT_TRUE(view().closed);
    EXPECT_EQ(instrument->output.device, before.device);
    EXPECT_EQ(instrument->output.rate, before.rate);
    EXPECT_EQ(instrument->output.bufferFrames, before.bufferFrames);
    EXPECT_EQ(instrument->output.bufferCount, before.bufferCount);
}

TEST_F(IOOptionsTest, TheMidiControlsShowTheMidiSettings) {
    EXPECT_EQ(view().midiDevices, (std::vector<std::string>{"None", "ALSA: Keys:0", "JACK: keys"}));
    // "None" takes entry 0, so device 0 is shown as entry 1.
    EXPECT_EQ(view().midiDevice, 1);
    EXPECT_EQ(view().midiChannel, "0");
    EXPECT_TRUE(view().moveSliders);
    EXPECT_TRUE(view().monitorInput);
}

TEST_F(IOOptionsTest, NoneClosesTheInputWithoutABoxAndTheSameDeviceIsNotReopened) {
    IOOptionsListChosen(*instrument, dialog, kMidiDeviceList, 0);
    IOOptionsOk(*instrument, dialog, "0");
    EXPECT_TRUE(view().closed);
    // The running input is stopped before it is closed. Choosing "None" is no error, so no message
    // appears.
    EXPECT_EQ(keyboard.calls, (std::vector<std::string>{"stop", "close"}));
    EXPECT_FALSE(instrument->midi.settings.deviceOpen);
    EXPECT_TRUE(platform.messages.empty());

    keyboard.calls.clear();
    OpenIOOptions(*instrument, dialog);
    // Going to a device and back to "None" ends on the setting already in force. Choosing alone
    // opens nothing, and OK finds no change, so the input gets no call.
    IOOptionsListChosen(*instrument, dialog, kMidiDeviceList, 1);
    IOOptionsListChosen(*instrument, dialog, kMidiDeviceList, 0);
    IOOptionsOk(*instrument, dialog, "0");
    EXPECT_TRUE(keyboard.calls.empty());
}

// OK opens the device first and goes on to the channel, the buffers and closing only if that
// works. After a failure the user can choose again and press OK once more.
TEST_F(IOOptionsTest, ADeviceThatWillNotOpenKeepsTheDialogOpen) {
    keyboard.failures["open"] = "no such port";
    IOOptionsListChosen(*instrument, dialog, kMidiDeviceList, 2);
    IOOptionsListChosen(*instrument, dialog, kBufferSizeList, 0);
    IOOptionsOk(*instrument, dialog, "5");
    EXPECT_FALSE(view().closed);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Error opening MIDI input device");
    EXPECT_EQ(platform.messages[0].text, "no such port");
    EXPECT_EQ(instrument->midi.settings.channel, kOmni);   // the steps after the open did not run
    // The list choice has already set 256 frames, but the buffers keep their old size because OK
    // stopped before reallocating.
    EXPECT_EQ(instrument->ring.samples[0].size(), 4096u);

    keyboard.failures.clear();
    IOOptionsListChosen(*instrument, dialog, kMidiDeviceList, 0);
    IOOptionsOk(*instrument, dialog, "5");
    EXPECT_TRUE(view().closed);
    EXPECT_EQ(instrument->midi.settings.channel, 5);
}

// Unlike the buffer count, a number out of range goes to the nearest limit: 17 becomes 16 and -1
// becomes 0. Text that is no number gives 0, and spaces around a number are ignored. The box then
// shows the value that was taken.
TEST_F(IOOptionsTest, TheChannelIsTakenFromZeroToSixteen) {
    struct Case {
        const char* typed;
        int32_t channel;
    };
    const Case cases[] = {{"16", 16}, {"17", 16}, {"0", 0}, {"x", 0}, {"-1", 0}, {" 3 ", 3}};
    for (const Case& c : cases) {
        IOOptionsEditLeft(*instrument, dialog, kMidiChannelEdit, c.typed);
        EXPECT_EQ(instrument->midi.settings.channel, c.channel) << c.typed;
        EXPECT_EQ(view().midiChannel, std::to_string(c.channel)) << c.typed;
    }
}

// Neither OK nor Cancel is called here: the click itself changes the setting.
TEST_F(IOOptionsTest, TheSwitchesActAtOnce) {
    IOOptionsBoxClicked(*instrument, dialog, kMoveSlidersBox, false);
    EXPECT_FALSE(instrument->midi.settings.moveSliders);
    IOOptionsBoxClicked(*instrument, dialog, kMonitorInputBox, false);
    EXPECT_FALSE(instrument->midi.settings.monitorInput);
}

TEST_F(IOOptionsTest, CancelPutsMidiBackButLeavesTheInputOpenOnItsDevice) {
    const MidiSettings before = instrument->midi.settings;
    IOOptionsListChosen(*instrument, dialog, kMidiDeviceList, 2);
    IOOptionsEditLeft(*instrument, dialog, kMidiChannelEdit, "9");
    IOOptionsBoxClicked(*instrument, dialog, kMoveSlidersBox, false);
    IOOptionsBoxClicked(*instrument, dialog, kMonitorInputBox, false);
    IOOptionsCancel(*instrument, dialog);
    // Compares the settings as a whole, so the device choice, the channel and both switches must
    // all be back.
    EXPECT_EQ(instrument->midi.settings, before);
    // Device 2 was only chosen, never confirmed with OK, so the input on device 0 was not touched
    // and needs no reopening.
    EXPECT_TRUE(keyboard.calls.empty());
}

// The failed OK has already given up the input that was open. Cancel brings back the device
// number, but deviceOpen stays false, so the two settings must be read separately.
TEST_F(IOOptionsTest, CancelAfterAFailedOpenLeavesTheInputClosed) {
    keyboard.failures["open"] = "busy";
    IOOptionsListChosen(*instrument, dialog, kMidiDeviceList, 2);
    IOOptionsOk(*instrument, dialog, "0");
    IOOptionsCancel(*instrument, dialog);
    EXPECT_EQ(instrument->midi.settings.selectedDevice, 0);
    EXPECT_FALSE(instrument->midi.settings.deviceOpen);
}

TEST_F(IOOptionsTest, WithoutMidiDevicesTheListHoldsOnlyNone) {
    // The fixture has already started with devices, so both the MIDI start-up and the opening of
    // the dialog are repeated with the empty list.
    keyboard.devices = {};
    InitMIDIinput(*instrument);
    OpenIOOptions(*instrument, dialog);
    EXPECT_EQ(view().midiDevices, (std::vector<std::string>{"None"}));
    EXPECT_EQ(view().midiDevice, 0);
}

}  // namespace
}  // namespace morsello
