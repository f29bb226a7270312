// The desktop's MIDI input: the MidiIn table over RtMidi (ALSA sequencer and JACK MIDI).
#pragma once

#include <cstdint>
#include <memory>

#include "app/platform_seam.h"
#include "midi/midi_in.h"

namespace morsello {

struct RtMidiInput;

// The name of the last device in the list: a port of the program's own on every MIDI system that
// runs, for patchbays to connect to. Where other programs see it:
constexpr const char* kVirtualPortName = "Morsello MIDI in (virtual port)";
constexpr const char* kAlsaClientName = "Morsello";  // its port "MIDI in"
constexpr const char* kJackClientName = "Morsello MIDI";  // its port "in"; "Morsello" is the sound output's

// What the open device has done, for tests and diagnostics.
struct MidiInputStatus {
    bool open = false;
    int32_t ports = 0;      // ports listening: 1, or for the virtual port one per MIDI system
    int64_t received = 0;   // short messages queued since the open
    int64_t dropped = 0;    // short messages lost because the main thread fell far behind
};

// Wake-ups go through seam.postMessage (which must be thread-safe: it is called from the MIDI
// threads); the seam must outlive the input.
std::shared_ptr<RtMidiInput> CreateRtMidiInput(const PlatformSeam& seam);

// The table's entries share the input.
MidiIn MakeRtMidiIn(const std::shared_ptr<RtMidiInput>& input);

MidiInputStatus ReadMidiInputStatus(const RtMidiInput& input);

}  // namespace morsello
