// Notices a running stream whose device has stopped calling back (its server died, it was removed).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace morsello {

struct DeviceWatchdog {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;  // under mutex
};

struct WatchedStream {
    const std::atomic<uint64_t>* heartbeat = nullptr;  // counts the device's callbacks
    const std::atomic<bool>* running = nullptr;        // the stream is started and not paused
    std::chrono::milliseconds limit{0};                // silence of the callbacks that means lost
};

// Calls onStall once, on the watchdog's own thread, when the stream has been running without a
// callback for longer than the limit. The watched atomics must outlive StopWatchdog.
void StartWatchdog(DeviceWatchdog& watchdog, const WatchedStream& watched, std::function<void()> onStall);

// Ends the watchdog's thread and waits for it; does nothing when none runs.
void StopWatchdog(DeviceWatchdog& watchdog);

}  // namespace morsello
