// Channel filter, decoding and dispatch of short MIDI messages, and the monitor.
#include "midi/midi_input.h"


#include "app/instrument.h"
#include "app/window_messages.h"
#include "output/play_cycle.h"

namespace morsello {

namespace {

constexpr uint32_t kNoteOff = 0x80;
constexpr uint32_t kNoteOn = 0x90;
constexpr uint32_t kKeyPressure = 0xA0;
constexpr uint32_t kControlChange = 0xB0;
constexpr uint32_t kProgramChangeKind = 0xC0;
constexpr uint32_t kChannelPressure = 0xD0;
constexpr uint32_t kPitchBend = 0xE0;

// Channel setting 1 takes channel nibble 0, 16 takes 15, omni takes all.
bool PassesChannel(int32_t channel, uint32_t status) {
    return channel <= kOmni || channel - static_cast<int32_t>(status & 0x0F) == 1;
}

bool SetsParameter(int32_t controller) {
    return (controller >= 4 && controller <= 31) || (controller >= 36 && controller <= 63);
}

// What the dispatch of one message gave: its outcome, and whether it goes on to the monitor.
struct Dispatched {
    MidiOutcome outcome = MidiOutcome::Done;
    bool monitored = true;
};

constexpr Dispatched kDropped{MidiOutcome::Done, false};

// Decodes into the keyboard state and runs the message's rule.
Dispatched Dispatch(Instrument& instrument, uint32_t kind, int32_t first, int32_t second) {
    MidiState& midi = instrument.midi;
    switch (kind) {
    case kNoteOn:
        if (second == 0) return {NoteOffRule(instrument, first)};
        midi.currentNote = first;
        midi.velocity = Spread(second);
        return {NoteOnRule(instrument)};
    case kNoteOff: return {NoteOffRule(instrument, first)};  // the release velocity is not used
    case kKeyPressure:
        if (first != midi.currentNote) return {};
        midi.pressure = Spread(second);
        return {PressureResponses(instrument)};
    case kChannelPressure:
        midi.pressure = Spread(first);
        return {PressureResponses(instrument)};
    case kPitchBend:
        midi.bend = BendFromBytes(first, second);
        return {BendResponses(instrument)};
    case kControlChange:
        // All notes off still stops the sound though the monitor does not show it.
        return {MapMIDIcontroller(instrument, first, second), SetsParameter(first)};
    case kProgramChangeKind: MapMIDIprogram(instrument, first); return {};
    default: return kDropped;  // system messages and data bytes
    }
}

}  // namespace

int32_t Spread(int32_t value) {
    if (value > 64) return value + 1;
    if (value < 64 && value > 0) return value - 1;
    return value;
}

int32_t BendFromBytes(int32_t leastSignificant, int32_t mostSignificant) {
    const int32_t most = mostSignificant > 64 ? mostSignificant + 1 : mostSignificant;
    return (most - 64) * 256 + leastSignificant;
}

MidiOutcome HandleMIDImessage(Instrument& instrument, uint32_t shortMessage) {
    MidiState& midi = instrument.midi;
    const uint32_t status = shortMessage & 0xFF;
    if (!PassesChannel(midi.settings.channel, status)) return MidiOutcome::Done;
    const auto first = static_cast<int32_t>((shortMessage >> 8) & 0xFF);
    const auto second = static_cast<int32_t>((shortMessage >> 16) & 0xFF);
    const Dispatched dispatched = Dispatch(instrument, status & 0xF0, first, second);
    if (!dispatched.monitored || dispatched.outcome == MidiOutcome::Failed) return dispatched.outcome;
    // A run of identical messages is shown once.
    if (midi.settings.monitorInput && shortMessage != midi.lastMonitored)
        PostWindowMessage(instrument.platform, kMidiMonitorMessage, static_cast<intptr_t>(shortMessage));
    midi.lastMonitored = shortMessage;
    return dispatched.outcome;
}

void ApplyMIDImessage(Instrument& instrument, uint32_t shortMessage) {
    if (HandleMIDImessage(instrument, shortMessage) == MidiOutcome::Toggle) TogglePlay(instrument, PlayReason::Midi);
}

void DrainMIDIinput(Instrument& instrument) {
    const MidiIn& in = instrument.midiIn;
    if (!in.popWaiting) return;
    uint32_t shortMessage = 0;
    while (instrument.midi.settings.deviceOpen && in.popWaiting(shortMessage)) ApplyMIDImessage(instrument, shortMessage);
}

}  // namespace morsello
