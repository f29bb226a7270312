// The start-up sequence of the instrument.
#include "app/start_up.h"

#include "app/instrument.h"
#include "midi/midi_device.h"
#include "output/output_setup.h"
#include "params/readouts.h"
#include "patches/bank_lifecycle.h"
#include "settings/settings.h"

namespace morsello {

void StartInstrument(Instrument& instrument, const AppDirectories& directories) {
    instrument.patchesDirectory = directories.patches;
    instrument.soundDirectory = directories.sound;
    InitInstrument(instrument);
    ReadStartupBanks(instrument);
    ReadSettings(instrument);
    InitOutput(instrument);
    AllocateOutputBuffers(instrument, 0);
    InitMIDIinput(instrument);
    // After the MIDI input's own start-up text, so that a missing device's note is what stays.
    ChooseSavedOutputDevice(instrument);
    SetControlText(instrument.platform, kChangeTimeControl, ChangeTimeText(ChangeTime(instrument.params)));
}

}  // namespace morsello
