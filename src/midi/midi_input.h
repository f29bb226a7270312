// The main thread's entry for MIDI input: decoding each short message and applying it.
#pragma once

#include <cstdint>

#include "midi/midi_rules.h"

namespace morsello {

struct Instrument;

// A short message: status byte in bits 0 to 7, data bytes in bits 8 to 15 and 16 to 23.
constexpr uint32_t ShortMessage(uint32_t status, uint32_t first = 0, uint32_t second = 0) {
    return (status & 0xFF) | ((first & 0xFF) << 8) | ((second & 0xFF) << 16);
}

// A 7-bit velocity or pressure spread onto 0 to 128 around 64: above 64 one up, below one down,
// 0 and 64 stay.
int32_t Spread(int32_t value);

// The pitch bend of its two data bytes: 0 at the centre (64, 0), -16384 at the bottom, 16511 at
// the top; the most significant byte counts one more above 64.
int32_t BendFromBytes(int32_t leastSignificant, int32_t mostSignificant);

// Passes the channel filter, decodes the message into the keyboard state, runs its rule and, when
// monitor input is on and the message differs from the one before, posts it to the monitor.
// Other channels, system messages, words without a status byte and controllers that set no
// parameter are dropped before the monitor. Returns what the message leaves to be done: the Play
// toggle it raised is not run here.
MidiOutcome HandleMIDImessage(Instrument& instrument, uint32_t shortMessage);

// HandleMIDImessage, then at once the Play toggle it raised (TogglePlay with the MIDI reason),
// before any other message: two notes that arrive together must not start the sound and stop it
// again.
void ApplyMIDImessage(Instrument& instrument, uint32_t shortMessage);

// Applies every message waiting in the open input, oldest first, while the input stays open (a
// fatal error closes it).
void DrainMIDIinput(Instrument& instrument);

}  // namespace morsello
