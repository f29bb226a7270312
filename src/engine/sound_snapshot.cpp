// The sound view's copy of the loop and the sounding grains.
#include "engine/sound_snapshot.h"

#include "engine/fixed_point.h"

namespace morsello {

namespace {

// The envelope table entry of a 28-bit phase, as the renderer reads it: below 0 is entry 0.
int32_t EnvelopeAt(const EngineTables& tables, int32_t phase) {
    return tables.envelope[static_cast<size_t>(phase < 0 ? 0 : (phase & kPhaseMask) >> 15)];
}

// The envelope the renderer applies on the grain's next frame (Q15).
int16_t EnvelopeLevel(const Grain& grain, const EngineTables& tables) {
    int32_t level = 32767;
    if (grain.attackPhase < kPhaseOne) level = EnvelopeAt(tables, grain.attackPhase);
    if (grain.decayLength >= grain.remaining) level = (level * EnvelopeAt(tables, grain.decayPhase)) >> 15;
    return static_cast<int16_t>(level);
}

}  // namespace

void TakeSoundSnapshot(const GrainEngine& engine, const ParameterStore& store, SoundSnapshot& snapshot) {
    snapshot.loopStart = ShiftLeft(T(Current(store, ParamId::LoopStart)), 16) & kPhaseMask;
    snapshot.loopLength = engine.loopLength;
    snapshot.loopPosition = engine.loopPosition;
    snapshot.activeGrains = engine.activeGrainCount;
    int32_t count = 0;
    for (const Grain* grain = engine.pool.head.next; grain && count < kSnapshotGrains; grain = grain->next)
        snapshot.grains[static_cast<size_t>(count++)] = {grain->position & kPhaseMask, EnvelopeLevel(*grain, engine.tables)};
    snapshot.markCount = count;
    ++snapshot.buffers;
}

}  // namespace morsello
