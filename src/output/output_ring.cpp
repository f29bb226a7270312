// Buffer memory and the bookkeeping of which buffers the device holds.
#include "output/output_ring.h"

#include <algorithm>
#include <new>

namespace morsello {
namespace {

std::size_t Slot(int32_t k) { return static_cast<std::size_t>(k - 1); }

}  // namespace

// The old buffers are emptied before count is checked, so they are lost even when this returns
// false. Pointers from BufferSamples do not outlive a call.
bool AllocateRing(OutputRing& ring, int32_t previous, int32_t count, int32_t bytes) {
    for (int32_t k = 1; k <= std::min(previous, kMaxOutputBuffers); ++k) ring.samples[Slot(k)] = {};
    if (count > kMaxOutputBuffers) return false;
    try {
        for (int32_t k = 1; k <= count; ++k) ring.samples[Slot(k)].assign(static_cast<std::size_t>(bytes / 2), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int16_t* BufferSamples(OutputRing& ring, int32_t k) { return ring.samples[Slot(k)].data(); }

bool InUse(const OutputRing& ring, int32_t k) { return ring.queuedTo[Slot(k)] != 0; }

void HoldBuffer(OutputRing& ring, int32_t k, int32_t generation) { ring.queuedTo[Slot(k)] = generation; }

// The range test must precede Slot, which would turn k = 0 into a huge index. Generation 0 is
// refused because free buffers hold 0 and would match. With buffer 3 held under 5, a report from 4
// changes nothing, the first from 5 frees it, and a second from 5 returns false.
bool ReturnBuffer(OutputRing& ring, int32_t k, int32_t generation) {
    if (k < 1 || k > kMaxOutputBuffers || generation == 0) return false;
    int32_t& holder = ring.queuedTo[Slot(k)];
    if (holder != generation) return false;
    holder = 0;
    return true;
}

void ReturnAll(OutputRing& ring) { ring.queuedTo.fill(0); }

bool AnyQueuedTo(const OutputRing& ring, int32_t generation) {
    return std::find(ring.queuedTo.begin(), ring.queuedTo.end(), generation) != ring.queuedTo.end();
}

}  // namespace morsello
