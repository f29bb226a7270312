// The queue of written output buffers, in write order, from the main thread to the audio callback.
#pragma once

#include <cstdint>

#include "app/spsc_queue.h"
#include "output/output_config.h"

namespace morsello {

// One written buffer: the device reads its frames and then reports index k done.
struct QueuedBuffer {
    int32_t k = 0;
    const int16_t* samples = nullptr;  // frames x channels interleaved
    int32_t frames = 0;
};

// The producer is the main thread (write); the consumer is whoever holds the sink's consumer
// role: the audio callback, or the main thread while the stream is stopped for a reset.
using BufferQueue = SpscQueue<QueuedBuffer, kMaxOutputBuffers>;

}  // namespace morsello
