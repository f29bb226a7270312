// Starting one grain from the parameter values current at the trigger.
#pragma once

#include <cstdint>

#include "engine/grain_engine.h"
#include "params/parameter_store.h"

namespace morsello {

// What the engine needs to know of the output: frames per second and channel count.
struct OutputShape {
    int32_t rate;
    bool stereo;
};

// Starts one grain at the front of the active list; false when no record could be had.
// Random draws, in order: start offset, duration, pan angle (two channels only), pitch,
// glissando, attack (when there is one), decay (when there is one).
bool SpawnGrain(GrainEngine& engine, const ParameterStore& store, OutputShape output);

}  // namespace morsello
