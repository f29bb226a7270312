// The worker threads' loop: spin for a while after each share, then sleep until the next.
#include "engine/render_workers.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace morsello {

namespace {

// How long a worker keeps polling for the next share before it sleeps: longer than one buffer
// of 256 frames at 48000 Hz, so a steady stream of buffers never needs a wake-up call.
constexpr auto kSpinTime = std::chrono::milliseconds(8);

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Waits until job differs from seen: polls first, then sleeps on the counter. sleeping is set
// before the last look at job (both sequentially consistent), so the main thread either sees
// the flag and wakes the worker or the worker sees the new job. While polling the worker offers
// its core to any other thread every few microseconds: on a crowded machine a polling worker
// must not keep the main thread, which renders the next buffer, from running.
uint32_t AwaitJob(RenderWorker& worker, uint32_t seen) {
    const auto giveUp = std::chrono::steady_clock::now() + kSpinTime;
    for (int polls = 1;; ++polls) {
        const uint32_t job = worker.job.load(std::memory_order_acquire);
        if (job != seen) return job;
        if (polls % 64 != 0) {
            Pause();
            continue;
        }
        if (std::chrono::steady_clock::now() > giveUp) break;
        std::this_thread::yield();
    }
    worker.sleeping.store(true);
    worker.job.wait(seen);
    worker.sleeping.store(false);
    return worker.job.load(std::memory_order_acquire);
}

void WorkerLoop(RenderWorkers& pool, RenderWorker& worker) {
    uint32_t seen = 0;
    for (;;) {
        seen = AwaitJob(worker, seen);
        if (pool.quit.load(std::memory_order_acquire)) return;
        pool.function(pool.context, worker.share);
        worker.done.store(seen, std::memory_order_release);
    }
}

}  // namespace

void StartRenderWorkers(RenderWorkers& pool, int count) {
    for (int k = 0; k < count; ++k) {
        auto worker = std::make_unique<RenderWorker>();
        RenderWorker& w = *worker;
        pool.workers.push_back(std::move(worker));
        w.thread = std::thread(WorkerLoop, std::ref(pool), std::ref(w));
    }
}

RenderWorkers::~RenderWorkers() {
    quit.store(true, std::memory_order_release);
    for (auto& worker : workers) {
        worker->job.fetch_add(1);
        worker->job.notify_one();
        worker->thread.join();
    }
}

void RunMixShares(RenderWorkers& pool, MixShareFunction function, const void* context, MixShare& mainShare) {
    pool.function = function;
    pool.context = context;
    for (auto& worker : pool.workers) {
        worker->job.fetch_add(1);
        if (worker->sleeping.load()) worker->job.notify_one();
    }
    function(context, mainShare);
    // A worker that has no core of its own (a pinned or crowded machine) gets the main thread's
    // time slice after a while of polling.
    for (auto& worker : pool.workers) {
        const uint32_t job = worker->job.load(std::memory_order_relaxed);
        for (int polls = 1; worker->done.load(std::memory_order_acquire) != job; ++polls) {
            if (polls % 4096 == 0)
                std::this_thread::yield();
            else
                Pause();
        }
    }
}

}  // namespace morsello
