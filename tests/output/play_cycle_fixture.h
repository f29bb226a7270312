// An instrument wired to a fake device and a fake platform, and the moves that drive its play cycle.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/instrument.h"
#include "output/output_setup.h"
#include "output/play_cycle.h"
#include "support/fake_platform.h"
#include "support/fake_wave_out.h"

namespace morsello::testing {

// A small ring at a low rate keeps the tests quick: 8 buffers of 1000 frames at 8000 Hz.
inline OutputConfig SmallRing() {
    OutputConfig config;
    config.rate = 8000;
    config.bufferFrames = 1000;
    return config;
}

struct PlayCycle {
    FakePlatform platform;
    FakeWaveOut device;
    std::unique_ptr<Instrument> instrument = std::make_unique<Instrument>();
    std::optional<int> endResult;  // set when the program was ended

    explicit PlayCycle(const OutputConfig& config = SmallRing()) {
        InitInstrument(*instrument);
        instrument->platform = platform.Seam();
        instrument->platform.endProgram = [this](int result) { endResult = result; };
        instrument->waveOut = device.Table();
        instrument->output = config;
        AllocateOutputBuffers(*instrument, 0);
    }

    Instrument& in() { return *instrument; }
    const PlayState& play() const { return instrument->play; }

    // The device plays its next n buffers and each report reaches the main window.
    void Play(int n) {
        for (int i = 0; i < n; ++i) Deliver(device.PlayNext());
    }

    void Deliver(const BufferReport& report) { OnBufferDone(*instrument, report.k, report.generation); }

    // What the Play control of the given window shows: its text and its check mark.
    std::pair<std::string, bool> Control(int id) { return {platform.controlText[id], platform.controlCheck[id]}; }

    std::vector<std::string> MessageTitles() const {
        std::vector<std::string> titles;
        for (const ShownMessage& m : platform.messages) titles.push_back(m.title);
        return titles;
    }
};

inline const std::pair<std::string, bool> kShowsStop{"&Stop", true};
inline const std::pair<std::string, bool> kShowsPlay{"&Play", false};

// "write k" for each k, in order.
inline std::vector<std::string> Writes(std::initializer_list<int> ks) {
    std::vector<std::string> calls;
    for (int k : ks) calls.push_back("write " + std::to_string(k));
    return calls;
}

}  // namespace morsello::testing
