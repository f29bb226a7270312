// A fresh instrument started as a play start would leave it, for engine tests.
#pragma once

#include <memory>
#include <vector>

#include "app/instrument.h"
#include "engine/render_frames.h"
#include "output/playback.h"

namespace morsello::testing {

struct EngineFixture {
    std::unique_ptr<Instrument> instrument = std::make_unique<Instrument>();

    explicit EngineFixture(int32_t rate = 22050, bool stereo = false) {
        InitInstrument(*instrument);
        instrument->output.rate = rate;
        instrument->output.stereo = stereo;
    }

    GrainEngine& engine() { return instrument->engine; }
    ParameterStore& params() { return instrument->params; }

    // Moves a slider before play starts; the start settles it.
    void Set(ParamId id, int32_t value) { SetFromSlider(params(), id, value, Clock(*instrument)); }

    void Start() { BeginPlayback(*instrument, PlayReason::PlayControl); }

    std::vector<int16_t> Render(int32_t frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * (instrument->output.stereo ? 2 : 1));
        RenderFrames(engine(), params(), RenderRequest{out.data(), frames, Shape(instrument->output), instrument->play.stopping});
        return out;
    }

    int ActiveGrains() const {
        int n = 0;
        for (const Grain* g = instrument->engine.pool.head.next; g; g = g->next) ++n;
        return n;
    }
};

// The generator's state after n draws from the given state.
inline uint32_t RandomAfter(uint32_t state, int n) {
    for (int i = 0; i < n; ++i) state = state * 1664525u + 1013904223u;
    return state;
}

}  // namespace morsello::testing
