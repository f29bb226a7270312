// The renderer's working storage, kept between buffers so that a buffer allocates nothing once
// the buffer size and the grain count have been seen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/grain_pool.h"
#include "engine/render_workers.h"

namespace morsello {

// The frames [from, to) of the buffer on which one grain sounds.
struct GrainSpan {
    Grain* grain;
    int32_t from;
    int32_t to;
};

// When the grain mix is spread over threads. Worker threads start once, at the first buffer
// that has enough grain-frames for them.
struct RenderThreading {
    int32_t workerCount = -1;                // threads besides the main one; -1: one per further core, at most 7
    int64_t minimumGrainFrames = 1 << 19;    // a buffer with fewer grain-frames is mixed on the main thread
};

struct RenderScratch {
    std::vector<int32_t> gain;          // master gain of each frame, 512 = unity
    std::vector<int32_t> startFrames;   // frame on which each grain started in this buffer began
    std::vector<GrainSpan> spans;       // every active grain's frames, in list order
    std::vector<int32_t> chunkEnds;     // the spans cut into chunks for the threads
    MixShare mainShare;                 // the main thread's part of the mix, and the total
    RenderThreading threading;
    std::unique_ptr<RenderWorkers> workers;
};

}  // namespace morsello
