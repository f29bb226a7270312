// A MIDI input device for tests: its devices, the calls made, failures on demand and the
// messages waiting.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "midi/midi_in.h"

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

}  // namespace morsello::testing
