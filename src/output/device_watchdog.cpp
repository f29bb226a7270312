// The watchdog's thread: polls the callback count while the stream runs.
#include "output/device_watchdog.h"

namespace morsello {

namespace {

constexpr std::chrono::milliseconds kPollInterval{100};

void Watch(DeviceWatchdog& watchdog, WatchedStream watched, const std::function<void()>& onStall) {
    using Clock = std::chrono::steady_clock;
    uint64_t seen = watched.heartbeat->load(std::memory_order_relaxed);
    Clock::time_point lastSign = Clock::now();
    std::unique_lock lock(watchdog.mutex);
    // The wait gives up the mutex while it sleeps. It returns true once stop is set, which ends
    // the loop, and false after each 100 ms without it, which leads to one poll.
    while (!watchdog.wake.wait_for(lock, kPollInterval, [&] { return watchdog.stop; })) {
        const uint64_t now = watched.heartbeat->load(std::memory_order_relaxed);
        // A paused stream is silent on purpose; the limit counts from its restart.
        if (now != seen || !watched.running->load(std::memory_order_acquire)) {
            seen = now;
            lastSign = Clock::now();
        } else if (Clock::now() - lastSign > watched.limit) {
            // Unlocked first so that StopWatchdog can set stop while onStall runs. Its join still
            // waits for onStall to return, so onStall must not call StopWatchdog itself.
            lock.unlock();
            onStall();
            return;
        }
    }
}

}  // namespace

void StartWatchdog(DeviceWatchdog& watchdog, const WatchedStream& watched, std::function<void()> onStall) {
    // Written without the mutex, as no watchdog thread may be running here: assigning over a
    // joinable std::thread ends the program.
    watchdog.stop = false;
    watchdog.thread = std::thread([&watchdog, watched, onStall = std::move(onStall)] { Watch(watchdog, watched, onStall); });
}

void StopWatchdog(DeviceWatchdog& watchdog) {
    // A thread that ended after a stall is still joinable and gets joined here.
    if (!watchdog.thread.joinable()) return;
    {
        std::lock_guard lock(watchdog.mutex);
        watchdog.stop = true;
    }
    watchdog.wake.notify_all();
    watchdog.thread.join();
}

}  // namespace morsello
