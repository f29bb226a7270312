// The ring of output buffers and which open of the device holds each of them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "output/output_config.h"

namespace morsello {

// Buffers are numbered 1 to bufferCount. A buffer is in use from the moment it is rendered until
// the device gives it back. Instead of a bare in-use bit the ring keeps the generation of the
// device open the buffer was queued to, so a report from an earlier open can never free a buffer
// that a later open holds.
struct OutputRing {
    std::array<std::vector<int16_t>, kMaxOutputBuffers> samples;  // buffer k at k - 1
    std::array<int32_t, kMaxOutputBuffers> queuedTo{};            // generation; 0 while not in use
};

// Frees buffers 1..previous and allocates count zero-filled buffers of bytes each. False when the
// memory cannot be had or count exceeds the ring's room.
bool AllocateRing(OutputRing& ring, int32_t previous, int32_t count, int32_t bytes);

int16_t* BufferSamples(OutputRing& ring, int32_t k);
bool InUse(const OutputRing& ring, int32_t k);

// Buffer k is being rendered for the open of that generation.
void HoldBuffer(OutputRing& ring, int32_t k, int32_t generation);

// The open of that generation gave buffer k back. False, and nothing changes, unless k is a
// buffer number that was in use under exactly that generation.
bool ReturnBuffer(OutputRing& ring, int32_t k, int32_t generation);

// A successful reset: the device holds no buffer any more.
void ReturnAll(OutputRing& ring);

// Whether the open of that (nonzero) generation still holds any buffer.
bool AnyQueuedTo(const OutputRing& ring, int32_t generation);

}  // namespace morsello
