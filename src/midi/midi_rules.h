// What each decoded MIDI message does: notes start and stop the sound and set the pitch, the
// expression responses drive up to six parameters, controllers set any parameter, program
// changes click a patch or a bank.
#pragma once

#include <cstdint>
#include <string_view>

namespace morsello {

struct Instrument;
struct MidiState;

// What a message leaves to be done once it has been applied.
enum class MidiOutcome {
    Done,
    Toggle,  // it raised the Play toggle (1424 or 1425): TogglePlay with the MIDI reason
    Failed,  // a fatal error has ended the program; nothing more is to be done
};

// Fixed change times in 1/64 s, single precision: a fifth of a second for responses and
// controllers, 0.64 (0.63999999) for the pitch of a key.
constexpr float kResponseTime64 = 12.8f;
constexpr float kPitchTime64 = 0.64f;

constexpr std::string_view kIllegalResponseText = "Error in MapMIDIresponse(): Illegal response flag.";

// The rules run right after the keyboard state was updated (current note, velocity, pressure,
// bend). Every change of a parameter is a Glide at the engine's frame count; window matters are
// posted through the seam.

// A key struck: the current note and velocity are set already.
MidiOutcome NoteOnRule(Instrument& instrument);
// A key released (or struck with velocity 0).
MidiOutcome NoteOffRule(Instrument& instrument, int32_t key);
// The pressure was set (for key pressure only when the key is the current note).
MidiOutcome PressureResponses(Instrument& instrument);
// The bend was set.
MidiOutcome BendResponses(Instrument& instrument);
MidiOutcome MapMIDIcontroller(Instrument& instrument, int32_t controller, int32_t value);
void MapMIDIprogram(Instrument& instrument, int32_t program);

// Raises the Play toggle, resets the sound loop when the note is new (or tied) and the option
// says so, starts a grain at the next frame, sets the pitch and drives the note and velocity
// responses.
MidiOutcome MIDInoteOn(Instrument& instrument);
// Raises the Play toggle; without move sliders every slider is then posted its target.
MidiOutcome MIDInoteOff(Instrument& instrument);
// Glides the grain pitch to the current note's value moved by the bend (with no note: to the
// present pitch moved by the bend), keeping its direction.
void MapMIDIpitch(Instrument& instrument);
// Glides the parameter of expression entry i (1 to 6) to From .. To percent of its span as the
// source value given by mask runs from 0 to 128. An entry without a parameter is a fatal error:
// false, nothing changed.
bool MapMIDIresponse(Instrument& instrument, int entry, uint32_t mask);

// The source value 0 to 128 that drives an entry for mask: velocity, pressure, the bend, the note
// or the note moved by the bend.
int32_t ResponseSourceValue(const MidiState& midi, uint32_t mask);

}  // namespace morsello
