// Listing, opening and closing the MIDI input device.
#pragma once

#include <string_view>

namespace morsello {

struct Instrument;

constexpr std::string_view kNoMidiDeviceText = "No MIDI input device found";
constexpr std::string_view kMidiDeviceErrorTitle = "MIDI input device error";
constexpr std::string_view kMidiOpenErrorTitle = "Error opening MIDI input device";

// Start-up, after the settings were read: lists the devices ("MIDI input device error" for each
// that cannot be read, which then is not counted), puts a selection or channel out of range
// right, computes the controller steps, decodes the NoteResponse word, clears the keyboard state
// and opens the selected device. With no device at all the message pane reads
// kNoMidiDeviceText, the selection becomes "None" and nothing opens. Returns 0 then or when the
// open failed, else 1.
int InitMIDIinput(Instrument& instrument);

// Closes the open device, then opens and starts the selected one. Returns 1 when it runs and when
// "None" is selected (input stays closed); 0 when opening or starting failed, after a box titled
// kMidiOpenErrorTitle with the device library's text.
int OpenMIDIinput(Instrument& instrument);

// Stops and closes the open device; nothing when none is open.
void CloseMIDIinput(Instrument& instrument);

}  // namespace morsello
