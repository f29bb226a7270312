// The settings kept between runs: read once at start-up, written once at exit.
#pragma once

#include <cstdint>

namespace morsello {

struct Instrument;

// The words "Sound buffers", "Sound options" and "Output file" hold several settings each.
struct SoundBuffers {
    int32_t count;
    int32_t frames;
};
SoundBuffers UnpackSoundBuffers(uint32_t word);
uint32_t PackSoundBuffers(SoundBuffers buffers);

// Fills the live settings from instrument.settings, each value missing or unreadable taking its
// default (every value, when the store cannot be opened). Values are not range-checked here:
// their owners validate them at their own start-up. The saved device names are kept for
// ChooseSavedOutputDevice. Returns 1 when the store could be opened, else 0.
int ReadSettings(Instrument& instrument);

// Saves the live settings, with the names of the chosen devices. Returns 1 when the store could
// be opened, else 0; a failed write is not reported.
int WriteSettings(Instrument& instrument);

// After the output device list is built: a saved output device name that is in today's list
// selects that device; one that is gone selects the default device and says so in the status bar.
void ChooseSavedOutputDevice(Instrument& instrument);

// While the MIDI input starts, once its device list is there and the stored position has been
// brought into range: a saved MIDI device name in the list selects that device; one that is gone
// leaves the stored position and says so in the status bar.
void ChooseSavedMidiDevice(Instrument& instrument);

}  // namespace morsello
