// The enabling and checking rules of the main window's menu.
#include "app/menu_rules.h"

#include "app/instrument.h"
#include "resources/menu_resource.h"

namespace morsello {

namespace {

// Works out the state of the whole menu from the instrument's current fields and stores nothing
// between calls, so a caller asks again whenever those fields may have changed. The same table
// serves the opening menu and the check on a dropped file. The channel selection is read as a bit
// mask, in which 3 ticks both channels.
bool HasBit(int32_t channelSelect, int32_t bit) {
    const int32_t select = channelSelect == 0 ? 1 : channelSelect;  // the start-up 0 reads as the left channel
    return (select & bit) != 0;
}

}  // namespace

MenuStates CurrentMenuStates(const Instrument& instrument) {
    const bool playing = instrument.play.playing;
    const bool recording = instrument.recording.recording;
    const SourceSound& source = instrument.engine.source;
    // The test tone's item is ticked and greyed together, so it cannot be chosen while it is
    // already the source.
    const bool testTone = IsTestTone(source, instrument.engine.tables);

    MenuStates states;
    // Without two source channels neither channel item is ticked. Both stay enabled in the table,
    // and the submenu's own entry is greyed instead.
    states.inputStereoEnabled = source.channels == 2;
    states.items = {
        {kMenuLoadSound, !playing, false},
        {kMenuExit, true, false},
        {kMenuGestureWindow, !playing, false},
        {kMenuTestTone, !playing && !testTone, testTone},
        {kMenuLeftChannel, true, states.inputStereoEnabled && HasBit(source.channelSelect, 1)},
        {kMenuRightChannel, true, states.inputStereoEnabled && HasBit(source.channelSelect, 2)},
        {kMenuOutputStereo, !playing && !recording, instrument.output.stereo},
        {kMenuNumberedFiles, !recording, instrument.recording.sameFileMode != 1},
        {kMenuSyncGrain, true, instrument.engine.syncGrainToLoop},
        {kMenuRestartLoop, true, instrument.output.restartLoopOnPlay},
        {kMenuSoftStop, true, instrument.output.softStop},
        {kMenuProgramChange, true, instrument.midi.settings.programChange != 0},
        {kMenuMidiResponse, !playing, false},
        {kMenuIoOptions, !playing && !recording, false},
        {kMenuSoundView, true, instrument.soundViewShown},
        {kMenuAbout, true, false},
    };
    return states;
}

// An id missing from the table counts as greyed, so a caller that asks before acting refuses.
bool ItemEnabled(const MenuStates& states, int id) {
    for (const MenuItemState& item : states.items)
        if (item.id == id) return item.enabled;
    return false;
}

}  // namespace morsello
