// Engine start-up, the play-start reset and the soft-stop shortening of grains.
#include "engine/grain_engine.h"

#include "engine/fixed_point.h"

namespace morsello {

void InitGrainEngine(GrainEngine& engine) {
    BuildEngineTables(engine.tables);
    InitGrainPool(engine.pool);  // a failed block leaves the pool empty: grains are not started
}

void SelectTestTone(GrainEngine& engine, WaveFormat& outputFormat, bool fullReset) {
    UseTestTone(engine.source, engine.tables, fullReset);
    outputFormat = kTestToneFormat;
}

void PrepareStart(GrainEngine& engine, ParameterStore& store, bool keepState, bool restartLoop) {
    if (keepState) return;
    engine.sampleCounter = 0;
    if (restartLoop) engine.loopPosition = 0;
    engine.triggerPhase = kPhaseOne;
    SettleAll(store);
}

void ShortenGrainsForSoftStop(GrainEngine& engine, int32_t halfFrames) {
    if (halfFrames <= 0) return;
    for (Grain* g = engine.pool.head.next; g; g = g->next) {
        // Grains that end sooner keep their own envelope. As halfFrames is at least 1 here, the
        // division below never meets a zero remaining.
        if (g->remaining < halfFrames) continue;
        // Uses the old remaining, so it must come before the overwrite: with 1000 frames left,
        // attack steps above 268435 are cut to that.
        const int32_t evenAttack = kPhaseOne / g->remaining;
        if (g->attackStep > evenAttack) g->attackStep = evenAttack;
        g->remaining = halfFrames;
        g->decayLength = halfFrames;
        // For 100 frames the step is 2684354; 100 steps take a full decay phase of 0x0FFFFFFF down
        // to 55.
        g->decayStep = kPhaseOne / halfFrames;
    }
}

// Rounds down, so 44100 gives 6086.
int32_t UnitsPerOutputSample(int32_t rate) {
    return rate > 0 ? static_cast<int32_t>(static_cast<uint32_t>(kPhaseOne) / static_cast<uint32_t>(rate)) : 0;
}

// Equal rates give 2048; 44100 over 22050 gives 4096. LoopIncrement tests for the 0 before
// dividing by it.
int32_t RateRatio(int32_t outputRate, uint32_t sourceRate) {
    if (sourceRate == 0) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(outputRate) * 2048u / sourceRate);
}

}  // namespace morsello
