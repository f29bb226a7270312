// The NoteResponse word to and from its fields, and the controller steps.
#include "midi/midi_state.h"

#include <algorithm>

namespace morsello {

void DecodeNoteResponse(MidiSettings& settings) {
    const uint32_t word = settings.response[0];
    settings.noteToPitch = static_cast<int32_t>(word & kNoteToPitch);
    // Note to pitch stops at the note off whatever bits 1 and 2 say.
    if ((word & kNoteToPitch) != 0 || (word & kStopAtNewNote) == 0)
        settings.stopMode = kStopAtNoteOff;
    else
        settings.stopMode = kStopAtNewNote;
    settings.resetOnNewNote = static_cast<int32_t>(word & kResetOnNewNote);
    settings.resetOnTiedNote = static_cast<int32_t>(word & kResetOnTiedNote);
    settings.programChange = static_cast<int32_t>(word & kProgramChange);
    settings.bendRange = std::min(static_cast<int32_t>((word >> 8) & 31), kMaxBendRange);
}

uint32_t EncodeNoteResponse(const MidiSettings& settings) {
    return static_cast<uint32_t>((settings.bendRange & 31) * 256 + settings.programChange + settings.noteToPitch +
                                 settings.stopMode + settings.resetOnTiedNote + settings.resetOnNewNote);
}

void LimitResponsePercents(MidiSettings& settings) {
    for (int i = kFirstExpression; i < kResponseEntries; ++i) {
        uint32_t& entry = settings.response[i];
        const uint32_t from = std::min((entry >> 8) & 0x7Fu, kMaxResponsePercent);
        const uint32_t to = std::min(entry & 0x7Fu, kMaxResponsePercent);
        entry = (entry & ~0x7F7Fu) | from << 8 | to;
    }
}

void ComputeControllerSteps(MidiState& midi) {
    for (int k = 0; k < kParamCount; ++k) {
        const SliderSpec& row = SliderTable[k];
        // Spans up to 32768 divided by powers of two: exact in single precision.
        const auto span = static_cast<float>(row.max - row.min);
        midi.coarseStep[k] = span / 128.0f;
        midi.fineStep[k] = span / 16384.0f;
    }
}

}  // namespace morsello
