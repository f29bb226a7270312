// The ramped parameter store: every parameter glides to its target over the change time.
#pragma once

#include <array>
#include <cstdint>

#include "params/slider_table.h"

namespace morsello {

struct Ramp {
    float current = 0.0f;  // the value the engine reads now
    float step = 0.0f;     // change of current per control tick (100 output frames); 0 once landed
    int32_t target = 0;    // the value asked for last
    int32_t endSample = 0; // output-frame count at which the ramp ends
};

struct ParameterStore {
    std::array<Ramp, kParamCount> ramps{};
    std::array<int32_t, kParamCount> defaultValues{};
};

// Where a glide is scheduled: the output rate in Hz and the engine's frame counter now.
struct RampClock {
    int32_t rate;
    int32_t sampleCounter;
};

// Every target, default value and current value becomes the default of its row.
void InitParameterStore(ParameterStore& store);

// Sets the target and starts a ramp of time64/64 seconds (time64 counts 1/64 s).
void Glide(ParameterStore& store, ParamId id, int32_t value, float time64, RampClock clock);

// A slider move: ChangeTime takes effect at once, every other parameter glides over it.
void SetFromSlider(ParameterStore& store, ParamId id, int32_t value, RampClock clock);

// One control tick of every running ramp, at the given frame count (both wrapping 32-bit counts).
void AdvanceRamps(ParameterStore& store, int32_t sampleCounter);

// Every ramp jumps to its target.
void SettleAll(ParameterStore& store);

inline float Current(const ParameterStore& store, ParamId id) { return store.ramps[Index(id)].current; }
inline int32_t Target(const ParameterStore& store, ParamId id) { return store.ramps[Index(id)].target; }
inline int32_t ChangeTime(const ParameterStore& store) { return Target(store, ParamId::ChangeTime); }

}  // namespace morsello
