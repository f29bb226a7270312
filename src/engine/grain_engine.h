// The engine state: source, loop and trigger accumulators, counters, random generator and pool.
#pragma once

#include <cstdint>

#include "engine/engine_tables.h"
#include "engine/grain_pool.h"
#include "engine/render_scratch.h"
#include "engine/source_sound.h"
#include "engine/wave_format.h"
#include "params/parameter_store.h"

namespace morsello {

constexpr uint32_t kRandomSeed = 381296920;

// Blends the gesture window's patches into the parameter store before a control tick. It runs
// only when the window's marker moved since the last tick; set only while playback started from
// the gesture window runs.
struct GestureHook {
    void (*mixGesture)(void* context) = nullptr;
    void* context = nullptr;
};

struct GrainEngine {
    SourceSound source;
    int32_t loopPosition = 0;         // offset of the loop read point from the loop start
    int32_t loopIncrement = 0;        // added to loopPosition every frame
    int32_t loopLength = 0;           // 28-bit phase units
    int32_t loopJump = 0;             // random addition to the loop length, drawn at each wrap
    int32_t triggerPhase = 0;         // a grain is due when bits 28..31 are not all zero
    int32_t triggerIncrement = 0;
    int32_t unitsPerOutputSample = 0; // 2^28 / output rate
    int32_t rateRatio = 0;            // output rate * 2048 / source rate
    int32_t activeGrainCount = 0;
    int32_t sampleCounter = 0;        // frames rendered since the last reset
    int32_t controlCountdown = 0;     // frames until the next control tick
    bool syncGrainToLoop = false;
    uint32_t random = kRandomSeed;
    GrainPool pool;
    EngineTables tables;
    GestureHook gesture;
    RenderScratch render;
};

// Linear congruential generator: random * 1664525 + 1013904223 modulo 2^32.
inline uint32_t NextRandom(GrainEngine& engine) {
    engine.random = engine.random * 1664525u + 1013904223u;
    return engine.random;
}
// The same draw read as a signed 32-bit number.
inline int32_t NextRandomSigned(GrainEngine& engine) { return static_cast<int32_t>(NextRandom(engine)); }

// Tables and the first pool block.
void InitGrainEngine(GrainEngine& engine);

// Makes the test tone the source (see UseTestTone) and puts its format into the output format
// record, which holds it until the output format is next derived.
void SelectTestTone(GrainEngine& engine, WaveFormat& outputFormat, bool fullReset);

// The engine's part of a play start. Unless keepState the frame counter restarts, the loop read
// point goes back to the loop start when restartLoop is on, the trigger is set so the first frame
// starts a grain, and every ramp jumps to its target.
void PrepareStart(GrainEngine& engine, ParameterStore& store, bool keepState, bool restartLoop);

// A soft stop: every grain with at least halfFrames left is shortened to halfFrames and
// decays over all of them.
void ShortenGrainsForSoftStop(GrainEngine& engine, int32_t halfFrames);

// Unsigned 2^28 / rate and rate * 2048 / source rate, as the output format sets them.
int32_t UnitsPerOutputSample(int32_t rate);
int32_t RateRatio(int32_t outputRate, uint32_t sourceRate);

}  // namespace morsello
