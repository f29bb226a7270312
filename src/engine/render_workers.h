// Threads that mix shares of a buffer's grains while the main thread mixes its own and waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace morsello {

// One thread's part of a buffer's grain mix: the sums (int32, wrapping) over the buffer's frames
// of the grains it took.
struct MixShare {
    std::vector<int32_t> left;
    std::vector<int32_t> right;
};

// What every thread runs: zeroes its sums, then takes parts of the mix that context describes
// until none is left, adding them into its sums.
using MixShareFunction = void (*)(const void* context, MixShare& share);

// A worker thread and its mailbox. The main thread writes the share, then bumps `job`; the worker
// mixes and stores the same number into `done`. Release and acquire on those two counters order
// every access to the share and to the grains it names, so nothing else is shared.
struct RenderWorker {
    MixShare share;
    std::atomic<uint32_t> job{0};
    std::atomic<uint32_t> done{0};
    std::atomic<bool> sleeping{false};
    std::thread thread;
};

struct RenderWorkers {
    std::vector<std::unique_ptr<RenderWorker>> workers;
    std::atomic<bool> quit{false};
    MixShareFunction function = nullptr;  // written before a job is handed over
    const void* context = nullptr;

    RenderWorkers() = default;
    RenderWorkers(const RenderWorkers&) = delete;
    RenderWorkers& operator=(const RenderWorkers&) = delete;
    ~RenderWorkers();  // asks the threads to end and joins them
};

// Starts count threads, once; they live until the record is destroyed.
void StartRenderWorkers(RenderWorkers& pool, int count);

// Runs function on every worker's share and on mainShare in the calling thread, and returns when
// all are done. Shares must have been given their buffer sizes by the caller. No lock,
// allocation or system call while the workers are still spinning from the previous buffer.
void RunMixShares(RenderWorkers& pool, MixShareFunction function, const void* context, MixShare& mainShare);

}  // namespace morsello
