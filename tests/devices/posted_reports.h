// The main window's message queue as the device tests need it: buffer-done posts from the
// device's thread, taken one by one on the test's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "app/platform_seam.h"
#include "output/wave_out.h"

namespace morsello::testing {

struct PostedReport {
    int32_t k;
    int32_t generation;
};

struct PostedReports {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<PostedReport> reports;
    int otherMessages = 0;  // anything but kBufferDoneMessage
};

// A postMessage for the seam; the queue must outlive every device that posts into it.
inline auto PostInto(PostedReports& queue) {
    return [&queue](int message, intptr_t wParam, intptr_t lParam) {
        {
            std::lock_guard lock(queue.mutex);
            if (message == kBufferDoneMessage) {
                queue.reports.push_back({static_cast<int32_t>(wParam), static_cast<int32_t>(lParam)});
            } else {
                ++queue.otherMessages;
            }
        }
        queue.posted.notify_all();
    };
}

// The oldest report, waiting at most `timeout` for one.
inline std::optional<PostedReport> NextReport(PostedReports& queue, std::chrono::milliseconds timeout) {
    std::unique_lock lock(queue.mutex);
    if (!queue.posted.wait_for(lock, timeout, [&] { return !queue.reports.empty(); })) return std::nullopt;
    const PostedReport report = queue.reports.front();
    queue.reports.pop_front();
    return report;
}

}  // namespace morsello::testing
