// The MIDI input device as the MIDI core sees it: a table of operations the desktop fills.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morsello {

// Posted to the main window when the input has short messages waiting; the main window drains
// them and applies each one, in arrival order, between two buffers.
constexpr int kMidiDataMessage = 963;

struct MidiInResult {
    bool ok = true;
    std::string errorText;  // the MIDI library's own text when !ok
};

struct MidiInDevices {
    std::vector<std::string> names;   // device 0 .. n-1, e.g. "ALSA: Keystation:0", "JACK: a2j:in"
    std::vector<std::string> errors;  // devices whose capabilities could not be read
};

// Filled by the RtMidi input in the desktop program and by fakes in tests and the renderer.
// While started, every short message (1 to 3 bytes, status byte in bits 0..7, data bytes in bits
// 8..15 and 16..23) is queued by the device's own thread and announced by posting
// kMidiDataMessage through the platform seam; popWaiting hands the queued messages out on the
// main thread, oldest first, and returns false when none is waiting.
struct MidiIn {
    std::function<MidiInDevices()> listDevices;
    std::function<MidiInResult(int32_t device)> open;
    std::function<MidiInResult()> start;
    std::function<MidiInResult()> stop;
    std::function<MidiInResult()> close;
    std::function<bool(uint32_t& shortMessage)> popWaiting;
};

}  // namespace morsello
