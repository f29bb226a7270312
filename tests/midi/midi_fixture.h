// An instrument on the fake sound device with MIDI set up, and a fake MIDI input.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "midi/midi_device.h"
#include "midi/midi_input.h"
#include "output/play_cycle_fixture.h"

namespace morsello::testing {

// Records every call, fails the operations it is told to, and hands out queued messages.
struct FakeMidiIn {
    MidiInDevices devices{{"ALSA: Keys:0", "JACK: keys"}, {}};
    std::map<std::string, std::string> failures;  // "open", "start", ... -> the error text
    std::vector<std::string> calls;               // "open 1", "start", "stop", "close"
    std::deque<uint32_t> waiting;

    MidiIn Table() {
        MidiIn table;
        table.listDevices = [this] { return devices; };
        table.open = [this](int32_t device) { return Call("open", "open " + std::to_string(device)); };
        table.start = [this] { return Call("start", "start"); };
        table.stop = [this] { return Call("stop", "stop"); };
        table.close = [this] { return Call("close", "close"); };
        table.popWaiting = [this](uint32_t& message) {
            if (waiting.empty()) return false;
            message = waiting.front();
            waiting.pop_front();
            return true;
        };
        return table;
    }

    MidiInResult Call(const std::string& operation, const std::string& record) {
        calls.push_back(record);
        const auto failure = failures.find(operation);
        if (failure == failures.end()) return {};
        return {false, failure->second};
    }
};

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
