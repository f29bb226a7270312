// Clean-up at exit and the fatal-error path that ends the program.
#pragma once

#include <string_view>

#include "app/instrument.h"

namespace morsello {

// Stops the output if it is open (softly when softStop is on), closes the MIDI input, frees the
// device lists and finishes an open recording with its sizes written.
void ShutdownEngine(Instrument& instrument);

// A "Fatal error" box with the text, ShutdownEngine, then the end of the program with result -1.
// The shell dispatches no further window messages once the program ends.
void FatalError(Instrument& instrument, std::string_view text);

}  // namespace morsello
