// An instrument on the fake sound device with MIDI set up, and a fake MIDI input.
#pragma once

#include <string>
#include <vector>

#include "midi/midi_device.h"
#include "midi/midi_input.h"
#include "output/play_cycle_fixture.h"
#include "support/fake_midi_in.h"

namespace morsello::testing {

// 22050 Hz, the rate the fixed change times are stated for, on the small ring.
inline OutputConfig MidiRing() {
    OutputConfig config = SmallRing();
    config.rate = 22050;
    return config;
}

// MIDI started with no input device, as the renderer runs it; posts of the start-up cleared.
struct MidiRig : PlayCycle {
    explicit MidiRig(const OutputConfig& config = MidiRing()) : PlayCycle(config) {
        InitMIDIinput(in());
        platform.postedMessages.clear();
    }

    MidiState& midi() { return instrument->midi; }
    MidiSettings& settings() { return instrument->midi.settings; }
    // Sets the NoteResponse word and decodes it, as start-up does.
    void NoteResponse(uint32_t word) {
        settings().response[0] = word;
        DecodeNoteResponse(settings());
    }

    void Send(uint32_t status, uint32_t first = 0, uint32_t second = 0) {
        ApplyMIDImessage(in(), ShortMessage(status, first, second));
    }
    // The message without the Play toggle it may raise.
    MidiOutcome Handle(uint32_t status, uint32_t first = 0, uint32_t second = 0) {
        return HandleMIDImessage(in(), ShortMessage(status, first, second));
    }
    void NoteOn(uint32_t key, uint32_t velocity = 100) { Send(0x90, key, velocity); }
    void NoteOff(uint32_t key) { Send(0x80, key, 64); }
    void Bend(uint32_t leastSignificant, uint32_t mostSignificant) { Send(0xE0, leastSignificant, mostSignificant); }

    int32_t Target(ParamId id) const { return morsello::Target(instrument->params, id); }
    // Frames from now to the end of the parameter's ramp.
    int32_t RampFrames(ParamId id) const {
        return instrument->params.ramps[Index(id)].endSample - instrument->engine.sampleCounter;
    }

    // The wParams of the posted messages with this number, in order.
    std::vector<intptr_t> Posted(int message) const {
        std::vector<intptr_t> wParams;
        for (const PostedMessage& posted : platform.postedMessages)
            if (posted.message == message) wParams.push_back(posted.wParam);
        return wParams;
    }
};

}  // namespace morsello::testing
