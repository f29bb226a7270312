// What the audio callback works on: the queue of written buffers, the buffer being played, the
// rate converter and the counters, free of any device library.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "output/buffer_queue.h"
#include "output/rate_converter.h"

namespace morsello {

// Who may read the queue's front and the consumer fields below.
enum class ConsumerRole : int { None, Callback, Main, Watchdog };

// The seam's postMessage, copied at open. Called from the audio thread: it must be thread-safe.
using PostFunction = std::function<void(int message, intptr_t wParam, intptr_t lParam)>;

struct SinkStream {
    BufferQueue queue;

    // The consumer role. The callback tries to take it and plays silence when it cannot; the
    // main thread (with the stream stopped) and the watchdog wait for it. Taking it is an acquire
    // and giving it back a release, so whatever one holder left in the fields below is what the
    // next holder sees.
    std::atomic<ConsumerRole> consumer{ConsumerRole::None};
    int32_t offset = 0;   // frames of the front buffer already played
    bool primed = false;  // a buffer was played since the open or the last reset
    RateConverter converter;
    std::vector<int16_t> staging;  // kStagingFrames x channels
    std::vector<float> converted;  // kStagingFrames x channels, when converting

    int32_t channels = 1;        // of the written buffers
    int32_t deviceChannels = 1;  // of the stream; a mono buffer sounds on every device channel
    bool converting = false;     // the stream runs at another rate, in 32-bit float
    PostFunction post;
    int32_t generation = 0;

    std::atomic<bool> lost{false};       // the device stopped asking for sound while running
    std::atomic<bool> held{false};       // paused: silence, nothing taken from the queue
    std::atomic<uint64_t> heartbeat{0};  // callbacks so far, for the watchdog
    std::atomic<int64_t> underruns{0};   // callbacks that found nothing queued once a buffer had played
};

// Frames the callback moves at a time through its preallocated buffers.
constexpr int32_t kStagingFrames = 1024;

// Sizes every buffer the callback uses. With inputRate != outputRate the stream converts from
// the buffers' rate to the device's; returns libsamplerate's error text, empty on success.
std::string PrepareSinkStream(SinkStream& stream, int32_t channels, int32_t deviceChannels,
                              int32_t inputRate, int32_t outputRate, int32_t generation, PostFunction post);

// The audio callback: fills `frames` frames of the stream's sample type (int16, or float when
// converting) and posts kBufferDoneMessage for every buffer it used up. Allocates nothing, takes no
// lock; plays silence when nothing is queued (counted as an underrun once a buffer has played),
// when the consumer role is held elsewhere, while the stream is held and once it is lost.
void PlayInto(SinkStream& stream, void* out, int32_t frames);

// For the main thread and the watchdog: waits the (bounded) moment until the callback gives the
// role back.
void TakeConsumer(SinkStream& stream, ConsumerRole role);
void ReleaseConsumer(SinkStream& stream);

// With the consumer role: returns every queued buffer in order, each with its own post, and
// starts afresh (no partly played buffer, nothing held in the converter).
void ReturnQueuedBuffers(SinkStream& stream);

}  // namespace morsello
