// Glides of the parameter store, stepped once per control tick.
#include "params/parameter_store.h"

#include <cstdint>

#include "engine/fixed_point.h"

namespace morsello {

constexpr int32_t kTickFrames = 100;

void InitParameterStore(ParameterStore& store) {
    for (int i = 0; i < kParamCount; ++i) {
        const int32_t value = DefaultValue(static_cast<ParamId>(i));
        store.defaultValues[i] = value;
        // current starts on the target, so a first start that keeps the engine state (recording,
        // MIDI) glides from the values and not from 0.
        store.ramps[i] = Ramp{static_cast<float>(value), 0.0f, value, 0};
    }
}

void Glide(ParameterStore& store, ParamId id, int32_t value, float time64, RampClock clock) {
    Ramp& ramp = store.ramps[Index(id)];
    ramp.target = value;
    const int32_t duration = T(static_cast<double>(clock.rate) * static_cast<double>(time64) * 0.015625);
    if (duration <= 0) {
        // A change time of 0 or below: the change is made at once.
        ramp.current = static_cast<float>(value);
        ramp.step = 0.0f;
        ramp.endSample = clock.sampleCounter;
        return;
    }
    // The 100000 offsets are applied to both sides before the subtraction.
    ramp.step = static_cast<float>((static_cast<double>(value) + 100000.0) -
                                   (static_cast<double>(ramp.current) + 100000.0));
    ramp.step = static_cast<float>(static_cast<double>(ramp.step) / duration);
    ramp.step = static_cast<float>(static_cast<double>(ramp.step) * 100.0);
    ramp.endSample = WrapAdd(clock.sampleCounter, duration);
}

void SetFromSlider(ParameterStore& store, ParamId id, int32_t value, RampClock clock) {
    if (id == ParamId::ChangeTime) {
        Ramp& ramp = store.ramps[Index(id)];
        ramp.target = value;
        ramp.current = static_cast<float>(value);
        return;
    }
    Glide(store, id, value, static_cast<float>(ChangeTime(store)), clock);
}

// The end and the counter are wrapping 32-bit frame counts, so frames left is their 32-bit
// difference: a glide that runs across a wrap of the counter moves and lands as any other. 2^31
// frames after a ramp's end that difference turns positive again; a landed ramp has no step left,
// so those ticks add nothing and at most land it once more on its target. A glide shorter than a
// tick can end between two ticks; it still has its step then, and lands at the first tick after.
void AdvanceRamps(ParameterStore& store, int32_t sampleCounter) {
    for (Ramp& ramp : store.ramps) {
        const int32_t left = WrapSub(ramp.endSample, sampleCounter);
        if (left < 0 && ramp.step == 0.0f) continue;  // over, and landed
        if (left < kTickFrames) {
            ramp.current = static_cast<float>(ramp.target);  // last tick lands on the target
            ramp.step = 0.0f;
        } else {
            ramp.current = static_cast<float>(static_cast<double>(ramp.current) + ramp.step);
        }
    }
}

void SettleAll(ParameterStore& store) {
    for (Ramp& ramp : store.ramps) {
        ramp.current = static_cast<float>(ramp.target);
        ramp.step = 0.0f;
        ramp.endSample = 0;
    }
}

}  // namespace morsello
