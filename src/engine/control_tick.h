// The control-rate update, every 100 output frames: ramps, loop length and speed, grain rate.
#pragma once

#include "engine/grain_engine.h"
#include "params/parameter_store.h"

namespace morsello {

constexpr int32_t kControlInterval = 100;  // output frames per control tick

// Advances the ramps, then recomputes loopLength, loopIncrement and triggerIncrement.
// Draws one random number whatever the settings.
void ControlTick(GrainEngine& engine, ParameterStore& store);

}  // namespace morsello
