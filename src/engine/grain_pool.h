// Grain records and the pool that recycles them: blocks of 64, never freed, last-freed first reused.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace morsello {

struct Grain {
    Grain* next = nullptr;      // next grain in the active list
    Grain* nextFree = nullptr;  // next record in the free list
    int32_t ampLeft = 0;        // Q15 gain, left or only channel
    int32_t ampRight = 0;       // Q15 gain, right channel (two-channel output only)
    int32_t increment = 0;      // 28-bit base phase advance per output frame
    int32_t position = 0;       // 28-bit source phase
    int32_t remaining = 0;      // output frames still to play
    int32_t decayLength = 0;    // decay runs while remaining <= decayLength; <= 0: no decay
    int32_t attackPhase = 0;    // 28-bit attack envelope phase; >= 2^28 means the attack is over
    int32_t attackStep = 0;
    int32_t decayPhase = 0;     // 28-bit decay envelope phase, falling from 0x0FFFFFFF
    int32_t decayStep = 0;
    float glissStep = 0.0f;     // change of the advance per frame of age
    int32_t age = 0;            // frames rendered so far
};

constexpr int kPoolBlockSize = 64;

struct GrainPool {
    Grain head;  // only its links: head.next = first active, head.nextFree = first free
    std::vector<std::unique_ptr<Grain[]>> blocks;
};

// The first block: record 0 is the head, records 1..63 become the free list.
bool InitGrainPool(GrainPool& pool);

// Takes a free record (allocating a block of 64 when none is left) and puts it at the front of
// the active list. Null when no memory could be had.
Grain* AcquireGrain(GrainPool& pool);

// Unlinks grain from after predecessor and puts it at the front of the free list.
inline void ReleaseGrain(GrainPool& pool, Grain* predecessor, Grain* grain) {
    predecessor->next = grain->next;
    grain->nextFree = pool.head.nextFree;
    pool.head.nextFree = grain;
}

}  // namespace morsello
