// Start-up of the run-wide record, in the order the main window's creation runs it.
#pragma once

#include "app/app_directories.h"

namespace morsello {

struct Instrument;

// With the window's controls in place and instrument.platform and instrument.waveOut filled:
// takes the patches and sound directories, sets up the parameter store and the engine, reads the
// eight start-up banks and selects the Default Patch, reads the settings, lists the output devices, allocates the
// output buffers, starts the MIDI input and shows the change time beside its slider. A fatal error on the way has ended
// the program through the seam.
void StartInstrument(Instrument& instrument, const AppDirectories& directories);

}  // namespace morsello
