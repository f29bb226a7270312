// The per-frame renderer: control ticks, grain triggers, the grain mix, the loop and the output gain.
#pragma once

#include <cstdint>

#include "engine/grain_engine.h"
#include "engine/spawn_grain.h"
#include "params/parameter_store.h"

namespace morsello {

struct RenderRequest {
    int16_t* out;       // frames x (stereo ? 2 : 1) interleaved samples
    int32_t frames;
    OutputShape output;
    bool stopping;      // a stop is in progress: no new grains
};

// Renders request.frames frames. The control-tick schedule counts across calls, so any split of
// a session into buffers gives the same samples.
void RenderFrames(GrainEngine& engine, ParameterStore& store, const RenderRequest& request);

}  // namespace morsello
