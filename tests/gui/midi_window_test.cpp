// The window's MIDI side: the input opened at start-up and closed at exit, waiting messages
// applied when the input says so, the monitor line, sliders following, program changes
// clicking slots and banks, and the program-change menu item.
#include "window_fixture.h"

#include "app/window_messages.h"
#include "midi/midi_input.h"
#include "midi/midi_state.h"
#include "patches/bank_controls.h"
#include "patches/patch_slots.h"
#include "resources/menu_resource.h"

namespace morsello {
namespace {

using testing::WindowTest;

class MidiWindowTest : public WindowTest {
protected:
    // The messages wait in the device, and the device says so, as the RtMidi input does; then
    // the messages their handling posted (monitor, sliders, clicks) are handled too.
    void Arrive(const std::vector<uint32_t>& messages) {
        for (const uint32_t message : messages) midiDevice.waiting.push_back(message);
        PostWindowMessage(in().platform, kMidiDataMessage);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Patches in these slots of the shown bank: a click on an empty slot chooses nothing.
    void StoreSlots(const std::vector<int>& numbers) {
        for (const int slot : numbers) StorePatch(in(), in().banks.currentBank, slot);
    }
};

TEST_F(MidiWindowTest, StartUpOpensDeviceZeroAndExitClosesIt) {
    EXPECT_EQ(midiDevice.calls, (std::vector<std::string>{"open 0", "start"}));
    EXPECT_EQ(in().midi.settings.deviceList, midiDevice.devices.names);
    window->runMenuCommand(kMenuExit);
    EXPECT_EQ(midiDevice.calls, (std::vector<std::string>{"open 0", "start", "stop", "close"}));
}

TEST_F(MidiWindowTest, WithoutADeviceTheStatusBarSaysSo) {
    window.reset();
    midiDevice.calls.clear();
    midiDevice.devices = {};
    Open(WindowLayout::Large);
    EXPECT_EQ(Pane(kMessagePane), "No MIDI input device found");
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(midiDevice.calls.empty());
}

TEST_F(MidiWindowTest, ADeviceThatCannotOpenShowsTheLibrarysText) {
    midiDevice.failures["open"] = "MidiInJack::openPort: JACK error connecting port";
    Open(WindowLayout::Large);
    ASSERT_EQ(Titles(), std::vector<std::string>{"Error opening MIDI input device"});
    EXPECT_EQ(messages[0].text, "MidiInJack::openPort: JACK error connecting port");
}

TEST_F(MidiWindowTest, ANoteStartsTheSoundMovesThePitchSliderAndItsReleaseStopsIt) {
    in().output.softStop = false;
    Arrive({0x643C90});
    ASSERT_TRUE(in().play.playing);
    EXPECT_EQ(Control<QAbstractButton>(1031)->text().toStdString(), "&Stop");
    EXPECT_EQ(Pane(kMessagePane), "MIDI input: Chn 1, Note on 60, 100");
    EXPECT_EQ(Slider(1513)->position(), -6144);

    Arrive({0x7F00E0});  // a full bend up: key 67's pitch with the default bend range of 7
    EXPECT_EQ(Slider(1513)->position(), -8490);
    Arrive({0x101BB0});  // controller 27, value 16: the output amp to 128
    EXPECT_EQ(Slider(1523)->position(), 896);
    EXPECT_EQ(Pane(kMessagePane), "MIDI input: Chn 1, Control 27, 16");

    Arrive({0x003C80});
    EXPECT_FALSE(in().play.playing);
    EXPECT_EQ(Control<QAbstractButton>(1031)->text().toStdString(), "&Play");
    EXPECT_TRUE(midiDevice.waiting.empty());
}

TEST_F(MidiWindowTest, AChordArrivingAtOnceKeepsPlaying) {
    Arrive({0x643C90, 0x644090, 0x644390});
    EXPECT_TRUE(in().play.playing);
    EXPECT_EQ(in().midi.currentNote, 67);
}

TEST_F(MidiWindowTest, ProgramChangesClickSlotsAndBanks) {
    StoreSlots({5, 20});
    struct Case {
        uint32_t program;
        int checked;  // the control checked afterwards
    };
    const Case cases[] = {{5, 1405}, {20, 1420}, {0, kDefaultPatchButton}, {32, 1602}, {37, 1607}, {30, 1600}};
    for (const Case& c : cases) {
        Arrive({0xC0 | (c.program << 8)});
        EXPECT_TRUE(Control<QAbstractButton>(c.checked)->isChecked()) << c.program;
    }
    // Programs 21 and 38 choose nothing.
    Arrive({0x15C0, 0x26C0});
    EXPECT_TRUE(Control<QAbstractButton>(1600)->isChecked());
}

TEST_F(MidiWindowTest, TheMenuItemTurnsProgramChangesOffAndOn) {
    StoreSlots({3, 7});
    Arrive({0x03C0});
    ASSERT_TRUE(Control<QAbstractButton>(1403)->isChecked());
    window->runMenuCommand(kMenuProgramChange);
    EXPECT_EQ(in().midi.settings.programChange, 0);
    Arrive({0x07C0});
    EXPECT_TRUE(Control<QAbstractButton>(1403)->isChecked());
    window->runMenuCommand(kMenuProgramChange);
    EXPECT_EQ(in().midi.settings.programChange, kProgramChange);
    Arrive({0x07C0});
    EXPECT_TRUE(Control<QAbstractButton>(1407)->isChecked());
}

TEST_F(MidiWindowTest, TheCompactLayoutHasNoSlotsAboveSixteen) {
    Open(WindowLayout::Compact);
    StoreSlots({16});
    Arrive({0x10C0});
    ASSERT_TRUE(Control<QAbstractButton>(1416)->isChecked());
    Arrive({0x11C0, 0x14C0});  // programs 17 and 20: no such slot
    EXPECT_TRUE(Control<QAbstractButton>(1416)->isChecked());
    EXPECT_EQ(in().banks.currentSlot, 16);
}

}  // namespace
}  // namespace morsello
