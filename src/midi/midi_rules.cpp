// The note, expression, controller and program rules of the MIDI response.
#include "midi/midi_rules.h"

#include <algorithm>
#include <cstdlib>

#include "app/instrument.h"
#include "app/window_messages.h"
#include "engine/fixed_point.h"
#include "midi/response_tables.h"
#include "output/shutdown.h"
#include "patches/bank_controls.h"

namespace morsello {

namespace {

constexpr int32_t kBendFullScale = 16384;  // a full bend up or down
constexpr int32_t kFirstBankProgram = 30;  // programs 30 to 37 choose banks A to H

const SliderSpec& Row(ParamId id) { return SliderTable[Index(id)]; }

// The slider position that shows value.
int32_t PositionOf(ParamId id, int32_t value) { return Row(id).min + Row(id).max - value; }

void PostSlider(const Instrument& instrument, ParamId id, int32_t position) {
    PostWindowMessage(instrument.platform, kFirstMidiSliderMessage + Index(id), position);
}

void GlideAndShow(Instrument& instrument, ParamId id, int32_t value, float time64) {
    Glide(instrument.params, id, value, time64, Clock(instrument));
    if (instrument.midi.settings.moveSliders) PostSlider(instrument, id, PositionOf(id, value));
}

uint32_t Entry(const Instrument& instrument, int i) { return instrument.midi.settings.response[i]; }

// Sets the sample counter and the loop read point back to 0 and lands every ramp on its target.
void ResetSoundLoop(Instrument& instrument) {
    instrument.engine.sampleCounter = 0;
    instrument.engine.loopPosition = 0;
    SettleAll(instrument.params);
}

// MapMIDIresponse for every entry with one of the bits, given the mask for it.
template <typename MaskOf>
MidiOutcome RespondWhere(Instrument& instrument, uint32_t bit, MaskOf maskOf) {
    for (int i = kFirstExpression; i < kResponseEntries; ++i) {
        const uint32_t entry = Entry(instrument, i);
        if ((entry & bit) != 0 && !MapMIDIresponse(instrument, i, maskOf(entry))) return MidiOutcome::Failed;
    }
    return MidiOutcome::Done;
}

}  // namespace

MidiOutcome NoteOnRule(Instrument& instrument) {
    const PlayState& play = instrument.play;
    // In this mode a key struck while sound plays stops it, and the next one starts it again.
    if (instrument.midi.settings.stopMode == kStopAtNewNote && play.playing && !play.continuePlay)
        return MIDInoteOff(instrument);
    // Sound going on or fading out: the toggle the note raises is to keep it going.
    if (play.playing || play.stopping) instrument.play.continuePlay = true;
    return MIDInoteOn(instrument);
}

MidiOutcome NoteOffRule(Instrument& instrument, int32_t key) {
    MidiState& midi = instrument.midi;
    // A key released after another was struck (a tied note) does not stop the sound.
    if (midi.currentNote == kNoNote || !instrument.play.playing || key != midi.currentNote) return MidiOutcome::Done;
    if (!midi.settings.noteToPitch && midi.settings.stopMode != kStopAtNoteOff) return MidiOutcome::Done;
    midi.pressure = 0;
    midi.currentNote = kNoNote;
    midi.velocity = -1;
    return MIDInoteOff(instrument);
}

MidiOutcome PressureResponses(Instrument& instrument) {
    if (instrument.midi.currentNote <= 0) return MidiOutcome::Done;
    return RespondWhere(instrument, kPressureSource, [](uint32_t) { return kPressureSource; });
}

MidiOutcome BendResponses(Instrument& instrument) {
    const MidiSettings& settings = instrument.midi.settings;
    if (settings.noteToPitch && settings.bendRange > 0) MapMIDIpitch(instrument);
    return RespondWhere(instrument, kBendSource,
                        [](uint32_t entry) { return entry & (kNoteValueSource | kBendSource); });
}

MidiOutcome MapMIDIcontroller(Instrument& instrument, int32_t controller, int32_t value) {
    MidiOutcome outcome = MidiOutcome::Done;
    // All sound off and all notes off; the current note stays.
    if ((controller == 120 || controller == 123) && instrument.play.playing) outcome = MIDInoteOff(instrument);

    const bool coarse = controller >= 4 && controller <= 31;
    const bool fine = controller >= 36 && controller <= 63;
    if (!coarse && !fine) return outcome;
    const auto id = static_cast<ParamId>(controller - (coarse ? 4 : 36));
    const MidiState& midi = instrument.midi;
    const double step = coarse ? midi.coarseStep[Index(id)] : midi.fineStep[Index(id)];
    const double min = Row(id).min;
    // Each controller sets the target from its own value alone: fine ones do not add to coarse ones.
    const int32_t target = T(min + value * step);
    Glide(instrument.params, id, target, kResponseTime64, Clock(instrument));
    if (midi.settings.moveSliders)
        PostSlider(instrument, id, coarse ? T(min + (128 - value) * step) : PositionOf(id, target));
    return outcome;
}

void MapMIDIprogram(Instrument& instrument, int32_t program) {
    if (!instrument.midi.settings.programChange) return;
    int controlId = 0;
    if (program >= 0 && program <= kSlotCount)
        controlId = SlotButton(program);  // 0 is the Default Patch
    else if (program >= kFirstBankProgram && program < kFirstBankProgram + kBankCount)
        controlId = BankRadio(program - kFirstBankProgram);
    else
        return;
    PostWindowMessage(instrument.platform, kClickControlMessage, controlId);
}

MidiOutcome MIDInoteOn(Instrument& instrument) {
    const MidiSettings& settings = instrument.midi.settings;
    const bool tied = instrument.play.playing;
    if ((tied && settings.resetOnTiedNote) || (!tied && settings.resetOnNewNote)) ResetSoundLoop(instrument);
    instrument.engine.triggerPhase = kPhaseOne;  // the next frame starts a grain
    if (settings.noteToPitch) MapMIDIpitch(instrument);
    for (int i = kFirstExpression; i < kResponseEntries; ++i) {
        const uint32_t entry = Entry(instrument, i);
        if (entry == 0) break;
        const uint32_t mask = entry & (kNoteValueSource | kVelocitySource);
        if (mask != 0 && !MapMIDIresponse(instrument, i, mask)) return MidiOutcome::Failed;
    }
    return MidiOutcome::Toggle;
}

MidiOutcome MIDInoteOff(Instrument& instrument) {
    // With move sliders on, the sliders have followed every change already.
    if (!instrument.midi.settings.moveSliders) {
        for (int k = 0; k < kParamCount; ++k) {
            const auto id = static_cast<ParamId>(k);
            PostSlider(instrument, id, PositionOf(id, Target(instrument.params, id)));
        }
    }
    return MidiOutcome::Toggle;
}

void MapMIDIpitch(Instrument& instrument) {
    const MidiState& midi = instrument.midi;
    const int32_t note = midi.currentNote;
    int32_t pitch = note != kNoNote ? NotePitch(note) : std::abs(T(Current(instrument.params, ParamId::GrainPitch)));
    const int32_t range = midi.settings.bendRange;
    if (range > 0) {
        // The bend's share of the interval from the note to range semitones above or below it.
        const int32_t bend = midi.bend;
        const int32_t upper = NotePitch(bend > 0 ? note + range : note);
        const int32_t lower = NotePitch(bend > 0 ? note : note - range);
        pitch += bend * (upper - lower) / kBendFullScale;
    }
    // Grains playing backwards keep doing so.
    if (Target(instrument.params, ParamId::GrainPitch) < 0) pitch = -pitch;
    GlideAndShow(instrument, ParamId::GrainPitch, pitch, kPitchTime64);
}

int32_t ResponseSourceValue(const MidiState& midi, uint32_t mask) {
    int32_t v = 0;
    if ((mask & kVelocitySource) != 0 && midi.velocity > 0) v = midi.velocity;
    if ((mask & kPressureSource) != 0) v += midi.pressure;
    if (mask == (kNoteValueSource | kBendSource)) {
        // The note moved toward 127 or 0 by the bend's share, -128 to 128 in steps of 128.
        const int32_t note = midi.currentNote != kNoNote ? midi.currentNote : 64;
        const int32_t share = midi.bend >> 7;
        v += share > 0 ? note + (127 - note) * share / 128 : note + note * share / 128;
    } else if (mask == kBendSource) {
        v = (midi.bend >> 8) + 64;
    } else if (mask == kNoteValueSource) {
        if (midi.currentNote > 0) v += midi.currentNote;
    }
    return std::clamp(v, 0, 128);
}

bool MapMIDIresponse(Instrument& instrument, int entry, uint32_t mask) {
    const uint32_t word = Entry(instrument, entry);
    const uint32_t row = (word >> 16) & 15;
    if (row >= kResponseParamRows || !ResponseParams[row].param) {
        FatalError(instrument, kIllegalResponseText);
        return false;
    }
    const ParamId id = *ResponseParams[row].param;
    const int32_t v = ResponseSourceValue(instrument.midi, mask);
    const auto from = static_cast<int32_t>((word >> 8) & 0x7F);
    const auto to = static_cast<int32_t>(word & 0x7F);

    // The rate and the pitch span 0 to their maximum in their present direction; every other
    // parameter spans its whole range.
    int32_t base = Row(id).min;
    int32_t span = Row(id).max - Row(id).min;
    if (id == ParamId::SfRate || id == ParamId::GrainPitch) {
        base = 0;
        span = Target(instrument.params, id) < 0 ? -Row(id).max : Row(id).max;
    }
    // Percent products stay below 2^31: 127 x 32768 x 128.
    const int32_t value = std::max(base + (from * span + (to * span - from * span) * v / 128) / 100, Row(id).min);
    GlideAndShow(instrument, id, value, kResponseTime64);
    return true;
}

}  // namespace morsello
