// What the sound view shows of the engine after a buffer: the loop and the grains now sounding.
#pragma once

#include <array>
#include <cstdint>

#include "engine/grain_engine.h"
#include "params/parameter_store.h"

namespace morsello {

// Marks kept per buffer; a denser cloud shows its newest grains, which lead the active list.
constexpr int kSnapshotGrains = 256;

struct GrainMark {
    int32_t position;  // 28-bit source phase the grain reads next
    int16_t level;     // Q15 envelope gain now: attack times decay, 32767 on the sustain
};

struct SoundSnapshot {
    int32_t loopStart = 0;     // 28-bit phase of the loop start, as the control tick reads it
    int32_t loopLength = 0;    // 28-bit phase units, random jump included
    int32_t loopPosition = 0;  // the read point's offset from the loop start
    int32_t activeGrains = 0;  // every grain sounding, marked or not
    int32_t markCount = 0;     // grains[0 .. markCount)
    uint32_t buffers = 0;      // snapshots taken: the view repaints only when it moved
    std::array<GrainMark, kSnapshotGrains> grains{};
};

// Copies the loop and up to kSnapshotGrains grains out of the engine. Called once per rendered
// buffer, after the render: it walks at most kSnapshotGrains records and writes nothing back.
void TakeSoundSnapshot(const GrainEngine& engine, const ParameterStore& store, SoundSnapshot& snapshot);

}  // namespace morsello
