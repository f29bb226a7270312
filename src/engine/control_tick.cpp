// Loop and grain-rate increments recomputed from the ramped parameters at each control tick.
#include "engine/control_tick.h"

#include "engine/fixed_point.h"

namespace morsello {

namespace {

constexpr double kTwoPowMinus14 = 1.0 / 16384.0;
constexpr double kTwoPowMinus15 = 1.0 / 32768.0;

// Loudness of the source at the loop read point.
int32_t LoopLoudness(const GrainEngine& engine, int32_t loopStart) {
    const int32_t phase = WrapAdd(ShiftLeft(loopStart, 16), engine.loopPosition) & kPhaseMask;
    return Loudness(engine.source, static_cast<uint32_t>(phase / engine.source.unitsPerFrame / 100));
}

int32_t LoopIncrement(const GrainEngine& engine, const ParameterStore& store, int32_t e) {
    const double rate = T(Current(store, ParamId::SfRate));
    const double scale = static_cast<double>(Current(store, ParamId::SfRateScale)) * -11.0 + 6000.0;
    int32_t increment = T(rate / scale * static_cast<double>(engine.source.unitsPerFrameF));
    // Loudness to loop speed: +/-50 % at e = 16384 and "a->r" = +/-512.
    const int64_t scaled = int64_t{increment} * e / 1024;
    increment = T(static_cast<double>(scaled) * static_cast<double>(Current(store, ParamId::SfRateAm)) *
                  kTwoPowMinus14 + static_cast<double>(increment));
    // The loop travels in source time whatever the output rate.
    if (engine.rateRatio == 0) return 0;
    return Low32(int64_t{increment} * 2048 / engine.rateRatio);
}

int32_t TriggerIncrement(GrainEngine& engine, const ParameterStore& store, int32_t e) {
    const int64_t r7 = T(Current(store, ParamId::GrainFreq));
    int32_t increment = Low32(int64_t{engine.unitsPerOutputSample} * r7 * 35 / (16670 - r7));

    // Random grain rate, redrawn at every tick: up to +/-4 times the increment at "rnd" 256.
    const int32_t r = NextRandomSigned(engine);
    int32_t dev = 0;
    if (increment != 0 && 0x20000000 / increment != 0)
        dev = T(static_cast<double>(r) / (536870912.0 / static_cast<double>(increment)) *
                static_cast<double>(Current(store, ParamId::GrainFreqRnd)) * 0.00390625);
    increment = WrapAdd(increment, dev);

    // Loudness to grain rate: +/-50 % at e = 16384 and "a->f" = +/-512.
    return T(static_cast<double>(increment >> 4) * e * kTwoPowMinus15 *
             static_cast<double>(Current(store, ParamId::GrainFreqAm)) * 0.03125 +
             static_cast<double>(increment));
}

}  // namespace

void ControlTick(GrainEngine& engine, ParameterStore& store) {
    AdvanceRamps(store, engine.sampleCounter);
    const int32_t loopStart = T(Current(store, ParamId::LoopStart));
    const int32_t e = LoopLoudness(engine, loopStart);
    engine.loopLength = WrapAdd(ShiftLeft(T(Current(store, ParamId::LoopLength)), 16), engine.loopJump);
    engine.loopIncrement = LoopIncrement(engine, store, e);
    engine.triggerIncrement = TriggerIncrement(engine, store, e);
}

}  // namespace morsello
