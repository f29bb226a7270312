// The MIDI input ports of the ALSA sequencer and of a running JACK server, numbered as the user
// sees them.
#pragma once

#include <RtMidi.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "midi/midi_in.h"

namespace morsello {

struct MidiPort {
    RtMidi::Api api = RtMidi::UNSPECIFIED;
    unsigned int number = 0;  // RtMidi's number within the API, valid until its ports change
    std::string name;         // "ALSA: <client>:<port>", "JACK: <client>:<port>"
};

struct MidiListing {
    std::vector<MidiPort> ports;       // ALSA ports first, then JACK ports
    std::vector<RtMidi::Api> systems;  // the MIDI systems that answered, in the same order
    std::vector<std::string> errors;   // ports whose names could not be read: not offered
};

// What RtMidi reported during the calls on one RtMidiIn. Reports from its own input thread are
// not kept: only the thread that made the object reads these.
struct MidiReports {
    std::thread::id owner = std::this_thread::get_id();
    bool any = false;    // a warning or an error
    std::string error;   // the first error's text; warnings are not errors
    std::string last;    // the last report's text, warning or error
};

// Asks the ALSA sequencer and JACK (without starting a server). A system that does not run has
// no ports and is not among the systems. Nothing is printed.
MidiListing ListMidiPorts();

// The names of the ports, and last the virtual port when any MIDI system runs; the errors.
MidiInDevices DescribeMidiDevices(const MidiListing& listing);

// Port `index` of `listed` in a fresh listing: the same name, counted among equal names, so that
// two keyboards of one model stay apart (RtMidi's numbers shift as clients come and go).
std::optional<MidiPort> FindMidiPort(const MidiListing& fresh, const MidiListing& listed, size_t index);

// RtMidi input for one API, reporting into `reports` (which must outlive it) instead of printing
// or throwing. Throws RtMidiError when the system cannot be reached at all.
std::unique_ptr<RtMidiIn> OpenMidiApi(RtMidi::Api api, MidiReports& reports);

}  // namespace morsello
